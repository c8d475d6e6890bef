// What the shots that fly on past what they hurt share (the magnetic bolt,
// the piranha's fish): the test of one enemy's hit box against the shot, and
// the puffs of smoke they leave at their turns and ends.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace flying_on {

// Whether the hit box of the enemy `e` (an enemy or a static enemy) holds
// the shot, its bounding box or (`precise`) its exact mask, and `e` has
// lives and is not invincible.
inline bool HitBoxHolds(CInstance* self, CInstance* other, int32_t e, bool precise) {
    using script::GetOf;
    namespace var = game::var;
    const double ex = GetOf(e, var::x), ey = GetOf(e, var::y);
    const double met = script::BuiltinReal(self, other, game::builtin::collision_rectangle, ex + GetOf(e, var::x1),
                                           ey + GetOf(e, var::y1), ex + GetOf(e, var::x2), ey + GetOf(e, var::y2),
                                           double(self->id), precise ? 1 : 0, 0);
    return !script::Eq(met, bullet_frame::kNoone) && script::Gt(GetOf(e, var::enemy_lives), 0) &&
           script::Eq(GetOf(e, var::invincible), 0);
}

// k puffs of `object` at the shot, in front of everything, each at its own
// speed from lo to hi.
inline void Puffs(CInstance* self, CInstance* other, int32_t object, int32_t k, double lo, double hi) {
    namespace builtin = game::builtin;
    for (int32_t n = 0; n < k; ++n) {
        const int32_t s = int32_t(script::BuiltinReal(self, other, builtin::instance_create_depth,
                                                      bullet_frame::X(self), bullet_frame::Y(self), -999, object));
        script::SetOf(s, game::var::smoke_spd, script::BuiltinReal(self, other, builtin::random_range, lo, hi));
    }
}

}  // namespace flying_on
