// What the rift boss's shots and the bits they and the floor shed share: the
// straight flight and the step that begins with it, the tests at their own
// place, the hit on a player in the boss's name, and the shrinking away.
#pragma once

#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/ProjectileOwner.h"

namespace rift_shots {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kShield = game::object::o_ability_shield;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
// Below this scale a shrinking bit is gone.
constexpr double kLeastScale = 0.1;

// Flies `spd` x `d` along `dir`, across first, then down.
inline void Fly(CInstance* self, CInstance* other, double d) {
    using namespace script;
    const double spd = Get(self, var::spd) * d, dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, spd, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, spd, dir));
}

inline bool Meets(CInstance* self, CInstance* other, int32_t object) {
    using namespace script;
    return Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y), object));
}

inline double Found(CInstance* self, CInstance* other, int32_t object) {
    using namespace script;
    return BuiltinReal(self, other, builtin::instance_place, Get(self, var::x), Get(self, var::y), object);
}

// The shield the shot is in shakes.
inline void ShakeShield(CInstance* self, CInstance* other) {
    script::SetOf(int32_t(Found(self, other, kShield)), var::vibrate_on, 1);
}

// The player the shot touches, if alive and hurtable, takes two enemy hits'
// damage and a push of 3 fading by 0.1, back along the flight give or take
// 30 degrees, in the boss's name (a boss already gone names nobody); the
// screen shakes and the sound plays. The shot flies on either way.
inline void HitPlayer(CInstance* self, CInstance* other, int32_t sound) {
    using namespace script;
    if (!Meets(self, other, kPlayer)) return;
    const int32_t player = int32_t(Found(self, other, kPlayer));
    if (!Gt(GetOf(player, var::player_lives), 0) || !Eq(GetOf(player, var::invincible), 0)) return;
    const double damage = 2 * GetGlobal(var::mp_enemies_damage);
    const double boss = GetGlobal(var::boss_id);
    const double away = Get(self, var::dir) + effect_common::IrandomRange(self, other, 150, 210);
    Value name, sprite, r;
    projectile_owner::Look(self, other, boss, name, sprite);
    combat::HitPlayer(self, other, r,
                      {.target = double(player), .damage = damage, .knock = 3, .fade = 0.1, .direction = away,
                       .cause = boss, .killed_by_name = name, .killed_by_sprite = sprite, .attacker = boss});
    SetGlobal(var::ss_amp, 3);
    SetGlobal(var::ss_f, 0.2);
    settings::PlayNewSound(self, other, {.sound = sound, .priority = 12, .pitch = -1});
}

// Whether the bit still has a scale to lose `by` from.
inline bool CanShrink(CInstance* self, double by) { return script::Gt(script::Get(self, var::image_xscale) - by, kLeastScale); }

inline void Shrink(CInstance* self, double by) {
    using namespace script;
    const double scale = Get(self, var::image_xscale) - by;
    Set(self, var::image_xscale, scale);
    Set(self, var::image_yscale, scale);
}

// A bit's Create: the pause protocol's start, one of its three looks at
// random and a speed from `spdLeast` to `spdMost`.
inline void StartBit(CInstance* self, CInstance* other, script::Frame& frame, const double (&looks)[3],
                     double spdLeast, double spdMost) {
    script::StartPausable(self, other, frame);
    frame.Line(3);
    script::Set(self, var::sprite_index,
                script::BuiltinReal(self, other, builtin::choose, looks[0], looks[1], looks[2]));
    script::Set(self, var::spd, effect_common::RandomRange(self, other, spdLeast, spdMost));
}

// A step's start for a shot or a bit that flies straight: held while the
// game is paused (false), else flown (true).
inline bool Flown(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    if (script::HeldByPauseAt(self, other, frame, 1)) return false;
    frame.Line(2);
    Fly(self, other, d);
    return true;
}

// The bit shrinks by `by`, or is gone once it has no scale left to lose.
inline void ShrinkOrGo(CInstance* self, CInstance* other, double by) {
    if (CanShrink(self, by))
        Shrink(self, by);
    else
        effect_common::Destroy(self, other);
}

// A bit's step that flies on as it shrinks away by its scale_down, while it
// has scale to lose (and, for one that slows, while it is faster than 0.05,
// losing 8 % of its speed a reference step); then it is gone.
inline void ShrinkAway(CInstance* self, CInstance* other, script::Frame& frame, bool slows) {
    using namespace script;
    const double d = Dtr();
    if (HeldByPauseAt(self, other, frame, 1)) return;
    frame.Line(2);
    const double by = Get(self, var::scale_down) * d;
    if (CanShrink(self, by) && (!slows || Gt(Get(self, var::spd), 0.05))) {
        Fly(self, other, d);
        Shrink(self, by);
        if (slows) Set(self, var::spd, Get(self, var::spd) * BuiltinReal(self, other, builtin::power, 0.92, d));
        return;
    }
    frame.Line(3);
    effect_common::Destroy(self, other);
}

// Three or four goo splashes at about (x, y), as a landing drop and a rising
// creature leave them.
inline void Splash(CInstance* self, CInstance* other, double x, double y) {
    using effect_common::IrandomRange;
    const double splashes = IrandomRange(self, other, 3, 4);
    for (int32_t k = 0; k < int32_t(splashes); ++k) {
        const double px = x + IrandomRange(self, other, -1, 1);
        effect_common::Create(self, other, px, y + IrandomRange(self, other, -1, 1), 0,
                              game::object::o_vomit_drop_part);
    }
}

}  // namespace rift_shots
