// What the dried-out lake boss's own scripts share: the objects and looks of
// its fight, where a target stands, its names, and its reaction to a hit
// (the flash or the defeat) that its Step runs.
#pragma once

#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"

namespace lake_boss {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kLakeBoss = game::object::o_driedoutlake_boss;
constexpr int32_t kShadow = game::object::o_driedoutlake_boss_shadow;
constexpr int32_t kMud = game::object::o_driedoutlake_boss_mud;
constexpr int32_t kDead = game::object::o_driedoutlake_boss_dead;
constexpr int32_t kPart = game::object::o_driedoutlake_boss_part;
constexpr int32_t kMudPart = game::object::o_mud_part;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kMainController = game::object::o_MainController;

constexpr double kFirstState = game::row::DriedOutLakeBossFirstState;
constexpr double kIdleState = game::row::DriedOutLakeBossIdleState;
constexpr double kAttackState = game::row::DriedOutLakeBossAttackState;

// The boss's looks: the normal set, its flash forms, the dive and the rise.
constexpr double kIdle = game::sprite::s_driedoutlake_boss_2, kAttack = game::sprite::s_driedoutlake_boss_common_attack,
                 kAttack2 = game::sprite::s_driedoutlake_boss_common_attack2;
constexpr double kIdleFlash = game::sprite::s_driedoutlake_boss_common_idle_flash,
                 kAttackFlash = game::sprite::s_driedoutlake_boss_common_attack_flash,
                 kAttack2Flash = game::sprite::s_driedoutlake_boss_common_attack2_flash;
constexpr double kDive = game::sprite::s_driedoutlake_boss_common_dive,
                 kRise = game::sprite::s_driedoutlake_boss_common_rise;
// Masks: the body above the mud (the only one that touches), going under or
// coming up, and under the mud.
constexpr double kBodyMask = game::sprite::s_driedoutlake_boss_common_body_mask,
                 kSmallMask = game::sprite::s_driedoutlake_boss_common_small_mask,
                 kUnderMask = game::sprite::s_driedoutlake_boss_common_under_mask;
// The mud's phases.
constexpr double kMudRise = game::sprite::s_driedoutlake_boss_common_mud_rise,
                 kMudThrow = game::sprite::s_driedoutlake_boss_common_mud_throw,
                 kMudBurst = game::sprite::s_driedoutlake_boss_common_mud_burst,
                 kMudWait = game::sprite::s_driedoutlake_boss_common_mud_wait,
                 kMudPuddle = game::sprite::s_driedoutlake_boss_mud_2,
                 kMudDry = game::sprite::s_driedoutlake_boss_common_mud_dry,
                 kMudCover = game::sprite::s_driedoutlake_boss_common_mud_cover;
constexpr double kPicture = game::sprite::s_killedby_lake_boss;
constexpr double kLethal = 999;

inline double Real1(CInstance* self, CInstance* other, const BuiltinRefEntry& f, double a) {
    return script::BuiltinReal(self, other, f, a);
}
using effect_common::Direction;
using effect_common::Distance;
using effect_common::LengthX;
using effect_common::LengthY;
inline void NewSound(CInstance* self, CInstance* other, double sound, double priority) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = priority, .pitch = -1});
}
inline void Shake(double amp, double fade) {
    script::SetGlobal(var::ss_amp, amp);
    script::SetGlobal(var::ss_f, fade);
}
inline void Anim(CInstance* self, double sprite, double frame, double speed) {
    using script::Set;
    Set(self, var::sprite_index, sprite);
    Set(self, var::image_index, frame);
    Set(self, var::delta_image_speed, speed);
}

// Where a picked player stands; with no player (or none picked) the picker's
// own place stands in.
inline void TargetPlace(CInstance* self, CInstance* other, double target, double& tx, double& ty) {
    using namespace script;
    tx = Get(self, var::x);
    ty = Get(self, var::y);
    if (!effect_common::Live(self, other, target)) return;
    tx = GetOf(int32_t(target), var::x);
    ty = GetOf(int32_t(target), var::y);
}

// The boss's name on the killed-by record ("b" form in language 1) and on
// its bar, and its picture: the boss and its mud carry the same.
inline void Names(CInstance* self, CInstance* other) {
    using namespace script;
    const double map = GetGlobal(var::lan_map);
    Value name, barName;
    Builtin(self, other, name, builtin::ds_map_find_value, map,
            Eq(GetGlobal(var::lan_number), 1) ? "boss_name_3b" : "boss_name_3");
    Write(self, var::show_name.slot, *name);
    Builtin(self, other, barName, builtin::ds_map_find_value, map, "boss_name_3");
    Write(self, var::show_name2.slot, *barName);
    Set(self, var::show_sprite, kPicture);
}

// A value of the first boss, or 0 when there is none.
inline double BossValue(CInstance* self, CInstance* other, const VariableRefEntry& v) {
    return effect_common::Exists(self, other, kBoss) ? script::GetOf(kBoss, v) : 0;
}

// The hit flash, or the defeat when the lives are gone (DriedOutLakeBossDefeat.cpp).
void HitReaction(CInstance* self, CInstance* other, script::Frame& frame);

}  // namespace lake_boss
