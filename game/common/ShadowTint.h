// The colour shadows are drawn in: one for location 2, otherwise one per
// area (5 the rift), black for any other area.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"

namespace shadow_tint {

struct Rgb {
    double r, g, b;
};
inline constexpr Rgb kLocationTwo = {77, 26, 18};
inline constexpr Rgb kWorlds[6] = {{6, 41, 48}, {0, 22, 49}, {51, 0, 49}, {32, 19, 23}, {21, 25, 59}, {52, 42, 42}};
inline constexpr Rgb kOther = {0, 0, 0};

inline Rgb Tint() {
    using namespace script;
    if (Eq(GetGlobal(game::var::level_location), 2)) return kLocationTwo;
    const double world = GetGlobal(game::var::world_number);
    for (int32_t w = 0; w < 6; ++w)
        if (Eq(world, w)) return kWorlds[w];
    return kOther;
}

// The tint as the engine's colour value.
inline double Colour(CInstance* self, CInstance* other) {
    const Rgb c = Tint();
    return script::BuiltinReal(self, other, game::builtin::make_colour_rgb, c.r, c.g, c.b);
}

}  // namespace shadow_tint
