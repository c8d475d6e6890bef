// What the go-to-player and run-away states share: the target an enemy may
// still read, its walking step and kind 14's dirt trail.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"

namespace enemies_chase_walk {

constexpr int32_t kLevelObject = game::object::o_LevelObject;  // every wall and block
constexpr int32_t kDirt = game::object::o_snapper_dirt_part;
constexpr double kDirtKind = 14;

// The chased instance's id, or -1 when there is none. A target that has gone
// meanwhile counts as none, so a chase never reads a vanished instance.
inline double Target(CInstance* self, CInstance* other) {
    using namespace script;
    const double dest = Get(self, game::var::enemy_dest);
    if (Eq(dest, -1)) return -1;
    return Truth(BuiltinReal(self, other, game::builtin::instance_exists, dest)) ? dest : -1;
}

// One walking step's length at this frame's time factor.
inline double StepLength(CInstance* self) {
    using namespace script;
    namespace var = game::var;
    return Get(self, var::enemy_spd) * Get(self, var::slow_down_mp) * Get(self, var::mud_mp) * Dtr();
}

// Kind 14 drops a clod of dirt each time it is farther than its spacing from the last one.
inline void LayDirt(CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    if (!Eq(Get(self, var::enemy_type), kDirtKind)) return;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double gap = BuiltinReal(self, other, builtin::point_distance, x, y, Get(self, var::dirt_last_part_x),
                                   Get(self, var::dirt_last_part_y));
    if (!Gt(gap, Get(self, var::dirt_part_dist))) return;
    Set(self, var::dirt_last_part_x, x);
    Set(self, var::dirt_last_part_y, y);
    BuiltinReal(self, other, builtin::instance_create_depth, x, y, Get(self, var::depth), kDirt);
}

}  // namespace enemies_chase_walk
