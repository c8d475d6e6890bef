// Cell reads and writes for the wall steps: a cell outside the grid reads
// as more than every code, so no neighbour test on it passes by equality
// or by "less than", and nothing is ever written outside.
#pragma once

#include <cstdint>
#include <limits>

#include "game/common/GameScript.h"

namespace generator::walls {

inline constexpr double kOutside = std::numeric_limits<double>::infinity();

struct Cells {
    CInstance* self;
    CInstance* other;
    double grid;  // the ds_grid handle
    int32_t width, height;

    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    double At(int32_t x, int32_t y) const {
        if (!Inside(x, y)) return kOutside;
        return script::BuiltinReal(self, other, game::builtin::ds_grid_get, grid, x, y);
    }
    void Put(int32_t x, int32_t y, double code) const {
        if (!Inside(x, y)) return;
        script::Value r;
        script::Builtin(self, other, r, game::builtin::ds_grid_set, grid, x, y, code);
    }
};

// The generator's grid (or another of its grids) with the level's size.
inline Cells CellsOf(CInstance* self, CInstance* other, const VariableRefEntry& grid) {
    using script::Get;
    return Cells{self, other, Get(self, grid), int32_t(Get(self, game::var::grid_width)),
                 int32_t(Get(self, game::var::grid_height))};
}

}  // namespace generator::walls
