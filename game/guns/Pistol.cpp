// The pistol's bullets (o_bullet_pistol, and the scattered pistol_spec2 bullet
// o_bullet_pistol_spec2): each Step moves the bullet in parts of at most 2
// pixels and after each part tests players (tournament) or enemies, static
// enemies and bosses, then walls and props, then its range; the first that
// holds ends it, with a wall or ground mark where it met nothing to hurt.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GunsCalls.h"
#include "game/SettingsCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFan.h"
#include "game/guns/PlayerBullet.h"

namespace BulletPistol {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Builtin;
using script::BuiltinReal;
using script::Get;
using script::GetGlobal;
using script::GetOf;
using script::Set;
using script::SetOf;
using script::Value;

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kGroundMark = game::object::o_bullet_pistol_ground;
constexpr int32_t kWallMark = game::object::o_bullet_pistol_wall;
constexpr double kNoone = -4;
constexpr double kWallMarkDepth = -998;

// The player-bullet defaults, in the order the pistol's Create sets them;
// the spec2 bullet sets its static damage before the damage.
inline void Defaults(CInstance* self, CInstance* other, script::Frame& frame, bool staticFirst) {
    player_bullet::StartShot(self, other, frame, staticFirst);
    frame.Line(6);
    Set(self, var::angle_gap, 0);
    Set(self, var::angle_half, 0);
    Set(self, var::half_dir, 0);
    frame.Line(7);
    Set(self, var::distance, 0);
    frame.Line(8);
    player_bullet::StartHere(self);
    frame.Line(9);
    Set(self, var::visible, 0);
}

// Plays one of the bullet's sounds, as the gun handed it over (a number or
// whatever else it was given), as every bullet sound plays: priority 12,
// once, pitch unchanged.
inline void Sound(CInstance* self, CInstance* other, CInstance* bullet, const VariableRefEntry& which) {
    Value sound, r;
    script::Read(bullet, which.slot, *sound);
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 12, .loop = 0, .pitch = -1});
}

// A mark where the bullet stands, its animation at `speed`.
inline void Mark(CInstance* self, CInstance* other, int32_t object, double depth, double speed) {
    player_bullet::Effect(self, other, Get(self, var::x), Get(self, var::y), depth, object, speed);
}

// The players' test of a tournament: true when the bullet hurt one and so
// ends.
inline bool HitPlayers(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(6);
    const double p = player_bullet::PlayerMet(self, other);
    if (script::Eq(p, kNoone)) return false;
    const int32_t pi = int32_t(p);
    Sound(self, other, self, var::bullet_sound);
    const double back = BuiltinReal(self, other, builtin::point_direction, Get(self, var::dist_start_x),
                                    Get(self, var::dist_start_y), GetOf(pi, var::x), GetOf(pi, var::y));
    // The runtime adds the half turn in single precision.
    const double dir = double(float(back) + 180.0f);
    Value r;
    combat::HitPlayer(self, other, r,
                      {.target = GetOf(pi, var::id), .damage = Get(self, var::bullet_hitpoints),
                       .knock = Get(self, var::player_hit_knockoff), .fade = Get(self, var::player_hit_knockoff_fade),
                       .direction = dir, .cause = Get(self, var::bullet_id), .killed_by_name = -1,
                       .killed_by_sprite = -1, .attacker = -1});
    return true;
}

// The enemy's and the static enemy's tests: true when one was hurt.
inline bool HitEnemies(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(7);
    double e = player_bullet::HurtableEnemy(self, other, kEnemy);
    if (!script::Eq(e, kNoone)) {
        CInstance* s = self;
        CInstance* o = other;
        script::With(s, o, int32_t(e), [&] {
            Sound(s, o, o, var::bullet_sound);
            const double back = BuiltinReal(s, o, builtin::point_direction, Get(s, var::x), Get(s, var::y),
                                            Get(o, var::dist_start_x), Get(o, var::dist_start_y));
            Value r;
            combat::HitEnemy(s, o, r,
                             {.enemy = double(s->id), .damage = Get(o, var::bullet_hitpoints),
                              .knock = Get(o, var::player_hit_knockoff), .fade = Get(o, var::player_hit_knockoff_fade),
                              .direction = back, .alarm_on = 0, .attacker = Get(o, var::bullet_id)});
        });
        return true;
    }
    frame.Line(8);
    e = player_bullet::HurtableEnemy(self, other, kEnemyStatic);
    if (!script::Eq(e, kNoone)) {
        CInstance* s = self;
        CInstance* o = other;
        script::With(s, o, int32_t(e), [&] {
            Sound(s, o, o, var::bullet_sound);
            const double back = BuiltinReal(s, o, builtin::point_direction, Get(s, var::x), Get(s, var::y),
                                            Get(o, var::dist_start_x), Get(o, var::dist_start_y));
            Value r;
            combat::HitStaticEnemy(s, o, r,
                                   {.enemy = double(s->id), .damage = Get(o, var::bullet_hitpoints), .splat = 1,
                                    .direction = back, .alarm_on = 0, .attacker = Get(o, var::bullet_id)});
        });
        return true;
    }
    return false;
}

// The boss's test: true when the bullet met the nearest boss, hurt or not.
inline bool HitBosses(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(9);
    const double b = player_bullet::BossMet(self, other);
    if (script::Eq(b, kNoone)) return false;
    if (player_bullet::BossHurtable(b)) {
        Value r;
        combat::HitBoss(self, other, r,
                        {.boss = b, .damage = Get(self, var::bullet_hitpoints), .attacker = Get(self, var::bullet_id)});
        Sound(self, other, self, var::bullet_sound);
    } else {
        Mark(self, other, kWallMark, kWallMarkDepth, 0.5);
        Sound(self, other, self, var::bullet_environment_sound);
    }
    return true;
}

inline void RevealDoor(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(10);
    player_bullet::RevealDoorHere(self, other);
}

// Walls and props: true when the bullet touched a level object. The pistol
// marks the wall before it looks for a door, the spec2 bullet after.
inline bool HitLevel(CInstance* self, CInstance* other, script::Frame& frame, bool doorFirst) {
    frame.Line(10);
    if (!player_bullet::Meets(self, other, kLevelObject)) return false;
    player_bullet::BreakAndFreeGhost(self, other, Get(self, var::bullet_dir));
    if (doorFirst) RevealDoor(self, other, frame);
    Mark(self, other, kWallMark, kWallMarkDepth, 0.5);
    Sound(self, other, self, var::bullet_environment_sound);
    if (!doorFirst) RevealDoor(self, other, frame);
    return true;
}

// The range: true when the bullet has flown past it and so ends on the
// ground.
inline bool PastRange(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(11);
    const double distance = BuiltinReal(self, other, builtin::point_distance, Get(self, var::dist_start_x),
                                        Get(self, var::dist_start_y), Get(self, var::x), Get(self, var::y));
    Set(self, var::distance, distance);
    if (!script::Gt(distance, Get(self, var::bullet_distance))) return false;
    Mark(self, other, kGroundMark, Get(self, var::depth), 0.3);
    Sound(self, other, self, var::bullet_environment_sound);
    return true;
}

// The flight of one Step, part by part, until the bullet ends.
inline void Fly(CInstance* self, CInstance* other, script::Frame& frame, double dtr, bool spec2) {
    frame.Line(5);
    Value r;
    const double parts = weapons::CheckBulletSpeed(self, other, {.distance = Get(self, var::bullet_speed) * dtr});
    const double dir = Get(self, var::bullet_dir);
    for (int32_t i = 0; script::Lt(i, parts); ++i) {
        const double part = Get(self, var::bullet_spd_part, i);
        player_bullet::Move(self, other, part, dir);
        bool ended;
        if (script::Eq(GetGlobal(var::t_on), 1))
            ended = HitPlayers(self, other, frame);
        else
            ended = HitEnemies(self, other, frame) || HitBosses(self, other, frame);
        ended = ended || HitLevel(self, other, frame, spec2) || PastRange(self, other, frame);
        if (ended) {
            Builtin(self, other, r, builtin::instance_destroy);
            return;
        }
    }
}

// The pause gate and the depth, shared by both Steps; false while paused.
inline bool Awake(CInstance* self, CInstance* other, script::Frame& frame) {
    if (script::HeldByPauseAt(self, other, frame, 2)) return false;
    frame.Line(3);
    Set(self, var::depth, -Get(self, var::y) - 4);
    return true;
}

inline void Show(CInstance* self) {
    Set(self, var::image_angle, Get(self, var::bullet_dir) + 180);
    Set(self, var::visible, 1);
    Set(self, var::first_time, 0);
}

// Both Steps: the first unpaused one aims the bullet (`aim`) and shows it,
// every later one flies it.
template <typename Aim>
inline void Step(CInstance* self, CInstance* other, script::Frame& frame, bool spec2, Aim&& aim) {
    frame.Line(1);
    const double dtr = GetGlobal(var::dtr);
    if (!Awake(self, other, frame)) return;
    frame.Line(4);
    if (script::Eq(Get(self, var::first_time), 1)) {
        aim();
        Show(self);
        return;
    }
    Fly(self, other, frame, dtr, spec2);
}

}  // namespace BulletPistol

ScriptValue* tsl_Script_BulletPistolCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    BulletPistol::Defaults(self, other, frame, false);
    return result;
}

ScriptValue* tsl_Script_BulletPistol(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace BulletPistol;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    Step(self, other, frame, false, [&] {
        player_bullet::StartHere(self);
        bullet_fan::Spread(self, other);
    });
    return result;
}

ScriptValue* tsl_Script_BulletPistolSpec2Create(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    BulletPistol::Defaults(self, other, frame, true);
    return result;
}

ScriptValue* tsl_Script_BulletPistolSpec2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace BulletPistol;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    Step(self, other, frame, true, [&] {
        // The start point scatters up to 3 pixels each way from the line of
        // fire, by two draws of their own.
        const double a = BuiltinReal(self, other, builtin::irandom_range, -3, 3);
        Set(self, var::dist_start_x,
            Get(self, var::x) - BuiltinReal(self, other, builtin::lengthdir_x, a, Get(self, var::bullet_dir) + 90));
        const double b = BuiltinReal(self, other, builtin::irandom_range, -3, 3);
        Set(self, var::dist_start_y,
            Get(self, var::y) - BuiltinReal(self, other, builtin::lengthdir_y, b, Get(self, var::bullet_dir) + 90));
        Set(self, var::x, Get(self, var::dist_start_x));
        Set(self, var::y, Get(self, var::dist_start_y));
        Set(self, var::bullet_dir, Get(self, var::bullet_dir) + BuiltinReal(self, other, builtin::random_range, -2, 2));
    });
    return result;
}

// The events of the pistol's bullets and of the marks they leave: each runs
// its one script; the marks go when their animation has played once (their
// pausing Create and Step are the shared ones of the pausable effects).
void tsl_Object_o_bullet_pistol_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    guns::BulletPistolCreate(self, other, r);
}

void tsl_Object_o_bullet_pistol_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    guns::BulletPistol(self, other, r);
}

void tsl_Object_o_bullet_pistol_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    effects::AnimationEnd(self, other, r);
}

void tsl_Object_o_bullet_pistol_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    effects::AnimationEnd(self, other, r);
}

void tsl_Object_o_bullet_pistol_spec2_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    guns::BulletPistolSpec2Create(self, other, r);
}

void tsl_Object_o_bullet_pistol_spec2_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    guns::BulletPistolSpec2(self, other, r);
}
