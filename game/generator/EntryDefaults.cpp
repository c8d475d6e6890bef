// The generator's own values before the level is laid out: the level size,
// the defaults of the later steps, the mud count and the level flags.
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

namespace {
namespace var = game::var;
namespace builtin = game::builtin;
}  // namespace

void DrawSizeAndDefaults(CInstance* self, CInstance* other, GenLocals&) {
    using namespace script;
    // The walk length is drawn before anything else of the level, so it does
    // not hang on the layout chosen later.
    const double area = GetGlobal(var::world_number);
    if (Eq(area, 4) || Eq(area, 5))
        Set(self, var::level_size, run::irand_range(self, other, {.low = 80, .high = 100}));
    else
        Set(self, var::level_size, run::irand_range(self, other, {.low = 65, .high = 78}));
    Set(self, var::current_tile_x, 0);
    Set(self, var::current_tile_y, 0);
    Set(self, var::gen_dir, 0);
    Set(self, var::special, 3);
    Set(self, var::boulder_walls, 5);
    Set(self, var::big_count, 0);
    Set(self, var::big_limit, 0);
    Set(self, var::map_number, 0);
    Set(self, var::enemy_type, 0);
    // On levels 0 and 1 the upper bound rounds to 0: the range is then 0 to 1.
    const double rounded = BuiltinReal(self, other, builtin::round, GetGlobal(var::level_number) * 0.4);
    const double upper = BuiltinReal(self, other, builtin::min, 3, rounded);
    Set(self, var::mud_count, run::irand_range(self, other, {.low = 1, .high = upper}));
}

void ResetLevelFlags(CInstance* self, CInstance*, GenLocals&) {
    using namespace script;
    Set(self, var::graveyard_ghost, 0);
    Set(self, var::graveyard_with_ghost, 0);
    Set(self, var::ice_cube_working, 0);
}

}  // namespace generator
