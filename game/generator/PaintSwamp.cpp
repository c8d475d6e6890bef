// The painting table of the swamp: floor tiles, roots on dirt, the swamp's
// walls, mushrooms, rocks and big objects, and traps on plain floor.
#include <algorithm>

#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/PaintCodes.h"
#include "game/generator/Painting.h"

namespace generator {

namespace {

namespace var = game::var;

constexpr int32_t kRoots = game::object::o_swamp_roots;
constexpr int32_t kTrap = game::object::o_swamp_trap;
constexpr double kTrapDepth = 2;

// t_wall_00 to t_wall_anim (51 to 77), in code order.
constexpr int32_t kWallObjects[27] = {
    game::object::o_swamp_wall_00,           game::object::o_swamp_wall_01,
    game::object::o_swamp_wall_02,           game::object::o_swamp_wall_03,
    game::object::o_swamp_wall_04,           game::object::o_swamp_wall_05,
    game::object::o_swamp_wall_06,           game::object::o_swamp_wall_07,
    game::object::o_swamp_wall_08,           game::object::o_swamp_wall_09,
    game::object::o_swamp_wall_10,           game::object::o_swamp_wall_11,
    game::object::o_swamp_wall_12,           game::object::o_swamp_wall_13,
    game::object::o_swamp_wall_bottom_00,    game::object::o_swamp_wall_bottom_01,
    game::object::o_swamp_wall_bottom_02,    game::object::o_swamp_wall_bottom_03,
    game::object::o_swamp_wall_bottom_04,    game::object::o_swamp_wall_bottom_05,
    game::object::o_swamp_mushroom_small_00, game::object::o_swamp_mushroom_small_01,
    game::object::o_swamp_mushroom_small_02, game::object::o_swamp_mushroom_small_03,
    game::object::o_swamp_mushroom_small_04, game::object::o_swamp_rock_small_00,
    game::object::o_swamp_rock_small_01,
};

// t_solid_00 to t_solid_02: the tile and the rock; the two rocks cross the codes.
struct Solid {
    double tile;
    int32_t object;
};
constexpr Solid kSolids[3] = {
    {30, game::object::o_swamp_solid_rock_01},  // o_swamp_solid_rock_01
    {31, 0},  // o_swamp_solid_rock_00
    {32, game::object::o_swamp_solid_stomp},  // o_swamp_solid_stomp
};

// t_big_00 to t_big_10.
constexpr int32_t kBigObjects[11] = {
    game::object::o_swamp_big_2x2_00, game::object::o_swamp_big_2x2_01, game::object::o_swamp_big_3x2_00,
    game::object::o_swamp_big_3x2_01, game::object::o_swamp_big_3x2_02, game::object::o_swamp_big_3x3_00,
    game::object::o_swamp_big_3x3_01, game::object::o_swamp_big_4x4_00, game::object::o_swamp_big_2x2_02,
    game::object::o_swamp_big_2x2_03, game::object::o_swamp_big_2x2_04,
};

// Plain floor may hide a trap, more often deeper into the area; the draw is
// made on every level but the first, whatever the level's kind.
void TrapRule(const PaintCell& cell) {
    using namespace script;
    const double level = GetGlobal(var::level_number);
    if (Eq(level, 0)) return;
    const double r = run::irand(cell.self, cell.other, {.n = 99});
    const double limit = std::min(7.0, 2 * level);
    if (!Lt(r, limit)) return;
    if (Ne(GetGlobal(var::level_location), 0)) return;
    CreateAt(cell, kTrap, kTrapDepth);
}

}  // namespace

bool PaintSwamp(const PaintCell& cell) {
    int32_t k = 0;
    if (!WholeCode(cell.code, &k)) return false;
    if (k >= int32_t(code::t_floor_simple) && k <= int32_t(code::t_floor_sdw_dirt3)) {
        Tile10(cell, k - 1);
        if (k == int32_t(code::t_floor_simple)) TrapRule(cell);
        if (k >= int32_t(code::t_floor_dirt1)) CreateAt(cell, kRoots, 0);
        return true;
    }
    if (k >= int32_t(code::t_wall_00) && k <= int32_t(code::t_wall_anim)) {
        CreateAt(cell, kWallObjects[k - int32_t(code::t_wall_00)], 0);
        return true;
    }
    if (k >= int32_t(code::t_solid_00) && k <= int32_t(code::t_solid_02)) {
        const Solid& s = kSolids[k - int32_t(code::t_solid_00)];
        Tile10(cell, s.tile);
        CreateAt(cell, s.object, 0);
        return true;
    }
    const int32_t big = BigNumber(k);
    if (big < 0) return false;
    CreateAt(cell, kBigObjects[big], 0);
    return true;
}

}  // namespace generator
