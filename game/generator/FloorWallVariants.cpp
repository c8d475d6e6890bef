// Every floor and wall cell turned into the variant its neighbours ask for.
// One pass from the top: the cell above already has its final code, the
// cell below still holds what the outline left.
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"
#include "game/generator/WallGrid.h"

namespace generator {

namespace {

namespace var = game::var;
using script::Eq;
using script::Ge;
using script::Le;
using script::Lt;
using script::Gt;

constexpr int32_t kRift = 5;

// What the rules share for one run: the grid and the globals, read once before the first cell. The
// rules take it const, yet Remember and the grid's Put still write to the game through it.
struct Pass {
    walls::Cells grid;
    double area, location;
    bool tutorial;

    // Both ends can come up: Draw(3) gives 0 to 3, which is why DungeonWallRule can pick among
    // four walls with it.
    double Draw(double n) const { return run::irand(grid.self, grid.other, {.n = n}); }
    double Range(double a, double b) const { return run::irand_range(grid.self, grid.other, {.low = a, .high = b}); }
    void Remember(const VariableRefEntry& choice, double value) const { script::Set(grid.self, choice, value); }
};

// A code from the plain wall up to the solids: faces, bottoms, special walls, the animated wall.
bool IsAnyWall(double c) { return Ge(c, code::t_wall) && Lt(c, code::t_solid_00); }
bool IsWallFace(double c) { return Ge(c, code::t_wall) && Le(c, code::t_wall_13); }

// The floor choice by its three bands: [0, low] the low code, (low, middle]
// a draw over the middle codes, above it a draw over the high codes.
struct FloorBands {
    double low, middle;
    double lowCode, middleFrom, middleTo, highFrom, highTo;
};
constexpr FloorBands kShopFloor{65, 92, 2, 3, 9, 10, 12};
// The dungeon turns the choice round: code 12 is the common floor and 2 joins the middle draw. The
// high draw can give 12 as well.
constexpr FloorBands kDungeonFloor{65, 92, 12, 2, 9, 10, 12};
constexpr FloorBands kRiftFloor{70, 95, 2, 3, 9, 10, 12};
constexpr FloorBands kAreaFloor{65, 92, 2, 3, 9, 10, 12};
// The tutorial's top rows: a narrower choice, no stone.
constexpr FloorBands kTutorialFloor{65, 92, 2, 3, 4, 7, 9};
constexpr int32_t kTutorialRows = 5;

// Takes r from the caller and draws once more only above the low band. With kAreaFloor, r = 65
// gives code 2 at once, 66 draws from 3 to 9, and 93 draws from 10 to 12.
double ChooseFloor(const Pass& pass, const FloorBands& bands, double r) {
    if (Le(r, bands.low)) return bands.lowCode;
    if (Le(r, bands.middle)) return pass.Range(bands.middleFrom, bands.middleTo);
    return pass.Range(bands.highFrom, bands.highTo);
}

// A shadowed code and a plain floor are both chosen for each floor cell, though only one reaches
// the grid. Skipping the unused one would shift the draws of the cells after it.
void FloorRule(const Pass& pass, int32_t x, int32_t y) {
    const double r = pass.Draw(100);
    double shadowed = code::t_floor_sdw_simple;
    if (Gt(r, 85))
        shadowed = pass.Range(code::t_floor_sdw_stone1, code::t_floor_sdw_stone2);
    else if (Gt(r, 55))
        shadowed = pass.Range(code::t_floor_sdw_simple1, code::t_floor_sdw_simple3);
    pass.Remember(var::select_floor_sdw, shadowed);

    double cell = code::t_floor;
    const double above = pass.grid.At(x, y - 1);
    if (y > 0 && IsAnyWall(above)) cell = shadowed;
    // IsAnyWall stops short of t_solid_00, so solids get their own shadows here. In the dungeon
    // the floor beneath them stays unshadowed.
    if (!Eq(pass.area, kDungeon) && y > 0) {
        if (Eq(above, code::t_solid_00)) cell = code::t_floor_sdw_special1;
        if (Eq(above, code::t_solid_01)) cell = code::t_floor_sdw_special2;
        if (Eq(above, code::t_solid_02)) cell = code::t_floor_sdw_special3;
    }

    const double r2 = pass.Draw(100);
    double floor;
    if (Eq(pass.location, kShop)) {
        floor = ChooseFloor(pass, kShopFloor, r2);
    } else if (Eq(pass.area, kDungeon)) {
        floor = ChooseFloor(pass, kDungeonFloor, r2);
    } else if (Eq(pass.area, kRift)) {
        floor = ChooseFloor(pass, kRiftFloor, r2);
    } else {
        floor = ChooseFloor(pass, kAreaFloor, r2);
        // The same r2 is banded again, so above 65 the area's draw is made and then dropped: r2 =
        // 95 draws from 10 to 12, then from 7 to 9.
        if (pass.tutorial && y < kTutorialRows) floor = ChooseFloor(pass, kTutorialFloor, r2);
    }
    pass.Remember(var::select_floor, floor);

    pass.grid.Put(x, y, Eq(cell, code::t_floor) ? floor : cell);
}

void DungeonWallRule(const Pass& pass, int32_t x, int32_t y) {
    const double below = pass.grid.At(x, y + 1);
    if (Eq(below, code::t_empty)) {
        // A wall above rules out bottoms 04 and 05; without one they come up when s is 90 or more.
        const bool underWall = IsAnyWall(pass.grid.At(x, y - 1));
        const double s = pass.Draw(99);
        pass.grid.Put(x, y, Lt(s, 90) || underWall ? pass.Range(code::t_wall_bottom_00, code::t_wall_bottom_03)
                                                : pass.Range(code::t_wall_bottom_04, code::t_wall_bottom_05));
    }
    if (y == 0) {
        // Row 0 ends as a face even where a bottom was just written over an empty cell.
        pass.grid.Put(x, y, pass.Range(code::t_wall_00, code::t_wall_13));
        return;
    }
    if (Eq(below, code::t_empty)) return;
    double w = pass.Range(code::t_wall_00, code::t_wall_13);
    const double s = pass.Draw(99);
    // The cell below has not been visited yet, so it still has its outline code, and empty has
    // already returned above. For a code under t_wall, s from 71 to 99 swaps the face for a draw
    // from the special walls up to the animated one.
    if (Lt(below, code::t_wall)) {
        if (Gt(s, 70)) w = pass.Range(code::t_wall_special_00, code::t_wall_anim);
    } else if (Gt(s, 80)) {
        // Over another wall: one of four special walls.
        static constexpr double kOverWall[4] = {code::t_wall_special_00, code::t_wall_special_01,
                                                code::t_wall_special_02, code::t_wall_special_05};
        const double k = pass.Draw(3);
        for (int32_t i = 0; i < 4; ++i)
            if (Eq(k, i)) w = kOverWall[i];
    }
    pass.grid.Put(x, y, w);
}

void WallRule(const Pass& pass, int32_t x, int32_t y) {
    const double below = pass.grid.At(x, y + 1);
    // Staying t_wall marks that no bottom was written; the last branch relies on it to leave a
    // bottom in place.
    double cell = code::t_wall;
    if (Eq(below, code::t_empty)) {
        if (Eq(pass.area, kRift)) {
            const double s = pass.Draw(99);
            cell = Lt(s, 70) ? code::t_wall_bottom_00 : pass.Range(code::t_wall_bottom_01, code::t_wall_bottom_05);
        } else {
            cell = pass.Range(code::t_wall_bottom_00, code::t_wall_bottom_05);
        }
        pass.grid.Put(x, y, cell);
    }

    // Drawn even when a bottom is already in the grid, but it reaches the grid only through the
    // branch for a wall beneath a face.
    const double r = pass.Draw(100);
    double wall;
    if (Le(r, 50))
        wall = pass.Range(code::t_wall_00, code::t_wall_13);
    else if (Le(r, 85))
        wall = pass.Range(code::t_wall_special_00, code::t_wall_special_01);
    else
        wall = pass.Range(code::t_wall_special_02, code::t_wall_special_05);
    pass.Remember(var::select_wall, wall);
    // On the rift's boss level the middle rows take the first face; the draws above still count.
    if (Eq(pass.area, kRift) && Eq(pass.location, kBossLevel) && y > 4 && y < 15) {
        // Covers rows 5 to 14, and only cells beneath a face with something below them; the others
        // there keep their bottom or take the simple draw.
        wall = code::t_wall_00;
        pass.Remember(var::select_wall, wall);
    }

    if (y == 0) {
        pass.grid.Put(x, y, pass.Range(code::t_wall_00, code::t_wall_13));
    } else if (IsWallFace(pass.grid.At(x, y - 1)) && !Eq(below, code::t_empty)) {
        // The code above is final by now: under a face this cell may turn special, while under a
        // code past t_wall_13 it falls to the simple draw.
        pass.grid.Put(x, y, wall);
    } else if (Eq(cell, code::t_wall)) {
        const double r2 = pass.Draw(100);
        const double simple = Le(r2, 91) ? pass.Range(code::t_wall_00, code::t_wall_13) : code::t_wall_anim;
        pass.Remember(var::select_simple_wall, simple);
        pass.grid.Put(x, y, simple);
    }
}

}  // namespace

void VaryFloorsAndWalls(CInstance* self, CInstance* other, GenLocals&) {
    using script::GetGlobal;
    const Pass pass{walls::CellsOf(self, other, var::grid), GetGlobal(var::world_number),
                    GetGlobal(var::level_location), Eq(GetGlobal(var::tutorial), 1)};
    const bool dungeon = Eq(pass.area, kDungeon);
    for (int32_t y = 0; y < pass.grid.height; ++y) {
        for (int32_t x = 0; x < pass.grid.width; ++x) {
            const double cell = pass.grid.At(x, y);
            // Only the two plain codes are replaced; empty cells, solids and other codes from
            // earlier steps stay as they are.
            if (Eq(cell, code::t_floor))
                FloorRule(pass, x, y);
            else if (Eq(cell, code::t_wall))
                (dungeon ? DungeonWallRule : WallRule)(pass, x, y);
        }
    }
}

}  // namespace generator
