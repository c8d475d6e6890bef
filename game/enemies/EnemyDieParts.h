// The die state in sections: the state (EnemyDieState.cpp) runs the first
// step of death, the loot step, the corpse look and the corpse's removal;
// the kind's death effects, the killer's rewards, the loot and the heroes'
// kill effects live in the files named beside them.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"

namespace enemies_die {

inline constexpr int32_t kPlayerObject = game::object::o_Player;
inline constexpr int32_t kMainController = game::object::o_MainController;
inline constexpr int32_t kLevelGeneratorObject = game::object::o_LevelGenerator;
inline constexpr int32_t kEnemyObject = game::object::o_Enemy;
inline constexpr int32_t kSmoke = game::object::o_smoke;
inline constexpr double kNoOne = -4;

// An id names a live o_Player: the rewards and the carried pickup's drop go
// only to a player's kill (an attacker that has gone meanwhile counts as none).
inline bool IsLivePlayer(CInstance* self, CInstance* other, double id) {
    using namespace script;
    if (Lt(id, 0) || !Truth(BuiltinReal(self, other, game::builtin::instance_exists, id))) return false;
    return Eq(GetOf(int32_t(id), game::var::object_index), kPlayerObject);
}

// A smoke puff at the enemy drifting off at a speed drawn from lo..hi.
inline void SmokePuff(CInstance* self, CInstance* other, double x, double y, double lo, double hi) {
    using namespace script;
    namespace builtin = game::builtin;
    const double s = BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, kSmoke);
    SetOf(int32_t(s), game::var::smoke_spd, BuiltinReal(self, other, builtin::random_range, lo, hi));
}

// EnemyDeathEffects.cpp: the kind's splashes, parts, special death
// animation and the clean-up of what its attack left running.
void DeathEffects(CInstance* self, CInstance* other);
// EnemyKillRewards.cpp: a player's kill: daily score, surprise bullets and
// the collection log's kill count.
void KillRewards(CInstance* self, CInstance* other);
// EnemyDeathLoot.cpp: what the body throws out, handed to the loot drop;
// the carried pickup goes.
void DeathLoot(CInstance* self, CInstance* other);
// EnemyCopyAndBomb.cpp: the penguin's copy and the seagull's bomb.
void CopyAndBomb(CInstance* self, CInstance* other);

}  // namespace enemies_die
