// The enemies' motion-planning grid and the cells entities may appear on.
#include <cstdint>

#include "game/LayoutsCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// Codes above this block a path: dirt, tracks, walls, solids, big objects, doors.
constexpr double kLastFreeCode = code::t_floor_sdw_special3;
constexpr double kLastDirt = code::t_floor_sdw_dirt3;
constexpr double kFreeMark = 1;
constexpr double kDirtMark = 2;
// The eight neighbours, in the order they are visited.
constexpr int32_t kAround[8][2] = {{0, 1}, {0, -1}, {-1, 0}, {-1, -1}, {-1, 1}, {1, 0}, {1, -1}, {1, 1}};

}  // namespace

void MakeEnemyGrids(CInstance* self, CInstance* other, GenLocals&) {
    using namespace script;
    const double width = Get(self, var::grid_width), height = Get(self, var::grid_height);
    const double enemyGrid = BuiltinReal(self, other, builtin::mp_grid_create, 32, 32, width, height, 16, 16);
    Set(self, var::enemy_grid, enemyGrid);

    // The shop's grid stays free everywhere and it has no placement marks.
    if (!Eq(GetGlobal(var::level_location), kShop)) {
        Value r;
        const double grid = Get(self, var::grid), freeGrid = Get(self, var::free_grid);
        const auto w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
        const auto at = [&](int32_t x, int32_t y) { return BuiltinReal(self, other, builtin::ds_grid_get, grid, x, y); };

        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (Gt(at(x, y), kLastFreeCode)) Builtin(self, other, r, builtin::mp_grid_add_cell, enemyGrid, x, y);

        const double place = BuiltinReal(self, other, builtin::ds_grid_create, width, height);
        Set(self, var::enemy_place_grid, place);
        Builtin(self, other, r, builtin::ds_grid_set_region, place, 0, 0, width, height, code::t_empty);

        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                if (Eq(BuiltinReal(self, other, builtin::ds_grid_get, freeGrid, x, y), 1))
                    Builtin(self, other, r, builtin::ds_grid_set, place, x, y, kFreeMark);
                const double c = at(x, y);
                if (Gt(c, kLastFreeCode) && Lt(c, kLastDirt + 1))
                    Builtin(self, other, r, builtin::ds_grid_set, place, x, y, kDirtMark);
            }
        }

        // Nothing spawns against a blocked cell, but dirt coded above the
        // first dirt keeps its mark wherever it lies.
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                if (!Gt(at(x, y), kLastFreeCode)) continue;
                for (const auto& d : kAround) {
                    const int32_t nx = x + d[0], ny = y + d[1];
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const double c = at(nx, ny);
                    if (Le(c, code::t_floor_dirt1) && Ne(c, code::t_empty))
                        Builtin(self, other, r, builtin::ds_grid_set, place, nx, ny, 0);
                }
            }
        }
    }

    const double location = GetGlobal(var::level_location);
    if (Eq(GetGlobal(var::t_on), 0) && (Eq(location, kSingleLayout) || Eq(location, kBossLevel))) {
        Value r;
        layouts::AdditionalEnemyGridChanges(self, other, r, {.map = Get(self, var::map_number)});
    }
}

}  // namespace generator
