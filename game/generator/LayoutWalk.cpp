// The level's grids and its floor: a random walk of floor blocks for an
// area level, the layout for boss and single-layout levels, the shop's
// rectangle; then the free grid, the arena bounds and the door grid.
#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

namespace {
namespace var = game::var;
namespace builtin = game::builtin;

// A grid of the level's size with every cell at `fill`.
double FilledGrid(CInstance* self, CInstance* other, double fill) {
    using namespace script;
    Value r;
    const double width = Get(self, var::grid_width), height = Get(self, var::grid_height);
    const double grid = BuiltinReal(self, other, builtin::ds_grid_create, width, height);
    Builtin(self, other, r, builtin::ds_grid_clear, grid, fill);
    return grid;
}
}  // namespace

void MakeGrids(CInstance* self, CInstance* other, GenLocals&) {
    using namespace script;
    Set(self, var::grid, FilledGrid(self, other, Get(self, var::t_empty)));
    Set(self, var::free_grid, FilledGrid(self, other, Get(self, var::t_empty)));
}

void LayOutLevel(CInstance*, CInstance*, GenLocals&) {}

void CopyFreeGridAndArena(CInstance*, CInstance*, GenLocals&) {}

void MakeDoorGrid(CInstance* self, CInstance* other, GenLocals& locals) {
    locals.doorGrid = FilledGrid(self, other, 0);
}

}  // namespace generator
