// The thistle's shot (o_bullet_thistle) and its shadow: a slow seed that hurts
// nothing itself. It rebounds off walls, slows near the end of its path and,
// once at rest, or at once when it touches a live target or shows a hidden
// door, bursts into a ring of second shots that carry the damage.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/WeaponsCalls.h"
#include "game/common/EventRows.h"
#include "game/guns/BulletBounce.h"
#include "game/guns/FlightPass.h"

namespace thistle {

namespace var = game::var;
namespace builtin = game::builtin;
namespace object = player_bullet::object;
using bullet_frame::X;
using bullet_frame::Y;
using script::BuiltinReal;
using script::Get;
using script::GetOf;
using script::Set;
using script::SetOf;

constexpr int32_t kShadow = game::object::o_bullet_thistle_shadow;
constexpr int32_t kSeed = game::object::o_bullet_2_thistle;
constexpr double kShadowBelow = 2;
constexpr double kSlowFrom = 0.9;  // of the range
constexpr double kSlowing = 0.95;  // speed kept per unit of dtr
constexpr double kRest = 0.2;      // at this speed or below it stops
constexpr double kSeedOut = 2;     // the ring starts this far out
constexpr double kBurstSound = game::sound::snd_thistle_burst;
constexpr double kRandomPitch = 0;

// The step's statements by number, as the error texts name them.
enum Line : int32_t {
    kLineContact = bullet_frame::kLineTarget,
    kLineWall = bullet_frame::kLineWall,
    kLinePath = bullet_frame::kLineRange,
    kLineShadow,
    kLineBurst,
    kLineSlow,
};

// Whether a live target touches the seed: in a tournament another player
// (the shooter untouched), else the nearest enemy, the nearest static enemy
// and the nearest boss with lives, hurtable or not; each is looked at.
inline bool Touched(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineContact);
    if (script::Eq(script::GetGlobal(var::t_on), 1))
        return !script::Eq(player_bullet::PlayerMet(self, other), player_bullet::kNoone);
    return flight_pass::TouchesTarget(self, other);
}

// Inside a wall the seed turns straight away from the block's centre, in
// every part it stays inside; only a new contact smokes, closes the leg and
// sounds at a random pitch. True when it showed a hidden door.
inline bool Rebound(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineWall);
    return bounce::OffBlockCentre(self, other, kRandomPitch);
}

// The burst: smoke, the ring of second shots from a whole random base angle,
// the first one gap past it, each with the seed's shooter and damage; a
// shake, the burst's sound, and the shadow gone (the seed goes after).
inline void Burst(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineBurst);
    const double x = X(self), y = Y(self);
    const int32_t smokes = int32_t(BuiltinReal(self, other, builtin::irandom_range, 5, 7));
    for (int32_t k = 0; k < smokes; ++k) {
        const int32_t s =
            int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, bullet_frame::object::kSmoke));
        SetOf(s, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
    }
    const double base = BuiltinReal(self, other, builtin::irandom, 360);
    for (double k = 1; script::Le(k, Get(self, var::bullet_spread)); ++k) {
        const double d = base + Get(self, var::angle_gap) * k;
        const int32_t seed =
            int32_t(BuiltinReal(self, other, builtin::instance_create_depth,
                                x + BuiltinReal(self, other, builtin::lengthdir_x, kSeedOut, d),
                                y + BuiltinReal(self, other, builtin::lengthdir_y, kSeedOut, d), 0, kSeed));
        SetOf(seed, var::dir, d);
        SetOf(seed, var::bullet_id, Get(self, var::bullet_id));
        SetOf(seed, var::bullet_hitpoints, Get(self, var::bullet_hitpoints));
    }
    script::SetGlobal(var::ss_amp, 1);
    script::SetGlobal(var::ss_f, 0.1);
    player_bullet::Sound(self, other, kBurstSound);
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, int32_t(Get(self, var::shadow)), [&] { script::BuiltinReal(s, o, builtin::instance_destroy); });
}

// One part: a touch (while it moves), the wall, the path so far, the
// shadow under it while it moves; true when it bursts.
inline bool Part(CInstance* self, CInstance* other, script::Frame& frame) {
    const bool moving = !script::Eq(Get(self, var::bullet_speed), 0);
    bool hit = moving && Touched(self, other, frame);
    hit |= Rebound(self, other, frame);
    frame.Line(kLinePath);
    bounce::RangeReached(self, other);
    frame.Line(kLineShadow);
    if (moving) {
        const int32_t shadow = int32_t(Get(self, var::shadow));
        SetOf(shadow, var::x, X(self));
        SetOf(shadow, var::y, Y(self) + kShadowBelow);
    }
    frame.Line(kLineBurst);
    if (!hit && !script::Eq(Get(self, var::end_tick), 1)) return false;
    Burst(self, other, frame);
    return true;
}

// Past most of its path it slows each step, and at a crawl it stops, to
// burst in its next step.
inline void SlowDown(CInstance* self, CInstance* other, script::Frame& frame, double dtr) {
    frame.Line(kLineSlow);
    if (!script::Gt(Get(self, var::distance), kSlowFrom * Get(self, var::bullet_distance)) ||
        !script::Eq(Get(self, var::start_tick), 0))
        return;
    const double speed = Get(self, var::bullet_speed);
    if (script::Gt(speed, kRest)) {
        Set(self, var::bullet_speed, speed * BuiltinReal(self, other, builtin::power, kSlowing, dtr));
        return;
    }
    Set(self, var::bullet_speed, 0);
    Set(self, var::end_tick, 1);
}

}  // namespace thistle

ScriptValue* tsl_Script_BulletThistleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace thistle;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    Set(self, var::angle_gap, 0);
    frame.Line(7);
    bullet_frame::StartRange(self);
    Set(self, var::dist_bounce, 0);
    frame.Line(8);
    Set(self, var::visible, 0);
    Set(self, var::start_tick, 0);
    Set(self, var::end_tick, 0);
    Set(self, var::delta_image_speed, 0);
    frame.Line(9);
    const double shadow = BuiltinReal(self, other, builtin::instance_create_depth, X(self), Y(self), 0, kShadow);
    Set(self, var::shadow, shadow);
    SetOf(int32_t(shadow), var::delta_image_speed, 0);
    SetOf(int32_t(shadow), var::image_index, 0);
    SetOf(int32_t(shadow), var::visible, 0);
    frame.Line(10);
    Set(self, var::take_hit, 0);
    return result;
}

// The first step only looks where the gun made the seed (out of a wall it
// was made in), works out the ring's gap and shows the seed and its shadow;
// every later one flies it in parts until it bursts, then slows it.
ScriptValue* tsl_Script_BulletThistle(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace thistle;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(bullet_frame::kLinePause);
    const double dtr = script::Dtr();
    if (!bullet_frame::Awake(self, other, frame, flight_pass::kDepthBehind)) return result;
    frame.Line(bullet_frame::kLineFirstStep);
    if (script::Eq(Get(self, var::first_time), 1)) {
        player_bullet::StartHere(self);
        bounce::OutOfSpawnWall(self, other);
        // With no ring to spread the gap is never used, so 0 gives no error.
        Set(self, var::angle_gap, 360 / Get(self, var::bullet_spread));
        bullet_frame::Show(self);
        SetOf(int32_t(Get(self, var::shadow)), var::visible, 1);
        Set(self, var::first_time, 0);
        return result;
    }
    bool burst = false;
    bullet_frame::Fly(self, other, frame, dtr, [&](int32_t) { return burst = Part(self, other, frame); });
    if (!burst) SlowDown(self, other, frame, dtr);
    return result;
}

// The events of the thistle's shot and its shadow: each runs its one script.
void tsl_Object_o_bullet_thistle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletThistleCreate);
}

void tsl_Object_o_bullet_thistle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletThistle);
}

void tsl_Object_o_bullet_thistle_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}

// The thistle's second shot (o_bullet_2_thistle), one of the ring its seed
// bursts into: it flies straight for 70 pixels from where it was made and
// hurts what it meets. Each part looks for targets and walls where the shot
// stands before it moves, and a hit only stops it: it still hurts every other
// kind of target standing there in the same part.
namespace second_thistle {

namespace var = game::var;
namespace builtin = game::builtin;
using bullet_frame::X;
using bullet_frame::Y;
using player_bullet::kNoone;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr double kDepthBehind = 8;
constexpr double kSpeed = 4;
constexpr double kKnockoff = 2.3;
constexpr double kKnockoffFade = 0.1;
constexpr double kDamage = 1;  // until the seed hands over its own
constexpr double kSpin = 0.2;
constexpr double kRange = 70;
constexpr double kHitSound = game::sound::snd_thistle_hit;
constexpr double kWallSound = game::sound::snd_thistle_wall_2;
constexpr int32_t kHitEffect = game::object::o_bullet_nail_gun_hit_wall;
constexpr int32_t kGroundEffect = game::object::o_bullet_nail_gun_hit_ground;
constexpr double kHitEffectSpeed = 0.3;
constexpr double kGroundEffectSpeed = 0.2;

// The step's statements by number, as the error texts name them.
enum Line : int32_t {
    kLinePause = 1,
    kLineDepth,
    kLineFirstStep,
    kLineParts,
    kLineMove,
    kLineTarget,
    kLineWall,
    kLineMotion,
    kLineRange,
};

// Back along its flight, as every hit of it points.
inline double Back(CInstance* self) { return Get(self, var::dir) + 180; }

// The hit effect at the shot, turned like it.
inline void HitEffect(CInstance* self, CInstance* other) {
    const double e =
        player_bullet::Effect(self, other, X(self), Y(self), Get(self, var::depth), kHitEffect, kHitEffectSpeed);
    script::SetOf(int32_t(e), var::image_angle, Get(self, var::image_angle));
}

// What one step keeps: whether the shot has stopped in it. A stopped shot
// still runs the rest of its part, but the collision tests see no instance
// once it is destroyed, so it goes at the step's end.
struct StepLocals {
    bool halted = false;
};

// The shot stops: gone at the step's end, and it moves no more.
inline void Halt(CInstance* self, StepLocals& l) {
    l.halted = true;
    Set(self, var::can_move, 0);
}

// The enemy or static enemy `t` is hurt (in a `with` on it), then the hit
// is heard and marked and the shot stops.
inline void HitEnemy(CInstance* self, CInstance* other, const bullet_frame::Target& t, StepLocals& l) {
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, int32_t(t.id), [&] { bullet_frame::HitEnemyTarget(s, o, t.kind, Back(o)); });
    player_bullet::Sound(self, other, kHitSound);
    HitEffect(self, other);
    Halt(self, l);
}

// The target tests where the shot stands: in a tournament another player;
// otherwise the nearest enemy, then the nearest static enemy, then the
// nearest boss, each tested whether or not one before was hit.
inline void Targets(CInstance* self, CInstance* other, script::Frame& frame, StepLocals& l) {
    using bullet_frame::Kind;
    frame.Line(kLineTarget);
    if (script::Eq(script::GetGlobal(var::t_on), 1)) {
        const double p = player_bullet::PlayerMet(self, other);
        if (script::Eq(p, kNoone)) return;
        player_bullet::Sound(self, other, kHitSound);
        script::Value r;
        combat::HitPlayer(self, other, r,
                          {.target = script::GetOf(int32_t(p), var::id),
                           .damage = std::ceil(Get(self, var::bullet_hitpoints)),
                           .knock = Get(self, var::player_hit_knockoff),
                           .fade = Get(self, var::player_hit_knockoff_fade), .direction = Back(self),
                           .cause = Get(self, var::bullet_id), .killed_by_name = -1, .killed_by_sprite = -1,
                           .attacker = -1});
        HitEffect(self, other);
        Halt(self, l);
        return;
    }
    double t = player_bullet::HurtableEnemy(self, other, bullet_frame::object::kEnemy);
    if (!script::Eq(t, kNoone)) HitEnemy(self, other, {Kind::Enemy, t}, l);
    t = player_bullet::HurtableEnemy(self, other, bullet_frame::object::kEnemyStatic);
    if (!script::Eq(t, kNoone)) HitEnemy(self, other, {Kind::Static, t}, l);
    const double b = player_bullet::BossMet(self, other);
    if (script::Eq(b, kNoone)) return;
    if (player_bullet::BossHurtable(b)) {
        bullet_frame::StrikeBoss(self, other, b, kHitSound);
    } else {
        HitEffect(self, other);
        player_bullet::Sound(self, other, kWallSound);
    }
    Halt(self, l);
}

// A wall where the shot stands: what stands there is told the shot's way,
// the hit effect and the wall's sound, and the shot is gone; true then.
inline bool Walled(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineWall);
    if (!player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) return false;
    player_bullet::TouchLevel(self, other, Get(self, var::dir));
    HitEffect(self, other);
    player_bullet::Sound(self, other, kWallSound);
    script::BuiltinReal(self, other, builtin::instance_destroy);
    return true;
}

// The part's move, then its range from where the shot was made: reached,
// the ground effect and a halt, silently. False when the shot no longer
// moves, which ends the step.
inline bool Moved(CInstance* self, CInstance* other, script::Frame& frame, double mx, double my, StepLocals& l) {
    frame.Line(kLineMotion);
    if (!script::Eq(Get(self, var::can_move), 1)) return false;
    Set(self, var::x, X(self) + mx);
    Set(self, var::y, Y(self) + my);
    frame.Line(kLineRange);
    const double flown = BuiltinReal(self, other, builtin::point_distance, Get(self, var::start_x),
                                     Get(self, var::start_y), X(self), Y(self));
    if (script::Ge(flown, Get(self, var::distance_max))) {
        player_bullet::Effect(self, other, X(self), Y(self), Get(self, var::depth), kGroundEffect, kGroundEffectSpeed);
        Halt(self, l);
    }
    return true;
}

}  // namespace second_thistle

ScriptValue* tsl_Script_Bullet2ThistleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace second_thistle;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::dir, 0);
    Set(self, var::spd, kSpeed);
    Set(self, var::bullet_id, 0);
    frame.Line(4);
    Set(self, var::player_hit_knockoff, kKnockoff);
    Set(self, var::player_hit_knockoff_fade, kKnockoffFade);
    Set(self, var::bullet_hitpoints, kDamage);
    frame.Line(5);
    Set(self, var::first_time, 1);
    Set(self, var::can_move, 1);
    Set(self, var::delta_image_speed, kSpin);
    frame.Line(6);
    Set(self, var::distance_max, kRange);
    Set(self, var::start_x, X(self));
    Set(self, var::start_y, Y(self));
    return result;
}

// The first step only turns the shot's picture along its flight; every later
// one tests where the shot stands, then moves it, part by part.
ScriptValue* tsl_Script_Bullet2Thistle(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace second_thistle;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(kLinePause);
    const double dtr = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, kLinePause)) return result;
    frame.Line(kLineDepth);
    Set(self, var::depth, -Y(self) - kDepthBehind);
    frame.Line(kLineFirstStep);
    if (script::Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        Set(self, var::image_angle, Get(self, var::dir) + 180);
        return result;
    }
    frame.Line(kLineParts);
    const double counted = weapons::CheckBulletSpeed(self, other, {.distance = Get(self, var::spd) * dtr});
    const int32_t parts = counted > 0 ? int32_t(counted) : 0;
    StepLocals l;
    for (int32_t i = 0; i < parts; ++i) {
        frame.Line(kLineMove);
        const double length = Get(self, var::bullet_spd_part, i), dir = Get(self, var::dir);
        const double mx = BuiltinReal(self, other, builtin::lengthdir_x, length, dir);
        const double my = BuiltinReal(self, other, builtin::lengthdir_y, length, dir);
        Targets(self, other, frame, l);
        if (Walled(self, other, frame)) return result;
        if (!Moved(self, other, frame, mx, my, l)) break;
    }
    if (l.halted) script::BuiltinReal(self, other, builtin::instance_destroy);
    return result;
}

// The events of the second thistle's shot: each runs its one script.
void tsl_Object_o_bullet_2_thistle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::Bullet2ThistleCreate);
}

void tsl_Object_o_bullet_2_thistle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::Bullet2Thistle);
}
