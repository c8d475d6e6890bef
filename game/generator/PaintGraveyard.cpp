// The painting table of the graveyard: floor tiles, bushes on dirt, the
// graveyard's walls, graves, statues and big objects, and at most one ghost
// statue a level.
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/PaintCodes.h"
#include "game/generator/Painting.h"

namespace generator {

namespace {

namespace var = game::var;

constexpr int32_t kBush = game::object::o_graveyard_bush_00;
constexpr int32_t kGhostStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kGhostChance = 70;  // draws below it, out of 0 to 99, make the ghost

// t_wall_00 to t_wall_anim (51 to 77), in code order.
constexpr int32_t kWallObjects[27] = {
    game::object::o_graveyard_wall_00,        game::object::o_graveyard_wall_01,
    game::object::o_graveyard_wall_02,        game::object::o_graveyard_wall_03,
    game::object::o_graveyard_wall_04,        game::object::o_graveyard_wall_05,
    game::object::o_graveyard_wall_06,        game::object::o_graveyard_wall_07,
    game::object::o_graveyard_wall_08,        game::object::o_graveyard_wall_09,
    game::object::o_graveyard_wall_10,        game::object::o_graveyard_wall_11,
    game::object::o_graveyard_wall_12,        game::object::o_graveyard_wall_13,
    game::object::o_graveyard_wall_bottom_00, game::object::o_graveyard_wall_bottom_01,
    game::object::o_graveyard_wall_bottom_02, game::object::o_graveyard_wall_bottom_03,
    game::object::o_graveyard_wall_bottom_04, game::object::o_graveyard_wall_bottom_05,
    game::object::o_graveyard_wall_bush_00,   game::object::o_graveyard_wall_bush_01,
    game::object::o_graveyard_wall_grave_00,  game::object::o_graveyard_wall_grave_01,
    game::object::o_graveyard_wall_grave_02,  game::object::o_graveyard_wall_grave_03,
    game::object::o_graveyard_wall_skeleton,
};

// t_solid_00 to t_solid_02; the middle one may be the ghost's.
constexpr int32_t kStatues[3] = {52, kGhostStatue, 54};  // o_graveyard_statue_00 to _02

// t_big_00 to t_big_06; the later big codes have no graveyard entry.
constexpr int32_t kBigObjects[7] = {
    game::object::o_graveyard_big_2x2_00, game::object::o_graveyard_big_3x3_00, game::object::o_graveyard_big_3x3_01,
    game::object::o_graveyard_big_4x4_00, game::object::o_graveyard_big_4x4_01, game::object::o_graveyard_big_3x4_00,
    game::object::o_graveyard_big_4x2_00,
};

// Until an area level has its ghost statue, each such statue cell draws for
// it; the statue learns it is the ghost's from graveyard_with_ghost, which
// is 1 only while its Create runs.
void GhostRule(const PaintCell& cell) {
    using namespace script;
    if (Ne(Get(cell.self, var::graveyard_ghost), 0)) {
        CreateAt(cell, kGhostStatue, 0);
        return;
    }
    const double r = run::irand(cell.self, cell.other, {.n = 99});
    if (!Lt(r, kGhostChance) || Ne(GetGlobal(var::level_location), 0)) {
        CreateAt(cell, kGhostStatue, 0);
        return;
    }
    Set(cell.self, var::graveyard_ghost, 1);
    Set(cell.self, var::graveyard_with_ghost, 1);
    CreateAt(cell, kGhostStatue, 0);
    Set(cell.self, var::graveyard_with_ghost, 0);
}

}  // namespace

bool PaintGraveyard(const PaintCell& cell) {
    int32_t k = 0;
    if (!WholeCode(cell.code, &k)) return false;
    if (k >= int32_t(code::t_floor_simple) && k <= int32_t(code::t_floor_sdw_dirt3)) {
        Tile10(cell, k - 1);
        if (k >= int32_t(code::t_floor_dirt1)) CreateAt(cell, kBush, 0);
        return true;
    }
    if (k >= int32_t(code::t_wall_00) && k <= int32_t(code::t_wall_anim)) {
        CreateAt(cell, kWallObjects[k - int32_t(code::t_wall_00)], 0);
        return true;
    }
    if (k >= int32_t(code::t_solid_00) && k <= int32_t(code::t_solid_02)) {
        // A statue cell has no tile.
        if (k == int32_t(code::t_solid_01))
            GhostRule(cell);
        else
            CreateAt(cell, kStatues[k - int32_t(code::t_solid_00)], 0);
        return true;
    }
    const int32_t big = BigNumber(k);
    if (big < 0 || big > 6) return false;
    CreateAt(cell, kBigObjects[big], 0);
    return true;
}

}  // namespace generator
