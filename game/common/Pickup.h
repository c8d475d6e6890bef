// What the item pickup's and the coins', hearts' and keys' creation, step
// and alarms share: the objects they meet, the one look at the level
// generator's grid under a point, and the flight and rest of a pickup.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/LevelGenerator.h"

namespace items_pickup {

constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kItemShadow = game::object::o_item_shadow;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kEagleTile = game::object::o_shop_eagle_tile;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kAbilitySpark = game::object::o_ability_spark;
constexpr int32_t kArtefactFumes = game::object::o_artefact_fumes;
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
    Value grid, cell;
    // A generator that has not made its grid yet has none either.
    if (!level_generator::Number(self, other, game::var::enemy_grid, grid)) return -1;
    Builtin(self, other, cell, game::builtin::mp_grid_get_cell, grid, cx, cy);
    return IsNumber(*cell) ? cell.Real() : -1;
}

// Made overlapping a level object over a free cell, the pickup moves to that
// cell's middle; over a blocked cell it stays, and its rest sends it back.
inline void PlaceOnFreeCell(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, game::var::x), y = Get(self, game::var::y);
    if (Eq(LevelObjectAt(self, other, x, y), kNoone)) return;
    const double cx = CellOf(x), cy = CellOf(y);
    if (!Eq(GridCell(self, other, cx, cy), 0)) return;
    Set(self, game::var::x, kCell * cx + kGridOrigin + 8);
    Set(self, game::var::y, kCell * cy + kGridOrigin + 8);
}

// The motion's locals: the instance's place, speed and direction as read at
// the start of its step, kept as it moves.
struct Motion {
    CInstance* self;
    CInstance* other;
    double dtr;
    double x, y;
    double spd, dir;
};

// The motion as the pickup's step finds it.
inline Motion Here(CInstance* self, CInstance* other) {
    namespace var = game::var;
    using script::Get;
    return Motion{self, other, script::Dtr(), Get(self, var::x), Get(self, var::y), Get(self, var::spd),
                  Get(self, var::dir)};
}

constexpr double kPushOutSteps = 8;
constexpr double kBumpLoss = 0.5, kFriction = 0.1;
constexpr double kKickOffBelow = 1;

inline double Fn2(Motion& s, const BuiltinRefEntry& f, double a, double b) {
    return script::BuiltinReal(s.self, s.other, f, a, b);
}
inline double Fn4(Motion& s, const BuiltinRefEntry& f, double a, double b, double c, double d) {
    return script::BuiltinReal(s.self, s.other, f, a, b, c, d);
}

// Moves the pickup and reads its place back as the instance keeps it.
inline void MoveTo(Motion& s, double x, double y) {
    script::Set(s.self, game::var::x, x);
    script::Set(s.self, game::var::y, y);
    s.x = script::Get(s.self, game::var::x);
    s.y = script::Get(s.self, game::var::y);
}

// The direction from a level object's middle to the pickup.
inline double AwayFrom(Motion& s, double object) {
    const int32_t o = Real_ToInt32(object);
    return Fn4(s, game::builtin::point_direction, script::GetOf(o, game::var::x) + 8,
               script::GetOf(o, game::var::y) + 8, s.x, s.y);
}

// One step of flight: spd along dir, turned away from a level object it
// would meet there at a cost of speed; moved even when it still overlaps.
inline void Fly(Motion& s) {
    using namespace script;
    double u = Fn2(s, game::builtin::lengthdir_x, s.spd * s.dtr, s.dir);
    double v = Fn2(s, game::builtin::lengthdir_y, s.spd * s.dtr, s.dir);
    const double wall = LevelObjectAt(s.self, s.other, s.x + u, s.y + v);
    if (!Eq(wall, kNoone)) {
        Set(s.self, game::var::coll_obj, wall);
        s.spd -= kBumpLoss * s.dtr;
        s.dir = AwayFrom(s, wall);
        u = Fn2(s, game::builtin::lengthdir_x, s.spd * s.dtr, s.dir);
        v = Fn2(s, game::builtin::lengthdir_y, s.spd * s.dtr, s.dir);
    }
    MoveTo(s, s.x + u, s.y + v);
}

// The flight's end of step: friction (when it applies), speed and direction
// kept, and the pickup takeable once it is slower than 1.
inline void Slow(Motion& s, bool friction) {
    using namespace script;
    if (friction) s.spd -= kFriction * s.dtr;
    Set(s.self, game::var::spd, s.spd);
    Set(s.self, game::var::dir, s.dir);
    if (Lt(s.spd, kKickOffBelow) && Eq(Get(s.self, game::var::kick_off), 1)) Set(s.self, game::var::kick_off, 0);
}

// A resting step: for the first eight it works its way 1 pixel out of a
// level object it lies in (true); after them, on a blocked cell, it goes
// back where its creation left it (false).
inline bool Settle(Motion& s) {
    using namespace script;
    const double pushed = Get(s.self, game::var::b_count);
    if (Lt(pushed, kPushOutSteps)) {
        const double wall = LevelObjectAt(s.self, s.other, s.x, s.y);
        if (!Eq(wall, kNoone)) {
            Set(s.self, game::var::coll_obj, wall);
            s.dir = AwayFrom(s, wall);
            Set(s.self, game::var::dir, s.dir);
            MoveTo(s, s.x + Fn2(s, game::builtin::lengthdir_x, 1, s.dir),
                   s.y + Fn2(s, game::builtin::lengthdir_y, 1, s.dir));
        }
        Set(s.self, game::var::b_count, pushed + 1);
        return true;
    }
    if (!Eq(GridCell(s.self, s.other, CellOf(s.x), CellOf(s.y)), 0))
        MoveTo(s, Get(s.self, game::var::start_x), Get(s.self, game::var::start_y));
    return false;
}

// The pickup's shadow, when it still stands, at the pickup's place.
inline int32_t ShadowFollows(Motion& s) {
    const int32_t shadow = ShadowOf(s.self);
    if (shadow >= 0) {
        script::SetOf(shadow, game::var::x, s.x);
        script::SetOf(shadow, game::var::y, s.y);
    }
    return shadow;
}

}  // namespace items_pickup
