// The living things of a freshly built level, section by section of the
// entity script: the players at the entry hatch (or spread over a
// tournament arena), the start area kept clear, the enemy count and the
// random enemies with their kinds. Each runs on the generator instance
// (self); what lives only while the script runs is kept in SpawnLocals.
#pragma once

#include <cstdint>

#include "game/GameCodeRefs.h"

class CInstance;

namespace generator::spawn {

// Objects, by their indices in the game data.
constexpr int32_t kSwampTrap = game::object::o_swamp_trap;
constexpr int32_t kSkullCentre = game::object::o_goldenskull_center;
constexpr int32_t kHatch = game::object::o_hatch;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;

constexpr double kPlayerDepth = -999;
constexpr double kHatchDepth = 9;
constexpr double kEnemyDepth = 0;

// What the random enemies get: none (the shop, no enemies wanted, no start),
// the layout's own, or the random placement.
enum class Enemies { kNone, kLayout, kRandom };

struct SpawnLocals {
    // The level's start cell, the hatch's position and the first two players.
    bool started = false;
    double startColumn = -1, startRow = -1;
    double hatchX = 0, hatchY = 0;
    double firstPlayer = -1, secondPlayer = -1;
    // The random enemies: how many are still to come, the extra enemy's flag
    // and count, and how many static ones stand already.
    double enemyCount = 0;
    double extraFlag = 0, extraCount = 0;
    double staticCount = 0;
};

// Destroys every o_swamp_trap (with the instance its spikes holds) whose
// point (x + offset, y + offset) lies less than `limit` pixels from (px, py).
void RemoveTrapsNear(CInstance* self, CInstance* other, double offset, double px, double py, double limit);

// The skull keeper's centre in the arena's middle cell.
void PlaceSkullCentre(CInstance* self, CInstance* other);
// The tournament's players, one per quarter of the arena's well-open cells.
void PlaceArenaPlayers(CInstance* self, CInstance* other);

// The start block, the hatch, the traps beside it and the players on it.
void PlaceAtHatch(CInstance* self, CInstance* other, SpawnLocals& s);

// The start area cleared, the extra enemy's flag and the enemy count: which
// enemies the level gets.
Enemies CountEnemies(CInstance* self, CInstance* other, SpawnLocals& s);

// The kind of the next walking enemy into the generator's enemy_type; the
// enemy count is that of the enemies after this one.
void ChooseWalkingKind(CInstance* self, CInstance* other, SpawnLocals& s);
// The kind of the next static enemy.
void ChooseStaticKind(CInstance* self, CInstance* other);

// The random enemies over the cells of enemy_place_grid that hold 1.
void PlaceRandomEnemies(CInstance* self, CInstance* other, SpawnLocals& s);

// Frees enemy_place_grid when the level has one (the shop has none).
void FreePlaceGrid(CInstance* self, CInstance* other);

}  // namespace generator::spawn
