// The level's doors placed on its floor's edge, and the notch fill.
#include <cstdio>

#include "game/LayoutsCalls.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/Doors.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kDoorShadow = game::object::o_door_shadow;
constexpr double kDoorDepth = 0;
// A greater depth is drawn earlier, so the shadow at 9 lies under the door at 0.
constexpr double kShadowDepth = 9;


// The grids and codes the door step reads, taken once.
struct DoorGrids {
    CInstance* self;
    CInstance* other;
    // These are grid handles, not copies of the cells, so a write through Region or Set shows in
    // the next Cell call. Each door's search therefore sees what the doors before it changed.
    double grid, freeGrid, doorGrid;
    double empty, floor, door;
    double width, height;

    // The door grid comes from the caller, not from a variable of the generator. FillNotches,
    // which does not touch it, passes -1.
    DoorGrids(CInstance* s, CInstance* o, double doors) : self(s), other(o), doorGrid(doors) {
        using script::Get;
        grid = Get(s, var::grid);
        freeGrid = Get(s, var::free_grid);
        empty = Get(s, var::t_empty);
        floor = Get(s, var::t_floor);
        door = Get(s, var::t_door);
        width = Get(s, var::grid_width);
        height = Get(s, var::grid_height);
    }
    double Cell(double x, double y) const {
        return script::BuiltinReal(self, other, builtin::ds_grid_get, grid, x, y);
    }
    bool Empty(double x, double y) const { return script::Eq(Cell(x, y), empty); }
    bool Floor(double x, double y) const { return script::Eq(Cell(x, y), floor); }
    // Both corners are included: x, y + 1 to x + 1, y + 2 writes four cells.
    void Region(double target, double x1, double y1, double x2, double y2, double value) const {
        script::Value r;
        script::Builtin(self, other, r, builtin::ds_grid_set_region, target, x1, y1, x2, y2, value);
    }
    void Set(double target, double x, double y, double value) const {
        script::Value r;
        script::Builtin(self, other, r, builtin::ds_grid_set, target, x, y, value);
    }
};

// The topmost row (0 to grid_height - 4) where columns x and x + 1 have two
// empty cells over two rows of floor; -1 when there is none.
int32_t GapRow(const DoorGrids& g, double x) {
    // The test reads down to y + 2, and the bound keeps that inside the grid: with a height of 30,
    // y ends at 26 and the lowest row read is 28.
    for (int32_t y = 0; script::Lt(y, g.height - 3); ++y)
        if (g.Empty(x, y) && g.Empty(x + 1, y) && g.Floor(x, y + 1) && g.Floor(x + 1, y + 1) && g.Floor(x, y + 2) &&
            g.Floor(x + 1, y + 2))
            return y;
    return -1;
}

// Whether any candidate column whose right neighbour is a candidate too has
// a gap: without one, drawing columns would never end.
bool AnyGap(const DoorGrids& g, double columns) {
    const double n = script::BuiltinReal(g.self, g.other, builtin::ds_list_size, columns);
    for (int32_t k = 0; script::Lt(k, n); ++k) {
        const double x = script::BuiltinReal(g.self, g.other, builtin::ds_list_find_value, columns, k);
        // ds_list_find_index gives -1 for a value not in the list. This must stay the same pair
        // test as the draw in PlaceAreaDoors, or that loop could run without end.
        if (script::Ne(script::BuiltinReal(g.self, g.other, builtin::ds_list_find_index, columns, x + 1), -1) &&
            GapRow(g, x) >= 0)
            return true;
    }
    return false;
}

// d_type first, which the door and its shadow read in their Create; the door's id.
double MakeDoor(CInstance* self, CInstance* other, double cellX, double cellY, double kind, bool shadow) {
    using namespace script;
    Set(self, var::d_type, kind);
    // Cells are 16 pixels apart with an offset of 32, so cell 14, 3 becomes 256, 80.
    const double px = 16 * cellX + 32, py = 16 * cellY + 32;
    const double id = BuiltinReal(self, other, builtin::instance_create_depth, px, py, kDoorDepth, kDoor);
    if (shadow) {
        Value r;
        Builtin(self, other, r, builtin::instance_create_depth, px, py, kShadowDepth, kDoorShadow);
    }
    return id;
}

// Boss levels use fixed cells instead of a gap search. A world_number outside 0 to 5 gets no door.
void PlaceBossDoors(CInstance* self, CInstance* other) {
    using namespace script;
    const double area = GetGlobal(var::world_number);
    const double world = Get(self, var::d_type_world);
    if (Eq(area, 0) || Eq(area, 2) || Eq(area, 3) || Eq(area, 4)) {
        MakeDoor(self, other, 14, 3, world, true);
    } else if (Eq(area, 1)) {
        MakeDoor(self, other, 10, 3, world, true);
        MakeDoor(self, other, 18, 3, Get(self, var::d_type_world2), true);
    } else if (Eq(area, 5)) {
        // Area 5's door exists but starts invisible, so it also goes without the shadow that would
        // show its place.
        const double id = MakeDoor(self, other, 14, 3, world, false);
        SetOf(static_cast<int32_t>(id), var::visible, 0);
    }
}

// The next-level door before the area's last level, else a boss door, counted.
double NextOrBossKind(CInstance* self) {
    using namespace script;
    // The answer has a side effect: returning the boss kind raises boss_doors, so call this once
    // per door made.
    if (Lt(GetGlobal(var::level_number), LevelsOfArea())) return Get(self, var::d_type_next);
    SetGlobal(var::boss_doors, GetGlobal(var::boss_doors) + 1);
    return Get(self, var::d_type_boss);
}

void PlaceLayoutDoor(CInstance* self, CInstance* other) {
    using namespace script;
    const double map = Get(self, var::map_number);
    // SwitchMaps gives the door's column on pass 1 and its row on pass 2, both in cells, which
    // MakeDoor turns into pixels.
    const double x = layouts::SwitchMaps(self, other, {.layout = map, .pass = 1});
    const double y = layouts::SwitchMaps(self, other, {.layout = map, .pass = 2});
    // With tutorial_level at 1, NextOrBossKind is not called and boss_doors stays as it was.
    const double kind = Eq(GetGlobal(var::tutorial_level), 1) ? Get(self, var::d_type_workshop) : NextOrBossKind(self);
    MakeDoor(self, other, x, y, kind, true);
}

// The variable keeps the old handle after this, so nothing may use the list through it until a new
// one is stored.
void DestroyList(CInstance* self, CInstance* other, const VariableRefEntry& list) {
    script::Value r;
    script::Builtin(self, other, r, builtin::ds_list_destroy, script::Get(self, list));
}

}  // namespace

void PlaceAreaDoors(CInstance* self, CInstance* other, GenLocals& locals, int32_t doorCount) {
    using namespace script;
    const DoorGrids g(self, other, locals.doorGrid);
    const double columns = Get(self, var::door_x_list);
    const double kinds = Get(self, var::door_types);
    Value r;
    for (int32_t i = 0; i < doorCount; ++i) {
        // Asked again for each door, because every door placed takes two columns away and may
        // change the grid.
        if (!AnyGap(g, columns)) {
            char text[128];
            std::snprintf(text, sizeof text,
                          "LevelGenerator: no gap left in the floor's top edge for door %d (kind %.0f)", i,
                          script::BuiltinReal(self, other, builtin::ds_list_find_value, kinds, i) + 0.0);
            Builtin(self, other, r, builtin::show_debug_message, text);
            continue;
        }
        for (;;) {
            const double n = script::BuiltinReal(self, other, builtin::ds_list_size, columns);
            double x;
            do {
                // The upper bound of irand can be drawn itself, hence n - 1 for the last index. A
                // door at column 10 removes 10 and 11, so column 9 stays listed but is drawn
                // again, having lost its right neighbour.
                x = script::BuiltinReal(self, other, builtin::ds_list_find_value, columns,
                                        run::irand(self, other, {.n = n - 1}));
            } while (Eq(script::BuiltinReal(self, other, builtin::ds_list_find_index, columns, x + 1), -1));
            const int32_t y = GapRow(g, x);
            // A pair without a gap stays in the list and is simply drawn past; AnyGap has already
            // shown that another pair fits.
            if (y < 0) continue;
            // In the middle band the top three rows are kept clear, and a gap
            // in row 0 has no wall above it: the door moves one row down.
            const bool middle = Gt(x, 7) && Lt(x, 20);
            // At x 10 a gap in row 2 puts the door in row 3, while at x 4 the same gap keeps it in
            // row 2.
            const bool oneRowDown = y == 0 || (middle && y <= 2);
            double row = y;
            if (oneRowDown) {
                // The region has to come before the door code, since it covers that cell too: for
                // x 10, y 2 it clears rows 3 and 4 of columns 10 and 11, then the code goes to 10,
                // 3.
                g.Region(g.freeGrid, x, y + 1, x + 1, y + 2, g.empty);
                g.Set(g.freeGrid, x, y + 1, g.door);
                g.Region(g.grid, x, y + 1, x + 1, y + 1, g.empty);
                g.Region(g.grid, x, y + 2, x + 1, y + 2, g.floor);
                // As in the other branch, the door grid marks the two cells right below the door's
                // row.
                g.Region(g.doorGrid, x, y + 2, x + 1, y + 2, 1);
                row = y + 1;
            } else {
                // Without the shift the floor itself is not cut, so grid stays unchanged.
                g.Region(g.freeGrid, x, y + 1, x + 1, y + 1, g.empty);
                g.Set(g.freeGrid, x, y, g.door);
                g.Region(g.doorGrid, x, y + 1, x + 1, y + 1, 1);
            }
            MakeDoor(self, other, x, row, script::BuiltinReal(self, other, builtin::ds_list_find_value, kinds, i),
                     true);
            // Each column is looked up by value just before its delete, because a delete moves the
            // later entries down.
            Builtin(self, other, r, builtin::ds_list_delete, columns,
                    script::BuiltinReal(self, other, builtin::ds_list_find_index, columns, x + 1));
            Builtin(self, other, r, builtin::ds_list_delete, columns,
                    script::BuiltinReal(self, other, builtin::ds_list_find_index, columns, x));
            break;
        }
    }
}

// The order from top to bottom matters. For a spike in column 5, rows 4 to 6, y 3 clears row 4,
// which lets y 4 clear row 5 and y 5 clear row 6; going upwards would take only the top cell.
void FillNotches(CInstance* self, CInstance* other) {
    const DoorGrids g(self, other, -1);
    // The bounds leave room for the reads at y + 1 and x + 2.
    for (int32_t y = 0; script::Lt(y, g.height - 1); ++y) {
        for (int32_t x = 0; script::Lt(x, g.width - 2); ++x) {
            if (g.Empty(x, y) && g.Empty(x + 1, y) && g.Empty(x + 2, y) && g.Empty(x, y + 1) &&
                g.Floor(x + 1, y + 1) && g.Empty(x + 2, y + 1)) {
                g.Set(g.grid, x + 1, y + 1, g.empty);
                // MakeEnemyGrids turns a 1 in free_grid into a spawn mark, so the cleared cell
                // must not keep one.
                g.Set(g.freeGrid, x + 1, y + 1, g.empty);
            }
        }
    }
}

// MakeDoorLists must have run first, as both lists are freed here on every path, even when t_on is
// set and no door is placed.
void PlaceDoors(CInstance* self, CInstance* other, GenLocals& locals) {
    using namespace script;
    const bool tournament = Ne(GetGlobal(var::t_on), 0);
    if (!tournament) {
        const double location = GetGlobal(var::level_location);
        if (Eq(location, kAreaLevel))
            PlaceAreaDoors(self, other, locals, ChooseDoorTypes(self, other));
        else if (Eq(location, kBossLevel))
            PlaceBossDoors(self, other);
        else if (Eq(location, kShop))
            MakeDoor(self, other, 18, 4, NextOrBossKind(self), true);
        else if (Eq(location, kSingleLayout))
            PlaceLayoutDoor(self, other);
    }
    DestroyList(self, other, var::door_x_list);
    DestroyList(self, other, var::door_types);
    // The fill follows the doors because a door moved down a row changes the floor's edge.
    if (!tournament) FillNotches(self, other);
}

}  // namespace generator
