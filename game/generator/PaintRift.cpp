// The painting table of the rift: its floors and solids on the floor
// tilemap, its walls, rocks and big objects, a bush on every dirt floor.
// Nothing of it draws.
#include "game/common/GameScript.h"
#include "game/generator/AreaTables.h"
#include "game/generator/Painting.h"

namespace generator {

namespace {

constexpr int32_t kBush = game::object::o_rift_bush;

constexpr AreaObjects kObjects = {
    {
        // o_rift_wall_00 to _13, o_rift_wall_bottom_00 to _05
        268, 269, 270, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281,
        282, 283, 284, 285, 286, 287,
        // _wall_crack_00, _wall_moss_00, _01, _wall_plant_00, _01, _wall_recess_00 (twice:
        // the animated wall code shows the recess too)
        288, 289, 290, 291, 292, 293, 293,
    },
    // o_rift_wall_rock_00 to _02
    {294, 295, 296},
    // o_rift_big_2x2_00 to _06, _3x2_00, _3x2_01, _3x3_00, _4x2_00
    {297, 298, 299, 300, 301, 302, 303, 304, 305, 306, 307},
};

}  // namespace

bool PaintRift(const PaintCell& cell) {
    int32_t k = 0;
    if (!WholeCode(cell.code, k)) return false;
    if (IsFloorCode(k)) {
        Tile10(cell, k - 1);
        if (IsDirtCode(k)) CreateAt(cell, kBush, 0);
        return true;
    }
    return PaintObjectEntry(cell, k, kObjects);
}

}  // namespace generator
