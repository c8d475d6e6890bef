// What the pickup's creation, step and alarms share: the objects it meets
// and the one look at the level generator's grid under a point.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/code/IntegerHelpers.h"
#include "engine/object/Instance.h"
#include "game/common/GameScript.h"

namespace items_pickup {

constexpr int32_t kItem = 785;            // o_item
constexpr int32_t kItemShadow = 786;      // o_item_shadow
constexpr int32_t kLevelObject = 403;     // o_LevelObject
constexpr int32_t kLevelGenerator = 862;  // o_LevelGenerator
constexpr int32_t kDoor = 397;            // o_door
constexpr int32_t kEagleTile = 355;       // o_shop_eagle_tile
constexpr int32_t kPlayer = 432;          // o_Player
constexpr int32_t kSmoke = 830;           // o_smoke
constexpr int32_t kAbilitySpark = 375;    // o_ability_spark
constexpr int32_t kArtefactFumes = 384;   // o_artefact_fumes
constexpr double kNoone = -4;

// Radius the pickup meets level objects with.
constexpr double kReach = 5;
// The grid's cells are 16 pixels and begin at (32, 32).
constexpr double kCell = 16, kGridOrigin = 32;

inline bool Exists(CInstance* self, double what) {
    return script::Truth(script::BuiltinReal(self, self, game::builtin::instance_exists, what));
}

// The pickup's shadow while it stands, else -1 (a shadow destroyed by
// someone else, or a pickup that never made one).
inline int32_t ShadowOf(CInstance* self) {
    const double shadow = script::Get(self, game::var::shadow);
    return shadow >= 100000 && Exists(self, shadow) ? Real_ToInt32(shadow) : -1;
}

// The level object the pickup's circle at (x, y) overlaps, or noone.
inline double LevelObjectAt(CInstance* self, CInstance* other, double x, double y) {
    return script::BuiltinReal(self, other, game::builtin::collision_circle, x, y, kReach, kLevelObject, 0, 1);
}

// The grid cell of a coordinate: the whole part, then divided by 16 toward 0.
inline double CellOf(double v) { return double(Real_ToInt32(v - kGridOrigin) / int32_t(kCell)); }

// The value of the generator's grid at that cell; with no generator there is
// no grid, which reads as outside it (-1, blocked).
inline double GridCell(CInstance* self, CInstance* other, double cx, double cy) {
    using namespace script;
    const double first = BuiltinReal(self, other, game::builtin::instance_find, kLevelGenerator, 0);
    CInstance* generator = first >= 100000 ? InstanceHash::Find(Real_ToInt32(first)) : nullptr;
    Value grid, cell;
    // A generator that has not made its grid yet has none either.
    if (!generator || !Read(generator, game::var::enemy_grid.slot, *grid) || !IsNumber(*grid)) return -1;
    Builtin(self, other, cell, game::builtin::mp_grid_get_cell, grid, cx, cy);
    return IsNumber(*cell) ? cell.Real() : -1;
}

}  // namespace items_pickup
