// The scan of the attacks that pass through what they hurt (the drizzler's
// shot, the melee swings, the dominator's beam): every instance of each
// target kind the attack meets is hurt once, its id kept in the attack's list
// `targets` so that no later scan hurts it again.
#pragma once

// The attack gives what differs around the hit rules:
//   double knock(CInstance* target, CInstance* shot)  the direction each hit rule is handed;
//   void hurt(CInstance* target, CInstance* shot)     right after each hit rule.

#include <cstdint>

#include "game/CombatCalls.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/PlayerBullet.h"

namespace pierce_scan {

namespace var = game::var;
namespace builtin = game::builtin;
using player_bullet::kNoone;

inline bool Listed(CInstance* self, CInstance* other, double list, double id) {
    return !script::Eq(script::BuiltinReal(self, other, builtin::ds_list_find_index, list, id), -1);
}

// A `with` on every instance of `object` (self the candidate, other the
// shot): one that `touches` the shot and may be hurt (`Touches(candidate,
// shot)`) and is not in its list yet is hit (`Hit(candidate, shot, id)`),
// then `hurt(candidate, shot)`, then listed; the scan goes on.
template <typename Touches, typename Hit, typename Hurt>
inline void HurtEvery(CInstance* self, CInstance* other, int32_t object, Touches&& touches, Hit&& hit, Hurt&& hurt) {
    const double list = script::Get(self, var::targets);
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, object, [&] {
        const double id = double(s->id);
        if (!touches(s, o) || Listed(s, o, list, id)) return;
        hit(s, o, id);
        hurt(s, o);
        script::BuiltinReal(s, o, builtin::ds_list_add, list, id);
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

// Every target of the mode the shot meets: in a tournament every other
// player with lives who is not invincible, whatever its state; otherwise
// every enemy, then every static enemy, then every boss that can be hurt.
// Each one hit is first marked (`mark(target, shot, kind)`, such as a
// freeze), so that its hit rule finds the mark.
template <typename Knock, typename Mark, typename Hurt>
inline void HurtEveryTargetMarked(CInstance* self, CInstance* other, script::Frame& frame, Knock&& knock,
                                  Mark&& mark, Hurt&& hurt) {
    using bullet_frame::Kind;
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
            [&](CInstance* p, CInstance* shot, double id) {
                mark(p, shot, Kind::Player);
                Value r;
                combat::HitPlayer(p, shot, r,
                                  {.target = id, .damage = Get(shot, var::bullet_hitpoints),
                                   .knock = Get(shot, var::player_hit_knockoff),
                                   .fade = Get(shot, var::player_hit_knockoff_fade), .direction = knock(p, shot),
                                   .cause = Get(shot, var::bullet_id), .killed_by_name = -1, .killed_by_sprite = -1,
                                   .attacker = -1});
            },
            hurt);
        return;
    }
    auto exists = [&](int32_t object) {
        return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, object));
    };
    if (exists(bullet_frame::object::kEnemy))
        HurtEvery(
            self, other, bullet_frame::object::kEnemy, EnemyTouches,
            [&](CInstance* e, CInstance* shot, double id) {
                mark(e, shot, Kind::Enemy);
                Value r;
                combat::HitEnemy(e, shot, r,
                                 {.enemy = id, .damage = Get(shot, var::bullet_hitpoints),
                                  .knock = Get(shot, var::player_hit_knockoff),
                                  .fade = Get(shot, var::player_hit_knockoff_fade), .direction = knock(e, shot),
                                  .alarm_on = 1, .attacker = Get(shot, var::bullet_id)});
            },
            hurt);
    if (exists(bullet_frame::object::kEnemyStatic))
        HurtEvery(
            self, other, bullet_frame::object::kEnemyStatic, EnemyTouches,
            [&](CInstance* e, CInstance* shot, double id) {
                mark(e, shot, Kind::Static);
                Value r;
                combat::HitStaticEnemy(e, shot, r,
                                       {.enemy = id, .damage = Get(shot, var::bullet_hitpoints), .splat = 1,
                                        .direction = knock(e, shot), .alarm_on = 1,
                                        .attacker = Get(shot, var::bullet_id)});
            },
            hurt);
    if (exists(player_bullet::object::kBoss))
        HurtEvery(
            self, other, player_bullet::object::kBoss,
            [](CInstance* b, CInstance* shot) {
                return Overlaps(b, shot) && script::Gt(Get(b, var::boss_lives), 0) &&
                       script::Eq(Get(b, var::can_take_damage), 1);
            },
            [&](CInstance* b, CInstance* shot, double id) {
                mark(b, shot, Kind::Boss);
                Value r;
                combat::HitBoss(
                    b, shot, r,
                    {.boss = id, .damage = Get(shot, var::bullet_hitpoints), .attacker = Get(shot, var::bullet_id)});
            },
            hurt);
}

// The same with no mark.
template <typename Knock, typename Hurt>
inline void HurtEveryTarget(CInstance* self, CInstance* other, script::Frame& frame, Knock&& knock, Hurt&& hurt) {
    HurtEveryTargetMarked(self, other, frame, knock, [](CInstance*, CInstance*, bullet_frame::Kind) {}, hurt);
}

}  // namespace pierce_scan
