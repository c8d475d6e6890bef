// The player a fleeing enemy turns its back on: shared by the end of a hit
// and the flight attack.
#pragma once

#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace enemies {

// The player a fleeing enemy turns its back on, or noone (-4). A lone
// player is the threat even while dying; with two or more players only the
// first two found take part, the nearer first.
inline double FleeFrom(CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    constexpr int32_t kPlayer = game::object::o_Player;
    const auto dying = [](double player) {
        return Eq(GetOf(Real_ToInt32(player), var::state), game::row::PlayerDieState);
    };
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (Lt(BuiltinReal(self, other, builtin::instance_number, kPlayer), 2))
        return BuiltinReal(self, other, builtin::instance_nearest, x, y, kPlayer);
    for (int32_t i = 0; Lt(i, BuiltinReal(self, other, builtin::instance_number, kPlayer)); ++i) {
        const double p = BuiltinReal(self, other, builtin::instance_find, kPlayer, i);
        Set(self, var::player_near, p, Element(i, 0));
        const double px = GetOf(Real_ToInt32(p), var::x), py = GetOf(Real_ToInt32(p), var::y);
        Set(self, var::player_near, BuiltinReal(self, other, builtin::point_distance, x, y, px, py), Element(i, 1));
    }
    const bool rowZeroFirst = Le(Get(self, var::player_near, Element(0, 1)), Get(self, var::player_near, Element(1, 1)));
    const double first = Get(self, var::player_near, Element(rowZeroFirst ? 0 : 1, 0));
    const double second = Get(self, var::player_near, Element(rowZeroFirst ? 1 : 0, 0));
    if (!dying(first)) return first;
    if (!dying(second)) return second;
    return -4;
}

}  // namespace enemies
