// What the piercing attacks (the drizzler's shot, the melee swings) share: a
// Create that makes the list of what the attack has hurt, a step that scans
// every instance of each target kind after each part, hurting each one once,
// and passes through walls while what lies under it still reacts.
#pragma once

// An attack gives its own first step and what else it does around the hits:
//   void First(CInstance* self, CInstance* other)      the first step, alone;
//   void Start()                                      before a later step's flight;
//   void Hurt(CInstance* target, CInstance* shot)     right after each hit rule;
//   void Scanned(CInstance* self, CInstance* other)   after every part's scan.

#include <cstdint>

#include "game/common/BulletFrame.h"
#include "game/common/GameScript.h"
#include "game/common/PlayerBullet.h"

namespace pierce {

namespace var = game::var;
namespace builtin = game::builtin;
using player_bullet::kNoone;

// ---------------------------------------------------------------------------
// Create and Destroy

// The shot's head (the pausable start, the gun's values cleared, no sounds,
// the first step to come), then its animation speed and depth, then an
// empty list of the instances it has hurt.
inline void Defaults(CInstance* self, CInstance* other, script::Frame& frame, double imageSpeed, double depth) {
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    script::Set(self, var::delta_image_speed, imageSpeed);
    frame.Line(7);
    script::Set(self, var::depth, depth);
    frame.Line(8);
    script::Set(self, var::targets, script::BuiltinReal(self, other, builtin::ds_list_create));
}

// The list goes with the attack, unless it is gone already.
inline void Destroy(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(1);
    player_bullet::FreeTargets(self, other);
}

// ---------------------------------------------------------------------------
// The scans

inline bool Listed(CInstance* self, CInstance* other, double list, double id) {
    return !script::Eq(script::BuiltinReal(self, other, builtin::ds_list_find_index, list, id), -1);
}

inline void List(CInstance* self, CInstance* other, double list, double id) {
    script::Value r;
    script::Builtin(self, other, r, builtin::ds_list_add, list, id);
}

// A `with` on every instance of `object` (self the candidate, other the
// shot): one that `touches` the shot and may be hurt (`Touches(candidate,
// shot)`) and is not in its list yet is hit (`Hit(candidate, shot, id)`),
// then `a.Hurt(candidate, shot)`, then listed; the scan goes on.
template <typename Touches, typename Hit, typename Attack>
inline void HurtEvery(CInstance* self, CInstance* other, int32_t object, Touches&& touches, Hit&& hit, Attack& a) {
    const double list = script::Get(self, var::targets);
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, object, [&] {
        const double id = double(s->id);
        if (!touches(s, o) || Listed(s, o, list, id)) return;
        hit(s, o, id);
        a.Hurt(s, o);
        List(s, o, list, id);
    });
}

// An enemy's or a static enemy's hit box, from its place, meets the shot's
// exact mask, and it has lives and is not invincible.
inline bool EnemyTouches(CInstance* e, CInstance* shot) {
    using script::Get;
    const double ex = Get(e, var::x), ey = Get(e, var::y);
    const double met = script::BuiltinReal(e, shot, builtin::collision_rectangle, ex + Get(e, var::x1),
                                           ey + Get(e, var::y1), ex + Get(e, var::x2), ey + Get(e, var::y2),
                                           double(shot->id), 1, 0);
    return !script::Eq(met, kNoone) && script::Gt(Get(e, var::enemy_lives), 0) &&
           script::Eq(Get(e, var::invincible), 0);
}

// Whether the candidate, where it stands, overlaps the shot.
inline bool Overlaps(CInstance* candidate, CInstance* shot) {
    return player_bullet::Meets(candidate, shot, double(shot->id));
}

// Every target of the mode met after a part: in a tournament every other
// player with lives who is not invincible, whatever its state; otherwise
// every enemy, then every static enemy, then every boss that can be hurt.
template <typename Attack>
inline void HurtEveryTarget(CInstance* self, CInstance* other, script::Frame& frame, Attack& a) {
    using script::Get;
    using script::Value;
    frame.Line(bullet_frame::kLineTarget);
    if (script::Eq(script::GetGlobal(var::t_on), 1)) {
        HurtEvery(
            self, other, player_bullet::object::kPlayer,
            [](CInstance* p, CInstance* shot) {
                return Overlaps(p, shot) && !script::Eq(double(p->id), Get(shot, var::bullet_id)) &&
                       script::Gt(Get(p, var::player_lives), 0) && script::Eq(Get(p, var::invincible), 0);
            },
            [](CInstance* p, CInstance* shot, double id) {
                Value r;
                script::Script(p, shot, r, game::row::HitPlayer, id, Get(shot, var::bullet_hitpoints),
                               Get(shot, var::player_hit_knockoff), Get(shot, var::player_hit_knockoff_fade),
                               Get(shot, var::bullet_dir) + 180, Get(shot, var::bullet_id), -1, -1, -1);
            },
            a);
        return;
    }
    auto exists = [&](int32_t object) {
        return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, object));
    };
    if (exists(bullet_frame::object::kEnemy))
        HurtEvery(
            self, other, bullet_frame::object::kEnemy, EnemyTouches,
            [](CInstance* e, CInstance* shot, double id) {
                Value r;
                script::Script(e, shot, r, game::row::HitEnemy, id, Get(shot, var::bullet_hitpoints),
                               Get(shot, var::player_hit_knockoff), Get(shot, var::player_hit_knockoff_fade),
                               Get(shot, var::bullet_dir) + 180, 1, Get(shot, var::bullet_id));
            },
            a);
    if (exists(bullet_frame::object::kEnemyStatic))
        HurtEvery(
            self, other, bullet_frame::object::kEnemyStatic, EnemyTouches,
            [](CInstance* e, CInstance* shot, double id) {
                Value r;
                script::Script(e, shot, r, game::row::HitStaticEnemy, id, Get(shot, var::bullet_hitpoints), 1,
                               Get(shot, var::bullet_dir) + 180, 1, Get(shot, var::bullet_id));
            },
            a);
    if (exists(player_bullet::object::kBoss))
        HurtEvery(
            self, other, player_bullet::object::kBoss,
            [](CInstance* b, CInstance* shot) {
                return Overlaps(b, shot) && script::Gt(Get(b, var::boss_lives), 0) &&
                       script::Eq(Get(b, var::can_take_damage), 1);
            },
            [](CInstance* b, CInstance* shot, double id) {
                Value r;
                script::Script(b, shot, r, game::row::HitBoss, id, Get(shot, var::bullet_hitpoints),
                               Get(shot, var::bullet_id));
            },
            a);
}

// ---------------------------------------------------------------------------
// The Step

// A whole Step: the frame time and the pause gate (no depth); the first
// step does only the attack's own set-up; every later one flies
// bullet_speed x dtr in parts, and after each part hurts what it meets and
// lets a breakable, a ghost statue and a hidden door under it react to a
// level object it is over, then flies on: a wall never ends it, nor does a
// hit, nor a range.
template <typename Attack>
inline void Step(CInstance* self, CInstance* other, script::Frame& frame, Attack& a) {
    frame.Line(bullet_frame::kLinePause);
    const double dtr = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, 2)) return;
    frame.Line(bullet_frame::kLineFirstStep);
    if (script::Eq(script::Get(self, var::first_time), 1)) {
        a.First(self, other);
        return;
    }
    a.Start();
    const int32_t parts = bullet_frame::Parts(self, other, frame, dtr);
    for (int32_t i = 0; i < parts; ++i) {
        bullet_frame::MovePart(self, other, i);
        HurtEveryTarget(self, other, frame, a);
        a.Scanned(self, other);
        bullet_frame::TouchedWall(self, other, frame);
    }
}

}  // namespace pierce
