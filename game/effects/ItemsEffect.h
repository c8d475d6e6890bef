// The picked-items overlay's shared layout: an entry is a four-value array
// [icon, show_seconds, time left, replace]; the rows to draw sit in
// items_array, five rows a side.
#pragma once

#include <cstdint>

namespace items_effect {

constexpr int32_t kObject = game::object::o_items_effect;
constexpr int32_t kIcon = 0, kShowSeconds = 1, kTimeLeft = 2, kReplace = 3;
constexpr int32_t kRowsPerSide = 5;
constexpr double kEmptyRow = -2;  // column 0 of a row not in use
constexpr double kMoreRow = -1;   // column 0 of the "+" row
constexpr double kGone = -99;     // an aged-out entry, until it is taken out of the list
// Two sides only: a run of 3 or 4 players would age and draw the second side
// again in each further pass, so no more than two passes are made.
constexpr int32_t kMostPasses = 2;

}  // namespace items_effect
