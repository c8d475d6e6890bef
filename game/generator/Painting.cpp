// The painting pass: every cell of the grid, row by row, through the
// area's painting table, or the table's default entry (the area's cover tile).
#include "game/generator/Painting.h"

#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

using Table = bool (*)(const PaintCell&);

// Indexed by world_number, 0 for the swamp to 5 for the rift, so the order must not change.
constexpr Table kAreaTables[6] = {PaintSwamp, PaintGraveyard, PaintRedForest, PaintLake, PaintDungeon, PaintRift};

}  // namespace

void Tile10(const PaintCell& cell, double tile) {
    using namespace script;
    if (Eq(tile, 0)) return;
    Value r;
    Builtin(cell.self, cell.other, r, builtin::tilemap_set, Get(cell.self, var::tile_layer_10), tile, cell.x, cell.y);
}

void FloorTile(const PaintCell& cell) { Tile10(cell, cell.code - 1); }

void CoverTile(const PaintCell& cell) {
    using namespace script;
    Value r;
    Builtin(cell.self, cell.other, r, builtin::tilemap_set, Get(cell.self, var::tile_layer_minus_2),
            GetGlobal(var::world_number) + 1, cell.x, cell.y);
}

// The object's Create event runs inside this call, so whatever it reads must be set beforehand, as
// GhostRule does; the returned id only serves writes made afterwards, as in GiveExtents.
double CreateAt(const PaintCell& cell, int32_t object, double depth, double dx, double dy) {
    return script::BuiltinReal(cell.self, cell.other, builtin::instance_create_depth, cell.originX + dx,
                               cell.originY + dy, depth, object);
}

void PaintLevel(CInstance* self, CInstance* other, GenLocals& locals) {
    using namespace script;
    Value grid;
    Read(self, var::grid.slot, *grid);
    // The bounds are read again before every row and every cell.
    for (int32_t y = 0; Lt(y, Get(self, var::grid_height)); ++y) {
        // The tables draw random numbers as they go, so another scan order would hand the draws to
        // other cells.
        for (int32_t x = 0; Lt(x, Get(self, var::grid_width)); ++x) {
            Table table = nullptr;
            bool hasDefault = true;
            // Tested before the area, so a shop level uses its own table in whichever world it
            // lies.
            if (Eq(GetGlobal(var::level_location), kShop)) {
                table = PaintShop;
                hasDefault = false;
            } else {
                const double area = GetGlobal(var::world_number);
                for (int32_t a = 0; a < 6; ++a)
                    if (Eq(area, a)) table = kAreaTables[a];
            }
            // An area number outside 0 to 5 leaves its cells wholly unpainted, without even a
            // cover tile.
            if (!table) continue;
            // Cells are 16 units apart from an offset of 32: cell (3, 2) starts at (80, 64).
            const PaintCell cell{self, other, x, y, BuiltinReal(self, other, builtin::ds_grid_get, grid, x, y),
                                 32.0 + 16.0 * x, 32.0 + 16.0 * y, &locals};
            // A swamp object anchored with 1010 has 1011 in its other cells; BigNumber rejects
            // that, so they get the cover tile and the object is made once.
            if (!table(cell) && hasDefault) CoverTile(cell);
        }
    }
}

}  // namespace generator
