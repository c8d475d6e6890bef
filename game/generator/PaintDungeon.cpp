// The painting table of the dungeon: floor, track and solid tiles, wood on
// every dirt cell, the dungeon's walls, glowing plants and big objects, and
// boulder walls that are handed their track's two ends.
#include <cmath>
#include <cstdio>

#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"
#include "game/generator/Painting.h"

namespace generator {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kDepth = 0;
constexpr int32_t kWood = game::object::o_dungeon_wood;

// t_wall_00 to t_wall_anim (51 to 77), in code order.
constexpr int32_t kWallObjects[27] = {
    game::object::o_dungeon_wall_00,           game::object::o_dungeon_wall_01,
    game::object::o_dungeon_wall_02,           game::object::o_dungeon_wall_03,
    game::object::o_dungeon_wall_04,           game::object::o_dungeon_wall_05,
    game::object::o_dungeon_wall_06,           game::object::o_dungeon_wall_07,
    game::object::o_dungeon_wall_08,           game::object::o_dungeon_wall_09,
    game::object::o_dungeon_wall_10,           game::object::o_dungeon_wall_11,
    game::object::o_dungeon_wall_12,           game::object::o_dungeon_wall_13,
    game::object::o_dungeon_wall_bottom_00,    game::object::o_dungeon_wall_bottom_01,
    game::object::o_dungeon_wall_bottom_02,    game::object::o_dungeon_wall_bottom_03,
    game::object::o_dungeon_wall_bottom_04,    game::object::o_dungeon_wall_bottom_05,
    game::object::o_dungeon_wall_stone_00,     game::object::o_dungeon_wall_stone_01,
    game::object::o_dungeon_wall_structure_00, game::object::o_dungeon_wall_structure_01,
    game::object::o_dungeon_wall_structure_02, game::object::o_dungeon_wall_structure_03,
    game::object::o_dungeon_wall_structure_04,
};

// t_solid_00 to t_solid_02: o_dungeon_wall_glowing_plant_00 to _02.
constexpr int32_t kSolidObjects[3] = {game::object::o_dungeon_wall_glowing_plant_00,
                                      game::object::o_dungeon_wall_glowing_plant_01,
                                      game::object::o_dungeon_wall_glowing_plant_02};

// t_boulder_wall_left, _right, _bottom, _top: o_dungeon_wall_b_left, _right, _bottom, _top.
constexpr int32_t kBoulderObjects[4] = {game::object::o_dungeon_wall_b_left, game::object::o_dungeon_wall_b_right,
                                        game::object::o_dungeon_wall_b_bottom, game::object::o_dungeon_wall_b_top};

// t_big_00 to t_big_09: o_dungeon_big_2x2_00 to _04, o_dungeon_big_3x2_00 to _02, o_dungeon_big_4x3_00, _01.
constexpr int32_t kBigObjects[10] = {game::object::o_dungeon_big_2x2_00, game::object::o_dungeon_big_2x2_01,
                                     game::object::o_dungeon_big_2x2_02, game::object::o_dungeon_big_2x2_03,
                                     game::object::o_dungeon_big_2x2_04, game::object::o_dungeon_big_3x2_00,
                                     game::object::o_dungeon_big_3x2_01, game::object::o_dungeon_big_3x2_02,
                                     game::object::o_dungeon_big_4x3_00, game::object::o_dungeon_big_4x3_01};

// The track-end tiles come in groups of four (plain, crossing, dirt, dirt
// crossing), each ordered top, bottom, left, right; the codes of a group
// run left, right, bottom, top.
constexpr double kEndTileInGroup[4] = {2, 3, 1, 0};

// The whole number the cell's code equals, as the runtime compares; false
// for a code that equals none.
bool WholeCode(double code, int32_t* whole) {
    if (!(std::fabs(code) < 1e9)) return false;
    const double nearest = std::round(code);
    if (!script::Eq(code, nearest)) return false;
    *whole = int32_t(nearest);
    return true;
}

// Hands the new boulder wall its track's two ends, recorded under the text
// of the wall's id; after its Create, which therefore runs without them.
void GiveExtents(const PaintCell& cell, double wall) {
    using namespace script;
    const GenLocals* locals = cell.locals;
    if (!locals) return;
    Value r, prefix, value;
    Builtin(cell.self, cell.other, r, builtin::ds_grid_get, locals->boulderIdGrid, cell.x, cell.y);
    Builtin(cell.self, cell.other, prefix, builtin::string, r);
    const char* text = prefix->GetStringText();
    const struct {
        const char* suffix;
        const VariableRefEntry& variable;
    } extents[4] = {{"_start_x", var::active_start_x},
                    {"_end_x", var::active_end_x},
                    {"_start_y", var::active_start_y},
                    {"_end_y", var::active_end_y}};
    for (const auto& e : extents) {
        char key[64];
        std::snprintf(key, sizeof key, "%s%s", text ? text : "", e.suffix);
        Builtin(cell.self, cell.other, value, builtin::ds_map_find_value, locals->boulderMap, key);
        WriteTo(int32_t(wall), e.variable.slot, *value);
    }
}

}  // namespace

bool PaintDungeon(const PaintCell& cell) {
    int32_t k = 0;
    if (!WholeCode(cell.code, &k)) return false;
    if (k >= int32_t(code::t_floor_simple) && k <= int32_t(code::t_floor_sdw_dirt3)) {
        FloorTile(cell);
        if (k >= int32_t(code::t_floor_dirt1)) CreateAt(cell, kWood, kDepth);
        return true;
    }
    if (k >= int32_t(code::t_floor_track_h1) && k <= int32_t(code::t_floor_sdw_track_x_dirt)) {
        // The track tiles follow the floor's, two places further than their codes.
        Tile10(cell, k + 2);
        const bool dirt = (k >= int32_t(code::t_floor_track_h_dirt) && k <= int32_t(code::t_floor_sdw_track_v_dirt)) ||
                          k >= int32_t(code::t_floor_track_x_dirt);
        if (dirt) CreateAt(cell, kWood, kDepth);
        return true;
    }
    if (k >= int32_t(code::t_floor_track_end_left) && k <= int32_t(code::t_floor_track_x_end_top_dirt)) {
        const int32_t group = (k - int32_t(code::t_floor_track_end_left)) / 4;
        const int32_t side = (k - int32_t(code::t_floor_track_end_left)) % 4;
        Tile10(cell, 49 + 4 * group + kEndTileInGroup[side]);
        if (k >= int32_t(code::t_floor_track_end_left_dirt)) CreateAt(cell, kWood, kDepth);
        return true;
    }
    if (k >= int32_t(code::t_wall_00) && k <= int32_t(code::t_wall_anim)) {
        CreateAt(cell, kWallObjects[k - int32_t(code::t_wall_00)], kDepth);
        return true;
    }
    if (k >= int32_t(code::t_solid_00) && k <= int32_t(code::t_solid_02)) {
        Tile10(cell, 30 + (k - int32_t(code::t_solid_00)));
        CreateAt(cell, kSolidObjects[k - int32_t(code::t_solid_00)], kDepth);
        return true;
    }
    if (k >= int32_t(code::t_boulder_wall_left) && k <= int32_t(code::t_boulder_wall_top)) {
        const double wall = CreateAt(cell, kBoulderObjects[k - int32_t(code::t_boulder_wall_left)], kDepth);
        GiveExtents(cell, wall);
        return true;
    }
    if (k >= int32_t(code::t_big_00) && k <= int32_t(code::t_big_09) && (k - int32_t(code::t_big_00)) % 10 == 0) {
        CreateAt(cell, kBigObjects[(k - int32_t(code::t_big_00)) / 10], kDepth);
        return true;
    }
    return false;
}

}  // namespace generator
