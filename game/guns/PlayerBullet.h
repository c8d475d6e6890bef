// What the player's bullets do alike: their Create defaults, the way a bullet
// moves and sounds, the targets it looks for and what it does to the level's
// breakables, ghost statues and hidden doors. Each bullet's own file calls
// these where its steps are exactly these, in this order.
#pragma once

#include <cstdint>

#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace player_bullet {

namespace object {
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kDoor = game::object::o_door;
}  // namespace object

constexpr double kMoveState = game::row::PlayerMoveState;
constexpr double kNoone = -4;
constexpr double kSoundPriority = 12;

// The values the gun hands over, all 0 until it does. Some bullets clear the
// static damage before the damage.
inline void ClearShot(CInstance* self, bool staticFirst = false) {
    namespace var = game::var;
    for (const VariableRefEntry* v :
         {&var::bullet_id, &var::bullet_speed, &var::bullet_dir, &var::bullet_distance, &var::bullet_spread,
          &var::bullet_count, &var::bullet_number, &var::player_hit_knockoff, &var::player_hit_knockoff_fade})
        script::Set(self, *v, 0);
    script::Set(self, staticFirst ? var::bullet_hitpoints_static : var::bullet_hitpoints, 0);
    script::Set(self, staticFirst ? var::bullet_hitpoints : var::bullet_hitpoints_static, 0);
}

// No sound until the gun gives one.
inline void Silence(CInstance* self) {
    script::Set(self, game::var::bullet_sound, -1);
    script::Set(self, game::var::bullet_environment_sound, -1);
}

// The head of a player bullet's Create, a statement each: the pausable
// start (1, 2; with the delta alarms it counts down, where it has any), the
// gun's values cleared (3), no sounds (4), its first step still to come (5).
inline void StartShot(CInstance* self, CInstance* other, script::Frame& frame, bool staticFirst = false,
                      int32_t alarms = 0) {
    script::StartPausable(self, other, frame, alarms);
    frame.Line(3);
    ClearShot(self, staticFirst);
    frame.Line(4);
    Silence(self);
    frame.Line(5);
    script::Set(self, game::var::first_time, 1);
}

// The range is measured from where the bullet stands now.
inline void StartHere(CInstance* self) {
    script::Set(self, game::var::dist_start_x, script::Get(self, game::var::x));
    script::Set(self, game::var::dist_start_y, script::Get(self, game::var::y));
}

// One of the bullet's sounds, as every bullet sound plays: once, pitch
// unchanged.
inline void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
}

// A move of `length` along `dir`.
inline void Move(CInstance* self, CInstance* other, double length, double dir) {
    using namespace script;
    namespace var = game::var;
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, game::builtin::lengthdir_x, length, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, game::builtin::lengthdir_y, length, dir));
}

// An effect object at (x, y) animating at `speed`; its id.
inline double Effect(CInstance* self, CInstance* other, double x, double y, double depth, int32_t kind,
                     double speed) {
    const double e = script::BuiltinReal(self, other, game::builtin::instance_create_depth, x, y, depth, kind);
    script::SetOf(int32_t(e), game::var::delta_image_speed, speed);
    return e;
}

inline bool Meets(CInstance* self, CInstance* other, double what) {
    using namespace script;
    return Truth(BuiltinReal(self, other, game::builtin::place_meeting, Get(self, game::var::x),
                             Get(self, game::var::y), what));
}

inline double PlaceOf(CInstance* self, CInstance* other, double what) {
    using namespace script;
    return BuiltinReal(self, other, game::builtin::instance_place, Get(self, game::var::x), Get(self, game::var::y),
                       what);
}

// A tournament's player the bullet touches, in the ordinary state and not
// invincible, unless the bullet still overlaps its shooter; else noone.
inline double PlayerMet(CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    if (!Meets(self, other, object::kPlayer) || Meets(self, other, Get(self, var::bullet_id))) return kNoone;
    const double p = PlaceOf(self, other, object::kPlayer);
    const int32_t sel = int32_t(p);
    if (!Eq(GetOf(sel, var::state), kMoveState) || !Eq(GetOf(sel, var::invincible), 0)) return kNoone;
    return p;
}

// The nearest instance of an enemy kind when its hit box meets the bullet
// and it can be hurt; else noone.
inline double HurtableEnemy(CInstance* self, CInstance* other, int32_t kind) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kind))) return kNoone;
    const double e = BuiltinReal(self, other, builtin::instance_nearest, Get(self, var::x), Get(self, var::y), kind);
    const int32_t sel = int32_t(e);
    const double ex = GetOf(sel, var::x), ey = GetOf(sel, var::y);
    const double touched =
        BuiltinReal(self, other, builtin::collision_rectangle, ex + GetOf(sel, var::x1), ey + GetOf(sel, var::y1),
                    ex + GetOf(sel, var::x2), ey + GetOf(sel, var::y2), double(self->id), 0, 0);
    if (Eq(touched, kNoone)) return kNoone;
    if (!Gt(GetOf(sel, var::enemy_lives), 0) || !Eq(GetOf(sel, var::invincible), 0)) return kNoone;
    return e;
}

// The nearest boss when the bullet touches it, hurtable or not; else noone.
inline double BossMet(CInstance* self, CInstance* other) {
    using namespace script;
    namespace builtin = game::builtin;
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, object::kBoss))) return kNoone;
    const double b = BuiltinReal(self, other, builtin::instance_nearest, Get(self, game::var::x),
                                 Get(self, game::var::y), object::kBoss);
    return Meets(self, other, b) ? b : kNoone;
}

inline bool BossHurtable(double boss) {
    const int32_t sel = int32_t(boss);
    return script::Gt(script::GetOf(sel, game::var::boss_lives), 0) &&
           script::Eq(script::GetOf(sel, game::var::can_take_damage), 1);
}

// A breakable breaks toward `dir`, for the shooter.
inline void Break(CInstance* self, CInstance* other, int32_t prop, double dir) {
    using namespace script;
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, prop, [&] {
        Set(s, game::var::destruct_dir, dir);
        Set(s, game::var::destruct_player, Get(o, game::var::bullet_id));
        script::BuiltinReal(s, o, game::builtin::instance_destroy);
    });
}

// A graveyard statue that still holds its ghost lets it go toward `away`.
inline void FreeGhost(CInstance* self, CInstance* other, int32_t statue, double away) {
    using namespace script;
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, statue, [&] {
        if (Eq(Get(s, game::var::with_ghost), 1) && Eq(Get(s, game::var::ghost_away), 0)) {
            Set(s, game::var::release_ghost, 1);
            Set(s, game::var::first_dir, away);
        }
    });
}

// A hidden door that may show itself shows.
inline void RevealDoor(int32_t door) {
    using namespace script;
    if (Eq(GetOf(door, game::var::can_unhide), 1) && Eq(GetOf(door, game::var::hidden), 1))
        SetOf(door, game::var::hidden, 0);
}

// At the bullet's place, flying along `dir`: the breakable it touches breaks
// and, in the graveyard world, a ghost statue lets its ghost go.
inline void BreakAndFreeGhost(CInstance* self, CInstance* other, double dir) {
    using namespace script;
    if (Meets(self, other, object::kDestruct))
        Break(self, other, int32_t(PlaceOf(self, other, object::kDestruct)), dir);
    if (Eq(GetGlobal(game::var::world_number), 1) && Meets(self, other, object::kStatue))
        FreeGhost(self, other, int32_t(PlaceOf(self, other, object::kStatue)), dir + 180);
}

// A hidden door the bullet touches shows.
inline void RevealDoorHere(CInstance* self, CInstance* other) {
    if (Meets(self, other, object::kDoor)) RevealDoor(int32_t(PlaceOf(self, other, object::kDoor)));
}

// All a level object's reactions to a bullet flying along `dir`, door last.
inline void TouchLevel(CInstance* self, CInstance* other, double dir) {
    BreakAndFreeGhost(self, other, dir);
    RevealDoorHere(self, other);
}

// The list of the targets a piercing bullet has hurt goes with the bullet.
// An instance that never made its list has none to free: an unset `targets`
// would read as 0 and name another instance's list 0.
inline void FreeTargets(CInstance* self, CInstance* other) {
    using namespace script;
    constexpr double kListKind = 2;  // ds_exists kind of a list
    Value targets;
    if (!Read(self, game::var::targets.slot, *targets) || !IsNumber(*targets)) return;
    if (Truth(BuiltinReal(self, other, game::builtin::ds_exists, targets.Real(), kListKind)))
        BuiltinReal(self, other, game::builtin::ds_list_destroy, targets.Real());
}

}  // namespace player_bullet
