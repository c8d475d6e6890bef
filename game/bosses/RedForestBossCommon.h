// What the red forest boss's own scripts share: its states, sprites and
// sounds, the objects of its fight, and the small moves every one of them
// makes (a new animation, a sound, a shake, a ring of smoke).
#pragma once

#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"

namespace red_forest_boss {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kAppearState = game::row::RedForestBossAppearState, kIdleState = game::row::RedForestBossIdleState,
                 kAttackState = game::row::RedForestBossAttackState, kDieState = game::row::RedForestBossDieState;

constexpr double kIdleSprite = game::sprite::s_redforest_boss_common_idle,
                 kRiseSprite = game::sprite::s_redforest_boss_2,
                 kCrystalsOpenSprite = game::sprite::s_redforest_boss_common_crystals_open,
                 kCrystalsLoopSprite = game::sprite::s_redforest_boss_common_crystals_loop,
                 kCloseSprite = game::sprite::s_redforest_boss_common_close,
                 kThrowOpenSprite = game::sprite::s_redforest_boss_common_throw_open,
                 kThrowSprite = game::sprite::s_redforest_boss_common_throw,
                 kThrowCloseSprite = game::sprite::s_redforest_boss_common_throw_close,
                 kHurtSprite = game::sprite::s_redforest_boss_common_hurt,
                 kDyingSprite = game::sprite::s_redforest_boss_common_dying;

constexpr int32_t kBossObject = game::object::o_redforest_boss;
constexpr int32_t kShadow = game::object::o_redforest_boss_shadow;
constexpr int32_t kCrystal = game::object::o_redforest_boss_crystal;
constexpr int32_t kCrystalShadow = game::object::o_redforest_boss_crystal_shadow;
constexpr int32_t kCrystalPart = game::object::o_redforest_boss_crystal_part;
constexpr int32_t kIndicator = game::object::o_redforest_boss_idicator;
constexpr int32_t kProjectile = game::object::o_redforest_boss_projectile;
constexpr int32_t kStuck = game::object::o_redforest_boss_projectile_stuck;
constexpr int32_t kEndPart = game::object::o_redforest_boss_end_part;
constexpr int32_t kAshes = game::object::o_redforest_boss_ashes;
constexpr int32_t kAshesShadow = game::object::o_redforest_boss_ashes_shadow;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;

constexpr int32_t kLines = 5, kPerLine = 8;  // the crystals: five lines of eight
constexpr double kTopDepth = -999;

// The crystal at place j (0 nearest the boss) of line i.
inline CInstance* CrystalAt(CInstance* boss, int32_t i, int32_t j) {
    const double id = script::Get(boss, var::crystal, script::Element(i, j));
    return id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
}

inline void Anim(CInstance* self, double sprite, double speed) {
    using namespace script;
    Set(self, var::sprite_index, sprite);
    Set(self, var::delta_image_speed, speed);
    Set(self, var::image_index, 0);
}

inline void NewSound(CInstance* self, CInstance* other, double sound, double priority = 15) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = priority, .pitch = -1});
}

inline void Shake(double amp, double fade) {
    script::SetGlobal(var::ss_amp, amp);
    script::SetGlobal(var::ss_f, fade);
}

// `count` puffs of smoke on the top depth, each 6 to 12 px off (x, y + dy)
// along both axes, to either side; `dress` gives each its motion.
template <typename Dress>
void SmokeRing(CInstance* self, CInstance* other, double count, double dy, Dress&& dress) {
    using effect_common::IrandomRange;
    const double x = script::Get(self, var::x), y = script::Get(self, var::y) + dy;
    for (int32_t k = 0; k < int32_t(count); ++k) {
        // Each side before its distance: the operands of * are drawn in no set order.
        const double sideX = script::BuiltinReal(self, other, game::builtin::choose, 1, -1);
        const double sx = x + sideX * IrandomRange(self, other, 6, 12);
        const double sideY = script::BuiltinReal(self, other, game::builtin::choose, 1, -1);
        const double sy = y + sideY * IrandomRange(self, other, 6, 12);
        const int32_t id = effect_common::Create(self, other, sx, sy, kTopDepth, kSmoke);
        if (CInstance* s = id >= 100000 ? InstanceHash::Find(id) : nullptr) dress(s);
    }
}

// The way from the boss to a puff, which it drifts along.
inline double AwayFromBoss(CInstance* self, CInstance* other, CInstance* s) {
    using namespace script;
    return BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y), Get(s, var::x),
                       Get(s, var::y));
}

}  // namespace red_forest_boss
