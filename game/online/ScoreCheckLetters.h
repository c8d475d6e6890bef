// The daily score's check letters, shared with the score server: the 26
// lowercase letters in the game's own order, cut into ten groups, one per
// decimal digit (group d starts at kGroupStart[d] and ends before
// kGroupStart[d + 1]).
#pragma once

#include <cstdint>

namespace scorecheck {

inline constexpr char kLetters[] = "qmtzhcwrjoxavfkdlbnpsgyeiu";
inline constexpr int32_t kGroupStart[] = {0, 3, 6, 9, 12, 15, 18, 20, 22, 24, 26};

}  // namespace scorecheck
