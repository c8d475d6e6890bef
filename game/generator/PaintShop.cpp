// The painting table of the shop level: its floor tiles and one plain shop
// wall on every wall cell, whatever the wall's shape; the shaped walls come
// with the shop's furniture after the pass. The shop has no cover tile.
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/PaintCodes.h"
#include "game/generator/Painting.h"

namespace generator {

namespace {

constexpr int32_t kShopWall = game::object::o_shop_wall_00;

}  // namespace

bool PaintShop(const PaintCell& cell) {
    int32_t k = 0;
    if (!WholeCode(cell.code, &k)) return false;
    // The floors without dirt; the dirt floors have no shop entry.
    if (k >= int32_t(code::t_floor_simple) && k <= int32_t(code::t_floor_sdw_special3)) {
        Tile10(cell, k - 1);
        return true;
    }
    if (k >= int32_t(code::t_wall_00) && k <= int32_t(code::t_wall_anim)) {
        CreateAt(cell, kShopWall, 0);
        return true;
    }
    return false;
}

}  // namespace generator
