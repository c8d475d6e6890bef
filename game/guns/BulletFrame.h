// The frame every bullet of the later gun families follows: the Create
// defaults, the pause gate, depth from y, a first step that only aims, then the
// flight in parts of at most 2 pixels, each part tested for targets, walls, range.
#pragma once

// A weapon gives its own first step and, for a plain bullet, its hit sound,
// player damage and what it leaves where it stops; bullets whose ends differ
// take the pieces (the target found, the standard hits, the wall touch, the
// range) and order them themselves. Line numbers are the frame's step numbers.

#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/GameScript.h"
#include "game/guns/PlayerBullet.h"

namespace bullet_frame {

namespace object {
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr int32_t kExplosionBig = game::object::o_explosion_big;
constexpr int32_t kExplosionMark = game::object::o_explosion_mark;
constexpr int32_t kExplosionRing = game::object::o_explosion_ring;
constexpr int32_t kToxicCloud = game::object::o_redforest_spore_smoke;
}  // namespace object

using player_bullet::kNoone;

// The frame's step numbers, as the error texts name the statement running.
enum Line : int32_t {
    kLinePause = 2,
    kLineDepth = 3,
    kLineFirstStep = 4,
    kLineMove = 5,
    kLineTarget = 6,
    kLineWall = 7,
    kLineRange = 8,
};

inline double X(CInstance* self) { return script::Get(self, game::var::x); }
inline double Y(CInstance* self) { return script::Get(self, game::var::y); }

// ---------------------------------------------------------------------------
// Create

// The range is measured from here, and nothing has been flown or hit yet
// (the defaults' step 4).
inline void StartRange(CInstance* self) {
    script::Set(self, game::var::distance, 0);
    player_bullet::StartHere(self);
}

// The bullet defaults: the pausable start, the gun's values cleared, no
// sounds, the first step to come; then the weapon's own variables (`own`),
// the range start and no hit, then the weapon's remaining statements
// (`rest`).
template <typename Own, typename Rest>
inline void Defaults(CInstance* self, CInstance* other, script::Frame& frame, Own&& own, Rest&& rest) {
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    own();
    frame.Line(7);
    StartRange(self);
    script::Set(self, game::var::hit_once, 0);
    frame.Line(8);
    rest();
}

inline void Defaults(CInstance* self, CInstance* other, script::Frame& frame) {
    Defaults(self, other, frame, [] {}, [] {});
}

// The defaults of a bullet that keeps no hit flag: the shot's head, the
// range start, hidden until its first step.
inline void HiddenShot(CInstance* self, CInstance* other, script::Frame& frame) {
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    StartRange(self);
    frame.Line(7);
    script::Set(self, game::var::visible, 0);
}

// ---------------------------------------------------------------------------
// Step

// The pause gate and depth from y (steps 2 and 3): false while paused, when
// the step does nothing else. The depth is taken before this step's move.
inline bool Awake(CInstance* self, CInstance* other, script::Frame& frame, double depthBehind) {
    if (script::HeldByPauseAt(self, other, frame, kLinePause)) return false;
    frame.Line(kLineDepth);
    script::Set(self, game::var::depth, -Y(self) - depthBehind);
    return true;
}

inline void Aim(CInstance* self) {
    script::Set(self, game::var::image_angle, script::Get(self, game::var::bullet_dir) + 180);
}

// Aimed, and shown from here on.
inline void Show(CInstance* self) {
    Aim(self);
    script::Set(self, game::var::visible, 1);
}

// The parts of this step's flight (bullet_speed x dtr in parts of at most
// 2 pixels, in bullet_spd_part); their number, cut to a whole one.
inline int32_t Parts(CInstance* self, CInstance* other, script::Frame& frame, double dtr) {
    frame.Line(kLineMove);
    const double parts =
        weapons::CheckBulletSpeed(self, other, {.distance = script::Get(self, game::var::bullet_speed) * dtr});
    return parts > 0 ? int32_t(parts) : 0;
}

// Part i of the flight along the bullet's direction as it is now.
inline void MovePart(CInstance* self, CInstance* other, int32_t i) {
    player_bullet::Move(self, other, script::Get(self, game::var::bullet_spd_part, i),
                        script::Get(self, game::var::bullet_dir));
}

// The flight of one step: each part moved, then `part(i)` tests it; the
// first part that ends the bullet destroys it and ends the step.
template <typename Part>
inline void Fly(CInstance* self, CInstance* other, script::Frame& frame, double dtr, Part&& part) {
    const int32_t parts = Parts(self, other, frame, dtr);
    for (int32_t i = 0; i < parts; ++i) {
        MovePart(self, other, i);
        if (part(i)) {
            script::BuiltinReal(self, other, game::builtin::instance_destroy);
            return;
        }
    }
}

// How a bullet's Step differs from the frame's: some keep the start point
// their Create took (their range runs from where they were made), some keep
// the depth their Create gave them.
struct StepKind {
    bool startAgain = true;
    bool depthFromY = true;
};

// A whole Step: the frame's dtr copy (step 2's first statement), the pause
// gate and depth, then either the first step (the start point taken again
// unless `kind` says not, `first()`, first_time 0, and nothing more) or
// `before()` and the flight with `part(i)` after each part.
template <typename First, typename Before, typename Part>
inline void StepAs(CInstance* self, CInstance* other, script::Frame& frame, double depthBehind, StepKind kind,
                   First&& first, Before&& before, Part&& part) {
    frame.Line(kLinePause);
    const double dtr = script::Dtr();
    if (kind.depthFromY ? !Awake(self, other, frame, depthBehind) : script::HeldByPauseAt(self, other, frame, kLinePause))
        return;
    frame.Line(kLineFirstStep);
    if (script::Eq(script::Get(self, game::var::first_time), 1)) {
        if (kind.startAgain) player_bullet::StartHere(self);
        first();
        script::Set(self, game::var::first_time, 0);
        return;
    }
    before();
    Fly(self, other, frame, dtr, part);
}

template <typename First, typename Part>
inline void Step(CInstance* self, CInstance* other, script::Frame& frame, double depthBehind, First&& first,
                 Part&& part) {
    StepAs(self, other, frame, depthBehind, StepKind{}, first, [] {}, part);
}

// ---------------------------------------------------------------------------
// What a part meets

enum class Kind { None, Enemy, Static, Boss, Player };
struct Target {
    Kind kind = Kind::None;
    double id = kNoone;
};

// The target test's find, in its order: in a tournament a player met (not
// while the bullet touches its shooter); otherwise the nearest enemy if it
// can be hurt and its box holds the bullet, the nearest static enemy so,
// then the nearest boss the bullet touches, hurtable or not.
inline Target Found(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineTarget);
    if (script::Eq(script::GetGlobal(game::var::t_on), 1)) {
        const double p = player_bullet::PlayerMet(self, other);
        return script::Eq(p, kNoone) ? Target{} : Target{Kind::Player, p};
    }
    double t = player_bullet::HurtableEnemy(self, other, object::kEnemy);
    if (!script::Eq(t, kNoone)) return {Kind::Enemy, t};
    t = player_bullet::HurtableEnemy(self, other, object::kEnemyStatic);
    if (!script::Eq(t, kNoone)) return {Kind::Static, t};
    t = player_bullet::BossMet(self, other);
    if (!script::Eq(t, kNoone)) return {Kind::Boss, t};
    return {};
}

// Where a hit points, from the target back toward its source: the bullet's
// start point (the frame's), or against the bullet's flight.
enum class Back { ToStart, Reverse };

// ---------------------------------------------------------------------------
// The standard hits; each plays `sound` where the frame plays bullet_sound.

// The hit rule of an enemy or a static enemy `s` (in a `with` on it) for
// the bullet `o`, pointing `dir`.
inline void HitEnemyTarget(CInstance* s, CInstance* o, Kind kind, double dir) {
    namespace var = game::var;
    using script::Get;
    script::Value r;
    if (kind == Kind::Static)
        combat::HitStaticEnemy(s, o, r,
                               {.enemy = double(s->id), .damage = Get(o, var::bullet_hitpoints), .splat = 1,
                                .direction = dir, .alarm_on = 0, .attacker = Get(o, var::bullet_id)});
    else
        combat::HitEnemy(s, o, r,
                         {.enemy = double(s->id), .damage = Get(o, var::bullet_hitpoints),
                          .knock = Get(o, var::player_hit_knockoff), .fade = Get(o, var::player_hit_knockoff_fade),
                          .direction = dir, .alarm_on = 0, .attacker = Get(o, var::bullet_id)});
}

// An enemy or a static enemy, in a `with` on it: the hit sound as
// `hear(target, bullet)` plays it (a weapon may hold it back), the weapon's
// own mark on the target (`touch(target, bullet)`, such as a freeze), then
// the hit rule.
template <typename Hear, typename Touch>
inline void StrikeEnemyHeard(CInstance* self, CInstance* other, const Target& t, Hear&& hear, Back back,
                             Touch&& touch) {
    namespace var = game::var;
    using script::Get;
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, int32_t(t.id), [&] {
        hear(s, o);
        touch(s, o);
        const double dir = back == Back::Reverse
                               ? Get(o, var::bullet_dir) + 180
                               : script::BuiltinReal(s, o, game::builtin::point_direction, Get(s, var::x),
                                                     Get(s, var::y), Get(o, var::dist_start_x),
                                                     Get(o, var::dist_start_y));
        HitEnemyTarget(s, o, t.kind, dir);
    });
}

// The same with the sound played as it is.
template <typename Touch>
inline void StrikeEnemy(CInstance* self, CInstance* other, const Target& t, double sound, Back back, Touch&& touch) {
    StrikeEnemyHeard(
        self, other, t, [sound](CInstance* s, CInstance* o) { player_bullet::Sound(s, o, sound); }, back, touch);
}

inline void StrikeEnemy(CInstance* self, CInstance* other, const Target& t, double sound, Back back) {
    StrikeEnemy(self, other, t, sound, back, [](CInstance*, CInstance*) {});
}

// A boss that can be hurt: the hit rule first, then the hit sound as
// `hear(bullet, other)` plays it.
template <typename Hear>
inline void StrikeBossHeard(CInstance* self, CInstance* other, double boss, Hear&& hear) {
    using script::Get;
    script::Value r;
    combat::HitBoss(
        self, other, r,
        {.boss = boss, .damage = Get(self, game::var::bullet_hitpoints), .attacker = Get(self, game::var::bullet_id)});
    hear(self, other);
}

// The same with the sound played as it is (a negative sound, none, plays
// nothing).
inline void StrikeBoss(CInstance* self, CInstance* other, double boss, double sound) {
    StrikeBossHeard(self, other, boss, [sound](CInstance* s, CInstance* o) { player_bullet::Sound(s, o, sound); });
}

// A tournament player: the hit sound as `hear(bullet, other)` plays it,
// then the hit rule with `damage`.
template <typename Hear>
inline void StrikePlayerHeard(CInstance* self, CInstance* other, double player, double damage, Hear&& hear,
                              Back back) {
    namespace var = game::var;
    using script::Get;
    hear(self, other);
    const int32_t p = int32_t(player);
    double dir;
    if (back == Back::Reverse) {
        dir = Get(self, var::bullet_dir) + 180;
    } else {
        const double from = script::BuiltinReal(self, other, game::builtin::point_direction,
                                                Get(self, var::dist_start_x), Get(self, var::dist_start_y),
                                                script::GetOf(p, var::x), script::GetOf(p, var::y));
        // The half turn is added in single precision, as the runtime adds it.
        dir = double(float(from) + 180.0f);
    }
    script::Value r;
    combat::HitPlayer(self, other, r,
                      {.target = script::GetOf(p, var::id), .damage = damage,
                       .knock = Get(self, var::player_hit_knockoff), .fade = Get(self, var::player_hit_knockoff_fade),
                       .direction = dir, .cause = Get(self, var::bullet_id), .killed_by_name = -1,
                       .killed_by_sprite = -1, .attacker = -1});
}

// The same with the sound played as it is.
inline void StrikePlayer(CInstance* self, CInstance* other, double player, double damage, double sound, Back back) {
    StrikePlayerHeard(
        self, other, player, damage, [sound](CInstance* s, CInstance* o) { player_bullet::Sound(s, o, sound); },
        back);
}

// The wall test's touch (step 7): when the bullet meets a level object, the
// breakable it touches breaks, a graveyard statue lets its ghost go and a
// hidden door shows (`door`: not for bullets that leave doors be); true
// when it met one.
inline bool TouchedWall(CInstance* self, CInstance* other, script::Frame& frame, bool door = true) {
    frame.Line(kLineWall);
    if (!player_bullet::Meets(self, other, object::kLevelObject)) return false;
    player_bullet::BreakAndFreeGhost(self, other, script::Get(self, game::var::bullet_dir));
    if (door) player_bullet::RevealDoorHere(self, other);
    return true;
}

inline double FromStart(CInstance* self, CInstance* other) {
    using script::Get;
    return script::BuiltinReal(self, other, game::builtin::point_distance, Get(self, game::var::dist_start_x),
                               Get(self, game::var::dist_start_y), X(self), Y(self));
}

// The range end's test (step 8): distance from the start written, true once
// it is strictly beyond bullet_distance.
inline bool PastRange(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineRange);
    const double distance = FromStart(self, other);
    script::Set(self, game::var::distance, distance);
    return script::Gt(distance, script::Get(self, game::var::bullet_distance));
}

// ---------------------------------------------------------------------------
// A plain bullet: ends at its first hit, wall or range end.

// Where a plain bullet stopped without hurting anything.
enum class Stop { Wall, Boss, Range };

// The frame's own stop at (x, y): the wall effect (at a wall, or one depth
// in front of a boss that takes no damage), turned to the bullet's angle,
// or the ground effect at the range end, keeping its own; each animating at
// its speed.
struct Marks {
    int32_t wall;
    double wallSpeed;
    int32_t ground;
    double groundSpeed;
};
inline void Mark(CInstance* self, CInstance* other, const Marks& m, Stop at, double depth, double x, double y) {
    if (at == Stop::Range) {
        player_bullet::Effect(self, other, x, y, depth, m.ground, m.groundSpeed);
        return;
    }
    const double w = player_bullet::Effect(self, other, x, y, depth, m.wall, m.wallSpeed);
    script::SetOf(int32_t(w), game::var::image_angle, script::Get(self, game::var::image_angle));
}

// One part's tests of a plain bullet, in the frame's order; true when the
// bullet ends (its effects made, its sound played). The weapon gives:
//   double HitSound(CInstance*)         played at every hit;
//   double PlayerDamage(CInstance*)     a tournament hit's damage;
//   void Stopped(CInstance*, CInstance*, Stop, double depth)
//                                       what it leaves, and its sound, where
//                                       it stops at `depth`.
template <typename Weapon>
inline bool PlainPart(CInstance* self, CInstance* other, script::Frame& frame, const Weapon& w) {
    const Target t = Found(self, other, frame);
    switch (t.kind) {
        case Kind::Enemy:
        case Kind::Static:
            StrikeEnemy(self, other, t, w.HitSound(self), Back::ToStart);
            return true;
        case Kind::Boss:
            if (player_bullet::BossHurtable(t.id))
                StrikeBoss(self, other, t.id, w.HitSound(self));
            else
                w.Stopped(self, other, Stop::Boss, script::GetOf(int32_t(t.id), game::var::depth) - 1);
            return true;
        case Kind::Player:
            StrikePlayer(self, other, t.id, w.PlayerDamage(self), w.HitSound(self), Back::ToStart);
            return true;
        case Kind::None:
            break;
    }
    const double depth = script::Get(self, game::var::depth);
    if (TouchedWall(self, other, frame)) {
        w.Stopped(self, other, Stop::Wall, depth);
        return true;
    }
    if (PastRange(self, other, frame)) {
        w.Stopped(self, other, Stop::Range, depth);
        return true;
    }
    return false;
}

// What most plain bullets share: the gun's own hit sound, its damage to a
// player as it is, and the environment sound where it stops.
struct PlainWeapon {
    static double HitSound(CInstance* self) { return script::Get(self, game::var::bullet_sound); }
    static double PlayerDamage(CInstance* self) { return script::Get(self, game::var::bullet_hitpoints); }
    static double StopSound(CInstance* self) { return script::Get(self, game::var::bullet_environment_sound); }
};

// ---------------------------------------------------------------------------
// Explosions

// The rocket's and the grenade's blast at the bullet's place: 5 to 7 smoke
// puffs, the big explosion, the damaging ring with the shot's values, the
// mark, a shake and the explosion's sound.
inline void Explode(CInstance* self, CInstance* other, double sound) {
    namespace var = game::var;
    namespace builtin = game::builtin;
    using script::BuiltinReal;
    using script::Get;
    const double x = X(self), y = Y(self);
    const int32_t smokes = int32_t(BuiltinReal(self, other, builtin::irandom_range, 5, 7));
    for (int32_t k = 0; k < smokes; ++k) {
        const double s = BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, object::kSmoke);
        script::SetOf(int32_t(s), var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
    }
    BuiltinReal(self, other, builtin::instance_create_depth, x, y, -Y(self) - 4, object::kExplosionBig);
    const int32_t ring =
        int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, object::kExplosionRing));
    script::SetOf(ring, var::circle_size_start, Get(self, var::bullet_spread));
    script::SetOf(ring, var::attacker_id, Get(self, var::bullet_id));
    script::SetOf(ring, var::no_attacker, 0);
    script::SetOf(ring, var::bomb_damage, Get(self, var::bullet_hitpoints));
    script::SetOf(ring, var::bomb_damage_p, Get(self, var::bullet_hitpoints_static));
    script::SetOf(ring, var::bomb_knockoff, Get(self, var::player_hit_knockoff));
    script::SetOf(ring, var::bomb_knockoff_fade, Get(self, var::player_hit_knockoff_fade));
    BuiltinReal(self, other, builtin::instance_create_depth, x, y, 3, object::kExplosionMark);
    script::SetGlobal(var::ss_amp, 3);
    script::SetGlobal(var::ss_f, 0.1);
    player_bullet::Sound(self, other, sound);
}

// n small smoke puffs at (x, y), each at speed 0.3 to 0.6 along `dir`
// (`dir` NaN: each keeps the direction its Create drew).
inline void SmallSmoke(CInstance* self, CInstance* other, int32_t n, double x, double y, double dir) {
    namespace builtin = game::builtin;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t s =
            int32_t(script::BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, object::kSmokeSmall));
        script::SetOf(s, game::var::smoke_spd, script::BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
        if (!std::isnan(dir)) script::SetOf(s, game::var::smoke_dir, dir);
    }
}

}  // namespace bullet_frame
