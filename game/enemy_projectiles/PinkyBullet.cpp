// The pinky's thrown bomb: it slides away spinning, rebounds straight off
// wall blocks and shields, slows to a stop once it has come most of its way,
// burns its fuse and explodes; a player it can hurt or a hidden door it
// uncovers sets it off at once. The blast ring does the hurting.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace pinky_bullet {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShadow = game::object::o_bullet_granade_launcher_shadow;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kShield = game::object::o_ability_shield;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr int32_t kExplosionBig = game::object::o_explosion_big;
constexpr int32_t kExplosionMark = game::object::o_explosion_mark;
constexpr int32_t kExplosionRing = game::object::o_explosion_ring;
constexpr double kNoone = -4;

constexpr double kThrowSpeed = 3, kRange = 100, kSlowFrom = 0.9;
constexpr double kSpread = 5;  // degrees each way at the throw
constexpr double kSpinSign = 1, kSpinLeast = 1, kSpinMost = 5;
constexpr double kDepthAbove = 4;
constexpr double kCentre = 8;  // a wall block's centre, right of and below its origin
constexpr double kProbe = 2;   // how far behind the bullet the clearance is looked for
constexpr double kSlowdown = 0.95, kStopBelow = 0.2;
constexpr double kFuseFrame = 1, kFuseSpeed = 0.2, kBurntFrame = 6;
constexpr double kGraveyard = 1;
constexpr double kPuffsLeast = 2, kPuffsMost = 3;
constexpr double kSmokeLeast = 5, kSmokeMost = 7, kSmokeCrowd = 41;
constexpr double kSmokeDepth = -999, kSmokeSlowest = 0.3, kSmokeFastest = 0.6;
constexpr double kRingSize = 30, kMarkDepth = 3;
constexpr double kShakeAmp = 3, kShakeFade = 0.1;
constexpr double kReboundSound = game::sound::snd_pinky_bullet_rebound, kStopSound = game::sound::snd_pinky_bullet_stop,
                 kBlastSound = game::sound::snd_pinky_bullet_blast, kSoundPriority = 12;

inline bool Meets(CInstance* self, CInstance* other, double x, double y, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::place_meeting, x, y, object));
}

inline void Puffs(CInstance* self, CInstance* other, double count, int32_t object) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (int32_t i = 0; i < int32_t(count); ++i) {
        const double puff = BuiltinReal(self, other, builtin::instance_create_depth, x, y, kSmokeDepth, object);
        SetOf(int32_t(puff), var::smoke_spd,
              BuiltinReal(self, other, builtin::random_range, kSmokeSlowest, kSmokeFastest));
    }
}

// The first unpaused step: the spread, a throw from inside a block turned
// away from its centre, and the bullet shown.
inline void Throw(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(41);
    Set(self, var::dist_start_x, x);
    Set(self, var::dist_start_y, y);
    frame.Line(42);
    Set(self, var::dir, Get(self, var::dir) + BuiltinReal(self, other, builtin::irandom_range, -kSpread, kSpread));
    frame.Line(43);
    if (Meets(self, other, x, y, kLevelObject)) {
        const double w = script::BuiltinReal(self, other, builtin::instance_place, x, y, kLevelObject);
        if (!Eq(w, kNoone))
            Set(self, var::dir,
                BuiltinReal(self, other, builtin::point_direction, GetOf(int32_t(w), var::x) + kCentre,
                            GetOf(int32_t(w), var::y) + kCentre, x, y));
    }
    frame.Line(44);
    Set(self, var::image_angle, Get(self, var::dir) + 180);
    Set(self, var::visible, 1);
    SetOf(int32_t(Get(self, var::shadow)), var::visible, 1);
    Set(self, var::first_time, 0);
}

// What a wall block or shield met in a sub-step does: the rebound, the
// breakable, statue and door it touches, and at the first contact the smoke,
// the leg closed and the sound. True when it uncovered a door.
inline bool Rebound(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y), dir = Get(self, var::dir);
    bool uncovered = false;
    double w = dir;
    frame.Line(541);
    // Away from where it touched, whatever way it came.
    if (Meets(self, other, x, y, kShield)) {
        const double shield = script::BuiltinReal(self, other, builtin::instance_place, x, y, kShield);
        Set(self, var::coll_obj, shield);
        if (!Eq(shield, kNoone)) {
            // The shield shakes at every touch, not only the first.
            SetOf(int32_t(shield), var::vibrate_on, 1);
            w = BuiltinReal(self, other, builtin::point_direction, GetOf(int32_t(shield), var::x),
                            GetOf(int32_t(shield), var::y), x, y);
        }
    } else {
        const double block = script::BuiltinReal(self, other, builtin::instance_place, x, y, kLevelObject);
        Set(self, var::coll_obj, block);
        if (!Eq(block, kNoone))
            w = BuiltinReal(self, other, builtin::point_direction, GetOf(int32_t(block), var::x) + kCentre,
                            GetOf(int32_t(block), var::y) + kCentre, x, y);
    }
    frame.Line(542);
    if (Meets(self, other, x, y, kDestruct)) {
        const double breakable = script::BuiltinReal(self, other, builtin::instance_place, x, y, kDestruct);
        if (!Eq(breakable, kNoone)) {
            SetOf(int32_t(breakable), var::destruct_dir, dir);
            Builtin(self, other, r, builtin::instance_destroy, breakable);
        }
    }
    frame.Line(543);
    if (Eq(GetGlobal(var::world_number), kGraveyard) && Meets(self, other, x, y, kStatue)) {
        const double statue = script::BuiltinReal(self, other, builtin::instance_place, x, y, kStatue);
        if (!Eq(statue, kNoone) && Eq(GetOf(int32_t(statue), var::with_ghost), 1) &&
            Eq(GetOf(int32_t(statue), var::ghost_away), 0)) {
            SetOf(int32_t(statue), var::release_ghost, 1);
            SetOf(int32_t(statue), var::first_dir, dir + 180);
        }
    }
    frame.Line(544);
    if (Meets(self, other, x, y, kDoor)) {
        const double door = script::BuiltinReal(self, other, builtin::instance_place, x, y, kDoor);
        if (!Eq(door, kNoone) && Eq(GetOf(int32_t(door), var::can_unhide), 1) &&
            Eq(GetOf(int32_t(door), var::hidden), 1)) {
            SetOf(int32_t(door), var::hidden, 0);
            uncovered = true;
        }
    }
    frame.Line(545);
    if (Eq(Get(self, var::take_hit), 0)) {
        Puffs(self, other, BuiltinReal(self, other, builtin::irandom_range, kPuffsLeast, kPuffsMost), kSmokeSmall);
        const double sx = Get(self, var::dist_start_x), sy = Get(self, var::dist_start_y);
        Set(self, var::dist_bounce,
            Get(self, var::dist_bounce) + BuiltinReal(self, other, builtin::point_distance, x, y, sx, sy));
        Set(self, var::dist_start_x, x);
        Set(self, var::dist_start_y, y);
        settings::PlaySound(self, other, r,
                            {.sound = kReboundSound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
    }
    frame.Line(546);
    // Latched until clear of the blocks: staying in contact turns it again
    // but makes no second smoke, sound or leg.
    Set(self, var::take_hit, 1);
    Set(self, var::image_angle, w + 180);
    Set(self, var::dir, w);
    return uncovered;
}

// The blast: smoke (one puff only in a crowd of smoke), the fireball, the
// ring with the bullet's damage, the scorch mark, a shake and the sound; the
// bullet and its shadow go.
inline void Explode(CInstance*& self, CInstance*& other, script::Frame& frame) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(61);
    double puffs = BuiltinReal(self, other, builtin::irandom_range, kSmokeLeast, kSmokeMost);
    if (Ge(BuiltinReal(self, other, builtin::instance_number, kSmoke), kSmokeCrowd)) puffs = 1;
    frame.Line(62);
    Puffs(self, other, puffs, kSmoke);
    frame.Line(63);
    Builtin(self, other, r, builtin::instance_create_depth, x, y, -y - kDepthAbove, kExplosionBig);
    frame.Line(64);
    const int32_t ring = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, kExplosionRing));
    SetOf(ring, var::circle_size_start, kRingSize);
    // The owner goes on as stored, gone or not: the ring treats a gone one as none.
    SetOf(ring, var::attacker_id, Get(self, var::owner));
    SetOf(ring, var::no_attacker, 0);
    SetOf(ring, var::bomb_damage, Get(self, var::bullet_damage));
    SetOf(ring, var::bomb_damage_p, Get(self, var::bullet_damage));
    SetOf(ring, var::bomb_knockoff, Get(self, var::bullet_hit_knockoff));
    SetOf(ring, var::bomb_knockoff_fade, Get(self, var::bullet_hit_knockoff_fade));
    frame.Line(65);
    Builtin(self, other, r, builtin::instance_create_depth, x, y, kMarkDepth, kExplosionMark);
    frame.Line(66);
    SetGlobal(var::ss_amp, kShakeAmp);
    SetGlobal(var::ss_f, kShakeFade);
    frame.Line(67);
    settings::PlaySound(self, other, r, {.sound = kBlastSound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
    frame.Line(68);
    With(self, other, int32_t(Get(self, var::shadow)), [&] { Builtin(self, other, r, builtin::instance_destroy); });
    Builtin(self, other, r, builtin::instance_destroy);
}

// One sub-step of the flight; true when the bullet exploded in it.
inline bool SubStep(CInstance*& self, CInstance*& other, script::Frame& frame, double part, double dt) {
    using namespace script;
    bool hit = false;
    frame.Line(52);
    const double dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, part, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, part, dir));
    const double x = Get(self, var::x), y = Get(self, var::y);
    const bool moving = Ne(Get(self, var::spd), 0);
    frame.Line(53);
    // Of several players on it only the one the query returns counts.
    if (moving && Meets(self, other, x, y, kPlayer)) {
        const double p = script::BuiltinReal(self, other, builtin::instance_place, x, y, kPlayer);
        if (!Eq(p, kNoone) && Eq(GetOf(int32_t(p), var::state), game::row::PlayerMoveState) &&
            Eq(GetOf(int32_t(p), var::invincible), 0))
            hit = true;
    }
    frame.Line(54);
    if (Meets(self, other, x, y, kLevelObject) || Meets(self, other, x, y, kShield)) {
        if (Rebound(self, other, frame)) hit = true;
    } else {
        // Clear of the blocks (shields are not looked for) releases the latch.
        const double back = Get(self, var::dir) + 180;
        const double bx = x + BuiltinReal(self, other, builtin::lengthdir_x, kProbe, back);
        const double by = y + BuiltinReal(self, other, builtin::lengthdir_y, kProbe, back);
        if (!Meets(self, other, bx, by, kLevelObject)) Set(self, var::take_hit, 0);
    }
    frame.Line(55);
    Set(self, var::distance,
        Get(self, var::dist_bounce) + BuiltinReal(self, other, builtin::point_distance, Get(self, var::dist_start_x),
                                                  Get(self, var::dist_start_y), x, y));
    frame.Line(56);
    if (moving) {
        Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * dt);
        const int32_t shadow = int32_t(Get(self, var::shadow));
        SetOf(shadow, var::x, x);
        SetOf(shadow, var::y, y);
    }
    frame.Line(57);
    if (hit || Eq(Get(self, var::end_tick), 1)) {
        Explode(self, other, frame);
        return true;
    }
    return false;
}

// After the flight of every step, the step of a blast too: past most of its
// range the bullet slows, and once slow enough it stops and lights its fuse.
inline void SlowDown(CInstance* self, CInstance* other, script::Frame& frame, double dt) {
    using namespace script;
    frame.Line(6);
    if (!Gt(Get(self, var::distance), kSlowFrom * Get(self, var::bullet_distance)) ||
        !Eq(Get(self, var::start_tick), 0))
        return;
    if (Le(Get(self, var::spd), kStopBelow)) {
        Set(self, var::spd, 0);
        Set(self, var::image_index, kFuseFrame);
        Set(self, var::delta_image_speed, kFuseSpeed);
        Set(self, var::start_tick, 1);
        const double shadow = Get(self, var::shadow);
        if (Truth(BuiltinReal(self, other, builtin::instance_exists, shadow)))
            SetOf(int32_t(shadow), var::image_index, kFuseFrame);
        Value r;
        settings::PlaySound(self, other, r, {.sound = kStopSound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
    } else {
        Set(self, var::spd, Get(self, var::spd) * BuiltinReal(self, other, builtin::power, kSlowdown, dt));
    }
}

}  // namespace pinky_bullet

ScriptValue* tsl_Script_PinkyBulletCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pinky_bullet;
    Frame frame(__func__);
    result->SetReal(0);
    script::StartPausable(self, other, frame);
    Set(self, var::owner, -1);
    Set(self, var::spd, kThrowSpeed);
    Set(self, var::dir, 0);
    Set(self, var::bullet_distance, kRange);
    Set(self, var::bullet_damage, 0);
    Set(self, var::bullet_hit_knockoff, 0);
    Set(self, var::bullet_hit_knockoff_fade, 0);
    Set(self, var::first_time, 1);
    Set(self, var::distance, 0);
    frame.Line(3);
    Set(self, var::dist_start_x, Get(self, var::x));
    Set(self, var::dist_start_y, Get(self, var::y));
    Set(self, var::dist_bounce, 0);
    frame.Line(4);
    // Hidden until its first unpaused step has taken the thrower's direction.
    Set(self, var::visible, 0);
    frame.Line(5);
    const double sign = BuiltinReal(self, other, builtin::choose, -kSpinSign, kSpinSign);
    Set(self, var::rot_spd, sign * BuiltinReal(self, other, builtin::irandom_range, kSpinLeast, kSpinMost));
    frame.Line(6);
    Set(self, var::start_tick, 0);
    Set(self, var::end_tick, 0);
    Set(self, var::delta_image_speed, 0);
    frame.Line(7);
    const double shadow =
        BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x), Get(self, var::y), 0, kShadow);
    Set(self, var::shadow, shadow);
    SetOf(int32_t(shadow), var::delta_image_speed, 0);
    SetOf(int32_t(shadow), var::image_index, 0);
    SetOf(int32_t(shadow), var::visible, 0);
    frame.Line(8);
    Set(self, var::take_hit, 0);
    return result;
}

ScriptValue* tsl_Script_PinkyBullet(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pinky_bullet;
    Frame frame(__func__);
    result->SetReal(0);
    const double dt = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    Set(self, var::depth, -Get(self, var::y) - kDepthAbove);
    frame.Line(4);
    if (Eq(Get(self, var::first_time), 1)) {
        Throw(self, other, frame);
        return result;
    }
    frame.Line(5);
    const double parts = weapons::CheckBulletSpeed(self, other, {.distance = Get(self, var::spd) * dt});
    for (int32_t i = 0; i < int32_t(parts); ++i) {
        frame.Line(51);
        if (SubStep(self, other, frame, Get(self, var::bullet_spd_part, i), dt)) break;
    }
    SlowDown(self, other, frame, dt);
    return result;
}

ScriptValue* tsl_Script_PinkyBulletEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pinky_bullet;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, kBurntFrame);
    // The fuse is burnt: the next unpaused step sets the blast off.
    Set(self, var::end_tick, 1);
    return result;
}
