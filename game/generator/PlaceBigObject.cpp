// One kind of big object into the level grid: each free rectangle, in scan
// order, takes the object by a seeded chance, until the call's limit. Only
// codes are written; the painting turns them into the objects.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "game/GeneratorCalls.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// The rift's boss arena keeps its middle clear: objects go only into its corners.
constexpr double kRiftArea = 5;
constexpr double kRiftArenaMap = 132;
constexpr int32_t kCornerLastRow = 4;
constexpr int32_t kCornerFarRow = 16;
constexpr int32_t kCornerLeftEnd = 7;
constexpr int32_t kCornerRightStart = 18;
// Codes above 0 and below the first wall are floor; clearance wants none of
// them in the two rows above the object (the row right above does not count).
constexpr double kFirstWall = generator::code::t_wall;
constexpr int32_t kClearanceFirstRow = 4;

// The call's arguments and what it reads once.
struct BigObject {
    CInstance* self;
    CInstance* other;
    double grid;
    int32_t width, height;  // the grid's, in cells
    double cellsWide, cellsHigh, chance, limit, variants, clearance;
    double codes[4];
    bool cornersOnly;

    double Irand(double n) const { return run::irand(self, other, {.n = n}); }
    double Cell(int32_t x, int32_t y) const { return script::BuiltinReal(self, other, builtin::ds_grid_get, grid, x, y); }
    bool InCorner(int32_t j, int32_t i) const {
        return (i <= kCornerLastRow || i > kCornerFarRow) && (j < kCornerLeftEnd || j > kCornerRightStart);
    }
    // Floor in row i - 2 or i - 3 over the object's columns that lie in the grid.
    bool FloorAbove(int32_t j, int32_t i) const {
        const int32_t last = static_cast<int32_t>(std::min<double>(j + cellsWide - 1, width - 1));
        for (int32_t row : {i - 2, i - 3})
            for (int32_t m = j; m <= last; ++m) {
                const double v = Cell(m, row);
                if (script::Gt(v, 0) && script::Lt(v, kFirstWall)) return true;
            }
        return false;
    }
};

}  // namespace

ScriptValue* tsl_Script_PlaceBigObject(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args) {
    const generator::PlaceBigObjectParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0.0);
    BigObject b{self,
                other,
                Get(self, var::grid),
                static_cast<int32_t>(Get(self, var::grid_width)),
                static_cast<int32_t>(Get(self, var::grid_height)),
                params.width(),
                params.height(),
                params.chance(),
                params.limit(),
                params.variants(),
                params.clearance(),
                {params.code0(), params.code1(), params.code2(), params.code3()},
                false};
    double count = 0;
    Set(self, var::big_count, count);
    Set(self, var::big_limit, b.limit);
    frame.Line(2);
    b.cornersOnly = Eq(GetGlobal(var::world_number), kRiftArea) &&
                    Eq(GetGlobal(var::level_location), generator::kBossLevel) &&
                    Eq(Get(self, var::map_number), kRiftArenaMap);
    frame.Line(3);
    Value r;
    for (int32_t i = 0; i <= b.height - 2; ++i) {
        for (int32_t j = 0; j < b.width; ++j) {
            frame.Line(4);
            if (!Lt(count, b.limit)) continue;
            frame.Line(5);
            if (b.cornersOnly && !b.InCorner(j, i)) continue;
            frame.Line(6);
            const double sum =
                BuiltinReal(self, other, builtin::ds_grid_get_sum, b.grid, j, i, j + b.cellsWide - 1, i + b.cellsHigh - 1);
            if (!Eq(sum, 0)) continue;
            frame.Line(7);
            if (!Eq(b.Irand(b.chance), b.chance)) continue;
            frame.Line(8);
            const double v = b.Irand(b.variants - 1);
            // The caller draws among at most four codes; any other draw keeps 0.
            double code = 0;
            for (int32_t k = 0; k < 4; ++k)
                if (Eq(v, k)) code = b.codes[k];
            frame.Line(9);
            if (Gt(b.clearance, 0) && i >= kClearanceFirstRow && b.FloorAbove(j, i)) continue;
            frame.Line(10);
            Builtin(self, other, r, builtin::ds_grid_set_region, b.grid, j, i, j + b.cellsWide - 1,
                    i + b.cellsHigh - 1, code + 1);
            Builtin(self, other, r, builtin::ds_grid_set, b.grid, j, i, code);
            count += 1;
            Set(self, var::big_count, count);
        }
    }
    return result;
}
