// The painting table of the red forest: its floors and solids on the
// floor tilemap, its walls, rocks and big objects, and on every dirt floor
// a plant, or now and then a spore on an area level.
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/generator/AreaTables.h"
#include "game/generator/Painting.h"

namespace generator {

namespace {

namespace var = game::var;

constexpr int32_t kSpore = game::object::o_redforest_spore;
constexpr int32_t kPlant = game::object::o_redforest_plant;

constexpr AreaObjects kObjects = {
    {
        // o_redforest_wall_00 to _13, o_redforest_wall_bottom_00 to _05
        107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120,
        121, 122, 123, 124, 125, 126,
        // o_redforest_wall_bush_00 to _03, _wall_crystal_00, _wall_rock_00, _wall_rock_01
        127, 128, 129, 130, 131, 132, 133,
    },
    // o_redforest_solid_rock_00, _solid_rock_01, _solid_plant_00
    {104, 105, 106},
    // o_redforest_big_2x2_00 to _02, _3x3_00, _3x3_01, _5x3_00, _5x3_01, _2x2_03 to _06
    {138, 139, 140, 145, 146, 147, 148, 141, 142, 143, 144},
};

// Every dirt floor draws once, whatever the level; only an area level's
// draws below 5 grow a spore.
void SporeRule(const PaintCell& cell) {
    using namespace script;
    const double r = run::irand(cell.self, cell.other, {.n = 99});
    const bool spore = Lt(r, 5) && Eq(GetGlobal(var::level_location), 0);
    CreateAt(cell, spore ? kSpore : kPlant, 0);
}

}  // namespace

bool PaintRedForest(const PaintCell& cell) {
    int32_t k = 0;
    if (!WholeCode(cell.code, k)) return false;
    if (IsFloorCode(k)) {
        Tile10(cell, k - 1);
        if (IsDirtCode(k)) SporeRule(cell);
        return true;
    }
    return PaintObjectEntry(cell, k, kObjects);
}

}  // namespace generator
