// The painting table of the dried-out lake: its floors and solids on the
// floor tilemap, its walls, bones, trees and big objects, a plant on every
// dirt floor, and by chance, within the level's budget, a group of three
// mud puddles on plain floor.
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/generator/AreaTables.h"
#include "game/generator/Painting.h"

namespace generator {

namespace {

namespace var = game::var;

constexpr int32_t kPlant = game::object::o_driedoutlake_plant;
constexpr int32_t kMudPuddle = game::object::o_mud_puddle;
constexpr double kPuddleDepth = 2;
constexpr int32_t kPuddlesPerGroup = 3;

constexpr AreaObjects kObjects = {
    {
        // o_driedoutlake_wall_00 to _13, o_driedoutlake_wall_bottom_00 to _05
        160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173,
        174, 175, 176, 177, 178, 179,
        // _wall_bone_00 to _02, _wall_salt_00, _wall_tree_00, _wall_tree_01, _wall_animal_00
        180, 181, 182, 183, 184, 185, 186,
    },
    // o_driedoutlake_wall_rock0, _wall_rock1, _wall_shell
    {199, 200, 201},
    // o_driedoutlake_big_2x2_00 to _05, _3x2_00, _3x2_01, _3x3_00 to _02
    {187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197},
};

// Every plain floor draws once; a draw of 0 or 1 makes a group where the
// level may have one: an ordinary level past the first with budget left,
// or any tournament round, whose budget may run below 0.
void MudRule(const PaintCell& cell) {
    using namespace script;
    const double r = run::irand(cell.self, cell.other, {.n = 99});
    if (!Lt(r, 2)) return;
    const double tOn = GetGlobal(var::t_on);
    const bool budget = Gt(GetGlobal(var::level_number), 0) && Gt(Get(cell.self, var::mud_count), 0) &&
                        Ne(GetGlobal(var::level_location), 1) && Eq(tOn, 0);
    if (!budget && !Eq(tOn, 1)) return;
    for (int32_t n = 0; n < kPuddlesPerGroup; ++n) {
        const double dx = run::irand_range(cell.self, cell.other, {.low = -8, .high = 8});
        const double dy = run::irand_range(cell.self, cell.other, {.low = -8, .high = 8});
        CreateAt(cell, kMudPuddle, kPuddleDepth, dx, dy);
    }
    Set(cell.self, var::mud_count, Get(cell.self, var::mud_count) - 1);
}

}  // namespace

bool PaintLake(const PaintCell& cell) {
    int32_t k = 0;
    if (!WholeCode(cell.code, k)) return false;
    if (IsFloorCode(k)) {
        Tile10(cell, k - 1);
        if (k == 2) MudRule(cell);  // t_floor_simple
        if (IsDirtCode(k)) CreateAt(cell, kPlant, 0);
        return true;
    }
    return PaintObjectEntry(cell, k, kObjects);
}

}  // namespace generator
