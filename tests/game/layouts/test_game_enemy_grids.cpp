// The enemies' grids: a path is blocked exactly where the grid holds a code
// above the floors, entities may appear on free floor and on dirt but not
// against anything blocked, the shop's grid is free, and the layouts'
// own obstacles come only on their levels outside tournaments.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/generator/GeneratorSteps.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/generator/GridPicture.h"

namespace enemy_grids {

using namespace gentest;
using gridpicture::At;
using gridpicture::Legend;

// Builds a level, replaces its cells with small letter pictures, runs MakeEnemyGrids alone on them
// and compares the resulting grids as text. The legend turns letters into cell codes, DrawLevel
// writes the codes and the free marks, and BlockedList and Marks read back the path grid and the
// place grid. The order matters: build, drop the old enemy grids, clear and draw, run the step,
// then read. The test bodies run inside Go, which returns the reported lines.
const Legend kLegend{{{'f', 2},      // floor
                      {'F', 21},     // the last shaded floor code
                      {'x', 2},      // floor taken by another step (free_grid 0)
                      {'1', 22},     // the first dirt code
                      {'3', 23},     // dirt
                      {'t', 31},     // track
                      {'#', 50},     // wall
                      {'B', 1000}}};  // big object

// The free grid as the earlier steps leave it: 1 on free floor, 0 elsewhere.
bool FreeLetter(char c) { return c == 'f' || c == 'F'; }

// The top left letter lands on x0, y0: in the field drawn at 10,5, the '#' in row 1, column 2
// becomes cell 12,6. Both grids must be written, because 'f' and 'x' share code 2 and differ only
// in free_grid.
void DrawLevel(CInstance* gen, int32_t x0, int32_t y0, const std::vector<std::string>& rows) {
    const double grid = script::Get(gen, var::grid), freeGrid = script::Get(gen, var::free_grid);
    gridpicture::Draw(gen, grid, x0, y0, rows, kLegend);
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i)
            Call(gen, "ds_grid_set", {freeGrid, double(x0 + int32_t(i)), double(y0 + int32_t(j)), FreeLetter(rows[j][i]) ? 1.0 : 0.0});
}

// The level's own grids go before the step makes them again.
void DropEnemyGrids(CInstance* gen) {
    Call(gen, "mp_grid_destroy", {script::Get(gen, var::enemy_grid)});
    // A level need not have a place grid (the shop case below leaves the variable untouched), so
    // this handle is tested before it is destroyed. Both variables keep dead handles until the
    // step stores new ones.
    const double place = script::Get(gen, var::enemy_place_grid);
    if (script::Truth(Call(gen, "ds_exists", {place, 5}))) Call(gen, "ds_grid_destroy", {place});
}

bool Blocked(CInstance* gen, int32_t x, int32_t y) {
    // mp_grid_get_cell gives -1 for a blocked cell and 0 for a free one, so the test is against 0,
    // not for a positive value.
    return Call(gen, "mp_grid_get_cell", {script::Get(gen, var::enemy_grid), double(x), double(y)}) != 0;
}

// The blocked cells of the whole grid, as "x,y" in row order.
std::string BlockedList(CInstance* gen) {
    std::string out;
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x)
            if (Blocked(gen, x, y)) out += (out.empty() ? "" : " ") + std::to_string(x) + "," + std::to_string(y);
    return out.empty() ? "none" : out;
}

// One number per cell with '|' between rows, so columns line up with the drawing only while each
// mark is a single digit.
std::string Marks(CInstance* gen, int32_t x0, int32_t y0, int32_t w, int32_t h) {
    const double place = script::Get(gen, var::enemy_place_grid);
    std::string out;
    for (int32_t y = y0; y < y0 + h; ++y) {
        out += out.empty() ? "" : "|";
        for (int32_t x = x0; x < x0 + w; ++x) out += Num(At(gen, place, x, y));
    }
    return out;
}

TEST(EnemyGrids, PathsAvoidWhatIsAboveTheFloorsAndEntitiesKeepOffIt) {
    GeneratorRun run;
    run.body = [&run](CInstance* c) {
        CInstance* gen = Build(c, Spec(21, 1, 0, 2));
        if (!gen) return run.Report("no generator");
        // The real level's grid first: blocked exactly above the floor codes.
        std::string mismatch;
        const double grid = script::Get(gen, var::grid);
        // 21 is the highest code that stays open. Cells that disagree are listed by position, so a
        // failure shows where.
        for (int32_t y = 0; y < kGridHeight; ++y)
            for (int32_t x = 0; x < kGridWidth; ++x)
                if (Blocked(gen, x, y) != (At(gen, grid, x, y) > 21)) mismatch += " " + std::to_string(x) + "," + std::to_string(y);
        run.Report("built level:" + (mismatch.empty() ? std::string(" blocked above the floors") : mismatch));

        DropEnemyGrids(gen);
        // Cleared cells hold code 0, which is not above the floors, and are not free either. They
        // must therefore come out neither blocked nor marked.
        gridpicture::Fill(gen, grid, 0);
        gridpicture::Fill(gen, script::Get(gen, var::free_grid), 0);
        // A wall in the grid's own corner: its three neighbours lose their marks, while 2,0 and
        // 0,2 keep theirs, so the grid's edge does not count as blocked.
        DrawLevel(gen, 0, 0, {"#ff", "fff", "fff"});
        DrawLevel(gen, 10, 5,
                  {"ffffffffff",
                   "ff#fffffff",
                   "ffff13ffff",
                   "fFfffffffx",
                   "tfffffffBf"});
        generator::GenLocals locals;
        generator::MakeEnemyGrids(gen, gen, locals);
        run.Report("blocked " + BlockedList(gen));
        run.Report("corner " + Marks(gen, 0, 0, 3, 3));
        run.Report("field " + Marks(gen, 10, 5, 10, 5));
        // Nothing is marked outside the two drawn places.
        int32_t elsewhere = 0;
        const double place = script::Get(gen, var::enemy_place_grid);
        for (int32_t y = 0; y < kGridHeight; ++y)
            for (int32_t x = 0; x < kGridWidth; ++x) {
                // These bounds repeat the position and size of the two drawings and must change
                // with them.
                const bool drawn = (x < 3 && y < 3) || (x >= 10 && x < 20 && y >= 5 && y < 10);
                if (!drawn && At(gen, place, x, y) != 0) ++elsewhere;
            }
        run.Report("marked elsewhere " + std::to_string(elsewhere) + ", size " +
                   Num(Call(gen, "ds_grid_width", {place})) + "x" + Num(Call(gen, "ds_grid_height", {place})));
        Sweep(c);
    };
    // In the field, the wall at 12,6 clears the marks of all eight cells around it, diagonals
    // included, so the first row reads 1000 before its ones begin. Both dirt cells block paths,
    // but only the one with code 23 gets a mark, a 2, although its left neighbour is blocked. Code
    // 21 at 11,8 stays open to paths, yet has no mark because the track at 10,9 touches it
    // diagonally.
    EXPECT_EQ(run.Go(),
              "built level: blocked above the floors\n"
              "blocked 0,0 12,6 14,7 15,7 10,9 18,9\n"
              "corner 001|001|111\n"
              "field 1000111111|1000000111|1000020111|0010000000|0011111000\n"
              "marked elsewhere 0, size 30x18\n");
}

struct LevelCase {
    const char* name;
    double location, tOn;
    const char* expected;  // blocked cells, whether marks were made, the layout's obstacles
};

TEST(EnemyGrids, TheShopIsFreeAndOnlyLayoutLevelsOutsideTournamentsAddObstacles) {
    const LevelCase cases[] = {
        {"an area level", 0, 0, "blocked 5,5 6,5, marks, no layout obstacles"},
        {"a boss level", 1, 0, "blocked 5,5 6,5, marks, layout obstacles of 14"},
        {"a single-layout level", 3, 0, "blocked 5,5 6,5, marks, layout obstacles of 14"},
        {"the shop", 2, 0, "blocked none, no marks, no layout obstacles"},
        {"a boss level in a tournament", 1, 1, "blocked 5,5 6,5, marks, no layout obstacles"},
        {"a single-layout level in a tournament", 3, 1, "blocked 5,5 6,5, marks, no layout obstacles"},
        {"the shop in a tournament", 2, 1, "blocked none, no marks, no layout obstacles"},
    };
    GeneratorRun run;
    std::vector<std::string> obstacles;
    // Keeps calls made while Build lays out the level from being recorded; only the direct call of
    // the step counts.
    bool watching = false;
    run.harness.WatchScript(game::row::AdditionalEnemyGridChanges,
                            [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
                                if (!watching) return;
                                // The argument count is checked before args[0] is read. A call
                                // from another object or with other arguments is recorded as text
                                // that matches no expected line.
                                obstacles.push_back(self && self->objectIndex == kLevelGenerator && argc == 1
                                                        ? Num(ScriptValue_ToReal(*args[0]))
                                                        : "a wrong call");
                            });
    run.body = [&](CInstance* c) {
        for (const LevelCase& tc : cases) {
            CInstance* gen = Build(c, Spec(2, 1, 1, 2));
            if (!gen) {
                run.Report(std::string(tc.name) + ": no generator");
                // The remaining cases still run, and the reported line makes the comparison fail.
                continue;
            }
            DropEnemyGrids(gen);
            const double grid = script::Get(gen, var::grid);
            gridpicture::Fill(gen, grid, 0);
            gridpicture::Fill(gen, script::Get(gen, var::free_grid), 0);
            // Drawn at 4,4, the wall falls on 5,5 and the dirt on 6,5, the two blocked cells
            // expected everywhere but in the shop.
            DrawLevel(gen, 4, 4, {"fff", "f#1", "fff"});
            script::Set(gen, var::enemy_place_grid, -7);
            script::Set(gen, var::map_number, 14);
            // Set after Build, so each case starts from a level built the same way and only the
            // step sees the case's location and tournament flag.
            script::SetGlobal(var::level_location, tc.location);
            script::SetGlobal(var::t_on, tc.tOn);
            obstacles.clear();
            watching = true;
            generator::GenLocals locals;
            generator::MakeEnemyGrids(gen, gen, locals);
            watching = false;
            const bool marks = script::Get(gen, var::enemy_place_grid) != -7;
            std::string line = "blocked " + BlockedList(gen) + (marks ? ", marks" : ", no marks");
            if (obstacles.empty()) line += ", no layout obstacles";
            // One entry per recorded call, so a repeated call would show up twice in the line.
            for (const std::string& o : obstacles) line += ", layout obstacles of " + o;
            run.Report(std::string(tc.name) + ": " + line);
            // Cleared before the next Build, which would otherwise start with the tournament flag
            // still on.
            script::SetGlobal(var::t_on, 0);
            Sweep(c);
        }
    };
    std::string expected;
    for (const LevelCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

}  // namespace enemy_grids
