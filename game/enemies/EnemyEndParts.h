// The enemy's animation end: the dispatch (EnemyEnd.cpp) hands the end of a
// hit, a death or an attack animation to the branch of that state, each in
// the file named beside it; the looks and objects they share are here.
#pragma once

#include <cstdint>

#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace enemies {

// EnemyHitEnd.cpp: the enemy has finished reeling from a hit.
void HitEnd(CInstance* self, CInstance* other, script::Frame& frame);
// EnemyDeathEnd.cpp: the death animation has played out.
void DeathEnd(CInstance* self, CInstance* other, script::Frame& frame);
// EnemyAttackEnd.cpp: an attack animation has run its course.
void AttackEnd(CInstance* self, CInstance* other, script::Frame& frame);

}  // namespace enemies

namespace enemies_end_parts {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kNoone = -4;

// What the branches make.
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kFatFlyPart = game::object::o_fat_fly_part;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kExplosionBig = game::object::o_explosion_big;
constexpr int32_t kExplosionFire = game::object::o_explosion_fire;
constexpr int32_t kExplosionRing = game::object::o_explosion_ring;
constexpr int32_t kSnowballBullet = game::object::o_snowball_spider_bullet;
constexpr int32_t kSpark = game::object::o_spark;
constexpr int32_t kCoin = game::object::o_coin;
constexpr int32_t kStackHit = game::object::o_stack_hit;
constexpr int32_t kStackHitFx = game::object::o_stack_hit_fx;
constexpr int32_t kStackGroundPart = game::object::o_stack_ground_part;
constexpr int32_t kMossProjectile = game::object::o_moss_projectile;

using effect_common::Irandom;
using effect_common::IrandomRange;
using effect_common::RandomRange;

// A new instance's id as a selector (noone when nothing was made).
inline int32_t Create(CInstance* self, CInstance* other, double x, double y, double depth, int32_t object) {
    return Real_ToInt32(script::BuiltinReal(self, other, builtin::instance_create_depth, x, y, depth, object));
}

inline bool Is(CInstance* self, const VariableRefEntry& v, double value) {
    return script::Eq(script::Get(self, v), value);
}

inline void SetState(CInstance* self, int32_t row) { script::Set(self, var::state, row); }

// The walk look, its speed written first.
inline void WalkLook(CInstance* self, double image) {
    using namespace script;
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_walk_spd));
    Set(self, var::sprite_index, Get(self, var::walk));
    Set(self, var::image_index, image);
}

// The walk look, its speed written last.
inline void WalkLookSpeedLast(CInstance* self, double image) {
    using namespace script;
    Set(self, var::sprite_index, Get(self, var::walk));
    Set(self, var::image_index, image);
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_walk_spd));
}

// Stops the animation on frame f, so no further end is raised.
inline void HoldFrame(CInstance* self, double f) {
    script::Set(self, var::image_index, f);
    script::Set(self, var::delta_image_speed, 0);
}

// Running away until alarm 5 clears it.
inline void RunAwayFor(CInstance* self, double steps) {
    script::Set(self, var::delta_alarm, steps, 5);
    script::Set(self, var::runaway, 1);
}

// Kind 11 lands from its jump: roaming, standing, its jump reset.
inline void LandedToRoam(CInstance* self) {
    using namespace script;
    SetState(self, game::row::EnemyRoamState);
    Set(self, var::sprite_index, Get(self, var::idle));
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_idle_spd));
    Set(self, var::image_index, 0);
    Set(self, var::attack_wait, 1);
    Set(self, var::switch_attack_frame, 1);
    Set(self, var::jump_loc, 0);
    Set(self, var::jump_down_on, 0);
}

}  // namespace enemies_end_parts
