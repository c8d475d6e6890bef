// What the damage rules for enemies and static enemies share: who caused the
// hit, the shadow artefact's heal, the hit splats and the dead bug's toll on
// the other players when an enemy is down.
#pragma once

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace combat_hit {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kHitSplat = game::object::o_enemies_hit_splat;
constexpr int32_t kHpHeart = game::object::o_enemy_hp_heart;
constexpr double kLossSprite = game::sprite::s_dead_bug_picture;  // what the picked-items overlay shows for the toll
constexpr double kDieState = game::row::EnemyDieState, kHitState = game::row::EnemyHitState,
                 kAttackState = game::row::EnemyAttackState;
constexpr double kStaticHitState = game::row::EnemyStaticHitState, kStaticDieState = game::row::EnemyStaticDieState;

// The instance that caused the hit, or -1. A causer that is gone by now (a
// shot that outlived its thrower) counts as none, so nothing reads a
// vanished instance.
inline double Causer(CInstance* self, CInstance* other, double id) {
    using namespace script;
    if (Lt(id, 0)) return id;
    return Truth(BuiltinReal(self, other, builtin::instance_exists, id)) ? id : -1;
}

// The causer when it is a player, else null.
inline CInstance* PlayerCauser(double causer) {
    if (causer < 0) return nullptr;
    CInstance* p = InstanceHash::Find(int32_t(causer));
    return p && script::Eq(script::Get(p, var::object_index), kPlayer) ? p : nullptr;
}

inline bool CauserHasSkin(CInstance* player, double skin) {
    return player && script::Eq(script::Get(player, var::skin), skin);
}

// The life a hit takes: all that is left for the chicken on a marked enemy,
// else the damage, no more than the life left.
inline double Taken(CInstance* target, CInstance* player, double lives, double damage) {
    using namespace script;
    if (Eq(Get(target, var::critical), 1) && CauserHasSkin(player, 3)) return lives;
    return Lt(lives - damage, 0) ? lives : damage;
}

// The shadow artefact's roll: one hit in five from its holder heals the
// enemy, shown by a rising heart (returned, or -1 when the hit hurts).
inline double ShadowHeal(CInstance* self, CInstance* other, CInstance* player) {
    using namespace script;
    if (!player || !Eq(GetGlobal(var::artefact_shadow, int32_t(Get(player, var::player_number))), 1)) return -1;
    if (!Lt(BuiltinReal(self, other, builtin::irandom, 99), 20)) return -1;
    const double x = Get(self, var::x);
    const double y = Get(self, var::y) - Get(self, var::mumble_dist) - 8;
    return BuiltinReal(self, other, builtin::instance_create_depth, x, y, -1000, kHpHeart);
}

// Two to four splats flying away from the source of the hit at a random
// 2..4, plus the knock-back's speed when `withKnockoff`.
inline void Splats(CInstance* self, CInstance* other, bool withKnockoff) {
    using namespace script;
    const double n = BuiltinReal(self, other, builtin::irandom_range, 2, 4);
    for (int32_t i = 0; i < int32_t(n); ++i) {
        const double x = Get(self, var::x) + BuiltinReal(self, other, builtin::irandom_range, -2, 2);
        const double y = Get(self, var::y) + BuiltinReal(self, other, builtin::irandom_range, -2, 2);
        const double s = BuiltinReal(self, other, builtin::instance_create_depth, x, y, Get(self, var::depth), kHitSplat);
        CInstance* splat = s >= 0 ? InstanceHash::Find(int32_t(s)) : nullptr;
        const double dir = Get(self, var::knockoff_dir) + 180 + BuiltinReal(self, other, builtin::irandom_range, -10, 10);
        const double spd = (withKnockoff ? Get(self, var::knockoff) : 0) +
                           BuiltinReal(self, other, builtin::random_range, 2, 4);
        if (!splat) continue;
        Set(splat, var::dir, dir);
        Set(splat, var::spd, spd);
    }
}

// The credit of a kill (self is the target).
inline void CreditKill(CInstance* self, CInstance* other, double causer) {
    using namespace script;
    if (Eq(causer, -1)) return;
    Value r;
    combat::AddToKillCounter(self, other, r, {.attacker = causer});
    Set(self, var::killed_by, causer);
}

// An enemy down costs every other living holder of the dead bug three coins
// per bug, or, short of them, all its coins and a key (all keys when it holds
// fewer than its bugs).
inline void DeadBugToll(CInstance* self, CInstance* other, double causer) {
    using namespace script;
    With(self, other, kPlayer, [&] {
        if (!Gt(Get(self, var::player_lives), 0)) return;
        const int32_t p = int32_t(Get(self, var::player_number));
        const double bugs = GetGlobal(var::artefact_dead_bug, p);
        if (!Gt(bugs, 0) || Eq(Get(self, var::id), causer)) return;
        const double cost = bugs * 3;
        bool lost = false;
        const double coins = GetGlobal(var::inv_coins, p);
        if (Ge(coins - cost, 0)) {
            SetGlobal(var::inv_coins, coins - cost, p);
            SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, p) - cost, p);
            lost = true;
        } else {
            if (Gt(coins, 0)) {
                SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, p) - coins, p);
                SetGlobal(var::inv_coins, 0, p);
                lost = true;
            }
            const double keys = GetGlobal(var::inv_keys, p);
            if (Gt(keys, 0)) lost = true;
            SetGlobal(var::inv_keys, Lt(keys - bugs, 0) ? 0 : keys - 1, p);
        }
        if (!lost) return;
        Value r;
        effects::SendToItemsEffect(self, other, r,
                                   {.side = Get(self, var::story_id), .sprite = kLossSprite, .number = 0,
                                    .duration = 4 * QfSpeed(), .merge = 0});
    });
}

}  // namespace combat_hit
