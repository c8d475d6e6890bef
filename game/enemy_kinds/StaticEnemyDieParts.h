// The pop-up enemy's die state in sections: the state (StaticEnemyDieState.cpp)
// runs the first step of death and the look of the remains; the type's death
// effects with the burster's hatching, the loot with its artefact odds, and
// the killer's credit live in the files named beside them.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"

namespace static_enemy_die {

inline constexpr int32_t kPlayerObject = game::object::o_Player;
inline constexpr int32_t kMainController = game::object::o_MainController;
inline constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
inline constexpr double kNoOne = -4;

// What differs by type in the loot and the records; the type as a row, or
// -1 for a value outside 0..4 (which has no row and so no loot and no log).
struct TypeRecord {
    double coins, keys, hearts, items, artefacts, abilities;
    int32_t logColumn;
};
inline constexpr TypeRecord kTypeRecords[5] = {
    {8.4, 0.55, 3, 0, 4, 0, 2}, {7, 0.9, 4, 0, 7, 0, 9},  {7, 0.9, 4, 0, 7, 0, 14},
    {7, 0.9, 4, 0, 7, 0, 19},   {7, 0.9, 4, 0, 7, 0, 23},
};
inline int32_t TypeRow(double type) {
    for (int32_t t = 0; t < 5; ++t)
        if (script::Eq(type, t)) return t;
    return -1;
}

// An id names a live instance (not noone, not gone).
inline bool Exists(CInstance* self, CInstance* other, double id) {
    using namespace script;
    return Ne(id, kNoOne) && Truth(BuiltinReal(self, other, game::builtin::instance_exists, id));
}

// StaticEnemyDeathEffects.cpp: the first action, debris, smoke and shake of
// the type; the burster hatches its walkers here.
void DeathEffects(CInstance* self, CInstance* other, double type);
// StaticEnemyDeathLoot.cpp: the artefact odds (worked out even when nothing
// drops) and the loot thrown back along the last blow.
void DeathLoot(CInstance* self, CInstance* other, int32_t row);
// StaticEnemyKillCredit.cpp: a player's kill: daily score, surprise bullets
// and the collection log's kill count.
void KillCredit(CInstance* self, CInstance* other, int32_t row);

}  // namespace static_enemy_die
