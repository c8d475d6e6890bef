// The level's grids and its floor: a random walk of floor blocks for an
// area level, the layout for boss and single-layout levels, the shop's
// rectangle; then the free grid, the arena bounds and the door grid.
#include "game/LayoutsCalls.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

namespace {
namespace var = game::var;
namespace builtin = game::builtin;

// Repeated walk steps stop repeating after this many, so the walk ends.
constexpr double kRevisitLimit = 10000;

// A grid of the level's size with every cell at `fill`.
double FilledGrid(CInstance* self, CInstance* other, double fill) {
    using namespace script;
    Value r;
    const double width = Get(self, var::grid_width), height = Get(self, var::grid_height);
    const double grid = BuiltinReal(self, other, builtin::ds_grid_create, width, height);
    Builtin(self, other, r, builtin::ds_grid_clear, grid, fill);
    return grid;
}

// The middle of the top edge, kept clear for what the level puts there.
bool InReservedZone(double x, double y) { return script::Ge(x, 8) && script::Le(x, 19) && script::Le(y, 2); }

// An area level's floor: 3-by-3 blocks stamped along a random walk that
// starts on a single floor cell.
void Walk(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    const double grid = Get(self, var::grid);
    const double width = Get(self, var::grid_width), height = Get(self, var::grid_height);
    const double floor = Get(self, var::t_floor);
    double x = run::irand_range(self, other, {.low = 10, .high = width - 10});
    Set(self, var::current_tile_x, x);
    double y = run::irand_range(self, other, {.low = 5, .high = height - 5});
    Set(self, var::current_tile_y, y);
    Builtin(self, other, r, builtin::ds_grid_set, grid, x, y, floor);
    Set(self, var::player_start_x, x);
    Set(self, var::player_start_y, y);
    const double levelSize = Get(self, var::level_size);
    double revisits = 0;
    for (double step = 0; Lt(step, levelSize); step += 1) {
        const double dir = run::irand(self, other, {.n = 3});
        Set(self, var::gen_dir, dir);
        double nx = x, ny = y;
        bool edge = false;
        if (Eq(dir, 0)) {
            nx = x + 1;
            edge = Eq(nx, width - 3);
        } else if (Eq(dir, 1)) {
            ny = y - 1;
            edge = Eq(ny, 0);
        } else if (Eq(dir, 2)) {
            nx = x - 1;
            edge = Eq(nx, 0);
        } else if (Eq(dir, 3)) {
            ny = y + 1;
            edge = Eq(ny, height - 4);
        }
        // An undone move leaves the walker on floor, so the step repeats.
        if (!edge && !InReservedZone(nx, ny)) {
            x = nx;
            y = ny;
            Set(self, var::current_tile_x, x);
            Set(self, var::current_tile_y, y);
        }
        if (Eq(BuiltinReal(self, other, builtin::ds_grid_get, grid, x, y), floor) && Lt(revisits, kRevisitLimit)) {
            step -= 1;
            revisits += 1;
        } else {
            Builtin(self, other, r, builtin::ds_grid_set_region, grid, x, y, x + 2, y + 2, floor);
        }
    }
}

// How far a scan line moves from `from` by `by` until the line holds a
// non-zero cell; it stops once it has passed the far edge, at `past`.
template <typename Sum>
double ScanTo(double from, double by, double past, Sum sum) {
    double at = from;
    do {
        at += by;
    } while (!script::Gt(sum(at), 0) && !script::Eq(at, past));
    return at;
}
}  // namespace

void MakeGrids(CInstance* self, CInstance* other, GenLocals&) {
    using namespace script;
    Set(self, var::grid, FilledGrid(self, other, Get(self, var::t_empty)));
    Set(self, var::free_grid, FilledGrid(self, other, Get(self, var::t_empty)));
}

void LayOutLevel(CInstance* self, CInstance* other, GenLocals&) {
    using namespace script;
    Value r;
    const double location = GetGlobal(var::level_location);
    if (Eq(location, kAreaLevel)) {
        Walk(self, other);
    } else if (Eq(location, kBossLevel) || Eq(location, kSingleLayout)) {
        layouts::SwitchMaps(self, other, r, {.layout = Get(self, var::map_number), .pass = 0});
    } else if (Eq(location, kShop)) {
        Builtin(self, other, r, builtin::ds_grid_set_region, Get(self, var::grid), 8, 5, 21, 12, Get(self, var::t_floor));
    }
}

void CopyFreeGridAndArena(CInstance* self, CInstance* other, GenLocals&) {
    using namespace script;
    Value r;
    const double grid = Get(self, var::grid), freeGrid = Get(self, var::free_grid);
    Builtin(self, other, r, builtin::ds_grid_copy, freeGrid, grid);
    if (!Eq(GetGlobal(var::t_on), 1)) return;
    const double width = Get(self, var::grid_width), height = Get(self, var::grid_height);
    auto column = [&](double x) { return BuiltinReal(self, other, builtin::ds_grid_get_sum, freeGrid, x, 0, x, height); };
    auto row = [&](double y) { return BuiltinReal(self, other, builtin::ds_grid_get_sum, freeGrid, 0, y, width, y); };
    // Each scan moves before it tests, so column 0 and row 0 are never looked at.
    Set(self, var::t_left, ScanTo(0, 1, width, column));
    Set(self, var::t_right, ScanTo(width, -1, -1, column));
    Set(self, var::t_top, ScanTo(0, 1, height, row));
    Set(self, var::t_bottom, ScanTo(height, -1, -1, row));
    if (!Eq(GetGlobal(var::tournament), 3)) return;
    const double cx =
        BuiltinReal(self, other, builtin::round, (Get(self, var::t_left) + Get(self, var::t_right)) / 2);
    const double cy =
        BuiltinReal(self, other, builtin::round, (Get(self, var::t_top) + Get(self, var::t_bottom)) / 2);
    Set(self, var::map_center_x, cx);
    Set(self, var::map_center_y, cy);
    Builtin(self, other, r, builtin::ds_grid_set_region, grid, cx - 1, cy - 1, cx + 1, cy + 1, Get(self, var::t_floor));
    Builtin(self, other, r, builtin::ds_grid_set_region, freeGrid, cx - 1, cy - 1, cx + 1, cy + 1, 0);
}

void MakeDoorGrid(CInstance* self, CInstance* other, GenLocals& locals) {
    locals.doorGrid = FilledGrid(self, other, 0);
}

}  // namespace generator
