// What the red forest boss's pieces share: the boss they read, a hit on a
// player in the boss's name for whatever touches the player's box below its
// top 8 px, and the spinning, bouncing shards.
#pragma once

#include <cstdint>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/GameText.h"
#include "game/common/ProjectileOwner.h"

namespace redforest_pieces {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kCrystal = game::object::o_redforest_boss_crystal;
constexpr int32_t kCrystalShadow = game::object::o_redforest_boss_crystal_shadow;
constexpr int32_t kProjectileShadow = game::object::o_redforest_boss_projectile_shadow;
constexpr int32_t kStuck = game::object::o_redforest_boss_projectile_stuck;
constexpr int32_t kStuckShadow = game::object::o_redforest_boss_projectile_stuck_shadow;
constexpr int32_t kSpark = game::object::o_redforest_boss_projectile_spark;
constexpr int32_t kProjectilePart = game::object::o_redforest_boss_projectile_part;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kBoxCut = 8;  // the top of a player's box that nothing hurts

// The first boss, or null when none is left.
inline CInstance* Boss(CInstance* self, CInstance* other) {
    if (!effect_common::Exists(self, other, effect_common::kBoss)) return nullptr;
    const double id = script::BuiltinReal(self, other, builtin::instance_find, effect_common::kBoss, 0);
    return effect_common::Live(self, other, id) ? InstanceHash::Find(int32_t(id)) : nullptr;
}

// Every player still alive and not invincible whose box, cut at the top,
// meets `thing` is hit for `damage` with a push of 2 fading by 0.1, the way
// `towards(player)` gives, in the boss's name. With no boss left the hit names
// nobody. The boss is looked up only once someone is hit: sparks test every
// step.
template <typename Towards>
void HitPlayersUnder(CInstance*& self, CInstance*& other, CInstance* thing, double damage, Towards&& towards) {
    using namespace script;
    Value name, sprite;
    double attacker = effect_common::kNoOne;
    bool named = false;
    const double thingId = double(thing->id);
    With(self, other, effect_common::kPlayer, [&] {
        const double met =
            BuiltinReal(self, other, builtin::collision_rectangle, Get(self, var::bbox_left),
                        Get(self, var::bbox_top) + kBoxCut, Get(self, var::bbox_right), Get(self, var::bbox_bottom),
                        thingId, 0.0, 1.0);
        if (Eq(met, effect_common::kNoOne)) return;
        if (!Gt(Get(self, var::player_lives), 0) || !Eq(Get(self, var::invincible), 0)) return;
        if (!named) {
            named = true;
            // Without a boss: a blank name and no picture, which the results screen can show.
            if (CInstance* boss = Boss(self, other)) attacker = double(boss->id);
            projectile_owner::Look(self, other, attacker, name, sprite);
        }
        Value r;
        combat::HitPlayer(self, other, r,
                          {.target = Get(self, var::id), .damage = damage, .knock = 2, .fade = 0.1,
                           .direction = towards(self), .cause = attacker, .killed_by_name = name,
                           .killed_by_sprite = sprite, .attacker = GetGlobal(var::boss_id)});
    });
}

// A shard's step: held by the pause, else it bounces on and turns.
inline void ShardStep(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return;
    effect_common::HopAndSpin(self, other, frame, 3, d);
}

// `count` puffs of smoke at (x, y) over everything, each as fast as drawn
// between `slow` and `fast`.
inline void Smoke(CInstance* self, CInstance* other, double count, double x, double y, double slow, double fast) {
    for (int32_t k = 0; k < int32_t(count); ++k) {
        const int32_t puff = effect_common::Create(self, other, x, y, -999, kSmoke);
        if (effect_common::Live(self, other, puff))
            script::SetOf(puff, var::smoke_spd, effect_common::RandomRange(self, other, slow, fast));
    }
}

// `count` projectile parts thrown from (x, y).
inline void Parts(CInstance* self, CInstance* other, double count, double x, double y) {
    for (int32_t k = 0; k < int32_t(count); ++k) effect_common::Create(self, other, x, y, 0, kProjectilePart);
}

// The sprite named by the stem and a number written without decimals (-1
// when the game data has none of that name).
inline double NumberedSprite(CInstance* self, CInstance* other, const char* stem, double n) {
    using namespace script;
    Value name(stem);
    Value digits;
    NumberText(self, other, n, digits);
    Join(name, *digits);
    return BuiltinReal(self, other, builtin::asset_get_index, name);
}

}  // namespace redforest_pieces
