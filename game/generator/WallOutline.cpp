// The wall around the floor, the pillars, the box spots and the solids.
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"
#include "game/generator/WallGrid.h"

namespace generator {

namespace {

namespace var = game::var;
using script::Eq;
using walls::Cells;

constexpr double kPillarRadius = 3;

bool IsEmpty(double c) { return Eq(c, code::t_empty); }
bool IsWall(double c) { return Eq(c, code::t_wall); }
bool IsFloor(double c) { return Eq(c, code::t_floor); }

// Every empty edge neighbour of a floor cell becomes wall; on area levels
// a floor cell in open floor may become a pillar.
void OutlineAndPillars(const Cells& grid, const Cells& freeGrid, bool pillars) {
    static constexpr int32_t kNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int32_t y = 0; y < grid.height; ++y) {
        for (int32_t x = 0; x < grid.width; ++x) {
            if (!IsFloor(grid.At(x, y))) continue;
            for (const auto& d : kNeighbours) {
                const int32_t nx = x + d[0], ny = y + d[1];
                if (IsEmpty(grid.At(nx, ny))) grid.Put(nx, ny, code::t_wall);
            }
            if (!pillars) continue;
            const double r = run::irand(grid.self, grid.other, {.n = 100});
            if (!script::Le(r, 7)) continue;
            // The disk holds no 0 of free_grid: no edge, door front or earlier pillar near.
            const double nearest = script::BuiltinReal(grid.self, grid.other, game::builtin::ds_grid_get_disk_min,
                                                       freeGrid.grid, x, y, kPillarRadius);
            if (!IsFloor(nearest)) continue;
            grid.Put(x, y, code::t_wall);
            freeGrid.Put(x, y, 0);
        }
    }
}

// An empty cell that touches floor only across a corner, between two
// walls, closes the wall line.
void CloseCorners(const Cells& grid) {
    for (int32_t y = 0; y < grid.height - 1; ++y) {
        for (int32_t x = 1; x < grid.width; ++x) {
            double tl = grid.At(x - 1, y), tr = grid.At(x, y);
            double bl = grid.At(x - 1, y + 1), br = grid.At(x, y + 1);
            if (IsEmpty(tl) && IsWall(tr) && IsWall(bl) && IsFloor(br)) {
                tl = code::t_wall;
                grid.Put(x - 1, y, tl);
            }
            if (IsEmpty(tr) && IsWall(tl) && IsWall(br) && IsFloor(bl)) {
                tr = code::t_wall;
                grid.Put(x, y, tr);
            }
            if (IsEmpty(bl) && IsWall(tl) && IsWall(br) && IsFloor(tr)) {
                bl = code::t_wall;
                grid.Put(x - 1, y + 1, bl);
            }
            if (IsEmpty(br) && IsWall(tr) && IsWall(bl) && IsFloor(tl)) grid.Put(x, y + 1, code::t_wall);
        }
    }
}

// Every cell whose three columns by two rows are free floor is a box spot,
// in row order; array_box_count is the last row's index.
void RecordBoxSpots(CInstance* self, const Cells& freeGrid) {
    using script::Element;
    int32_t count = 0;
    for (int32_t y = 0; y < freeGrid.height - 1; ++y) {
        for (int32_t x = 1; x < freeGrid.width - 1; ++x) {
            bool open = true;
            for (int32_t dy = 0; dy <= 1 && open; ++dy)
                for (int32_t dx = -1; dx <= 1 && open; ++dx) open = IsFloor(freeGrid.At(x + dx, y + dy));
            if (!open) continue;
            script::Set(self, var::array_box, x, Element(count, 0));
            script::Set(self, var::array_box, y, Element(count, 1));
            script::Set(self, var::array_box, 0, Element(count, 2));
            ++count;
        }
    }
    script::SetGlobal(var::array_box_count, count - 1);
}

// A free-standing wall (floor on its four sides) may become a solid, at
// most `special` of them; every inner wall draws, whether or not it can.
void MakeSolids(CInstance* self, const Cells& grid) {
    using script::Get;
    for (int32_t y = 1; y < grid.height - 1; ++y) {
        for (int32_t x = 1; x < grid.width - 1; ++x) {
            if (!IsWall(grid.At(x, y))) continue;
            const double r = run::irand(grid.self, grid.other, {.n = 100});
            if (!script::Le(r, 50) || !script::Gt(Get(self, var::special), 0)) continue;
            if (!IsFloor(grid.At(x + 1, y)) || !IsFloor(grid.At(x, y - 1)) || !IsFloor(grid.At(x - 1, y)) ||
                !IsFloor(grid.At(x, y + 1)))
                continue;
            grid.Put(x, y,
                     run::irand_range(grid.self, grid.other, {.low = code::t_solid_00, .high = code::t_solid_02}));
            script::Set(self, var::special, Get(self, var::special) - 1);
        }
    }
}

}  // namespace

void ShapeWalls(CInstance* self, CInstance* other, GenLocals&) {
    const Cells grid = walls::CellsOf(self, other, var::grid);
    const Cells freeGrid = walls::CellsOf(self, other, var::free_grid);
    const double location = script::GetGlobal(var::level_location);
    OutlineAndPillars(grid, freeGrid, Eq(location, kAreaLevel));
    CloseCorners(grid);
    RecordBoxSpots(self, freeGrid);
    if (!Eq(location, kShop) && !Eq(location, kSingleLayout)) MakeSolids(self, grid);
}

}  // namespace generator
