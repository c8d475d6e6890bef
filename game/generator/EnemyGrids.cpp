// The enemies' motion-planning grid and the cells entities may appear on.
#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

void MakeEnemyGrids(CInstance* self, CInstance* other, GenLocals&) {
    using namespace script;
    namespace var = game::var;
    const double grid = BuiltinReal(self, other, game::builtin::mp_grid_create, 32, 32, Get(self, var::grid_width),
                                    Get(self, var::grid_height), 16, 16);
    Set(self, var::enemy_grid, grid);
}

}  // namespace generator
