// Big objects into the level grid (free rectangles in scan order, by a
// seeded chance, up to the call's limit, with the rift arena's corners and
// the clearance above), the level objects' depth and animation set-up, the
// breakable decor's hit box, and the generator's and tournament boxes'
// event rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/ObjectDef.h"
#include "tests/game/common/FrameFactorSupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/generator/GridPicture.h"

namespace level_objects {

using namespace gentest;
using gridpicture::DrawLog;
using gridpicture::Legend;

constexpr int32_t kTournamentBoxes = game::object::o_tournament_boxes;
constexpr double kGridKind = 5;  // ds_exists' kind of a ds_grid

// ---------------------------------------------------------------------------
// Big objects

// The ten arguments of one placement call.
struct Place {
    // The order is that of the row's arguments: PlaceRow passes them in this order, and the pass
    // test fills a Place from recorded arguments 0 to 9 by position, so a reordered field would
    // silently change the meaning of every case. `chance` is the top of an inclusive draw and only
    // a draw equal to it places something: 0 always places, 2 places one time in three.
    double wide, high, chance, limit, variants;
    // A draw from 0 to variants - 1 picks the entry. With `variants` above the number of codes
    // filled in, the remaining zeros act as blanks: variants 4 over {1090, 1100, 0, 0} gives an
    // object for draws 0 and 1 and code 0 for draws 2 and 3.
    double codes[4];
    // A switch rather than a distance: anything above 0 tests the same two rows, which is why the
    // cases with 1 and 2 expect identical results.
    double clearance;
};

// A plain copy of the level grid, so that the model can work on it and the result be compared in
// one step without touching the game's own grid. It is stored row by row; there is no bounds
// check, so callers keep x below kGridWidth and y below kGridHeight.
struct Cells {
    std::vector<double> v = std::vector<double>(size_t(kGridWidth * kGridHeight), 0.0);
    double& operator()(int32_t x, int32_t y) { return v[size_t(y * kGridWidth + x)]; }
    double operator()(int32_t x, int32_t y) const { return v[size_t(y * kGridWidth + x)]; }
    // Exact comparison of doubles is wanted here, as the cells hold whole codes and a difference
    // of any size means a wrong grid.
    bool operator==(const Cells& o) const { return v == o.v; }
};

Cells ReadCells(CInstance* gen) {
    Cells c;
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x) c(x, y) = Cell(gen, x, y);
    return c;
}

// The counterpart of ReadCells. It writes every cell back, so after it the live grid and the copy
// are the same and both the row and the model start from one state.
void WriteCells(CInstance* gen, const Cells& c) {
    const double grid = script::Get(gen, var::grid);
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x) Call(gen, "ds_grid_set", {grid, double(x), double(y), c(x, y)});
}

// Runs the real row with the generator as self, which is where it finds the grid, the layout
// number and the big_count and big_limit variables. The return value is 0 for a normal call, as
// the rule test demands.
double PlaceRow(CInstance* gen, const Place& p) {
    return script::ScriptReal(gen, gen, game::row::PlaceBigObject, p.wide, p.high, p.chance, p.limit, p.variants,
                              p.codes[0], p.codes[1], p.codes[2], p.codes[3], p.clearance);
}

// The placement rules written out again, on the draws the row asked for and
// the values they gave; a draw asked for differently is a fault.
struct Model {
    // Both are references, so the log's entries and the replayed values must outlive the model,
    // and the log must not be cleared while it runs. Entry k of one belongs to entry k of the
    // other.
    const std::vector<DrawLog::Entry>& asked;
    const std::vector<double>& gave;
    // Index of the next unused draw. It starts at 0 for a log holding one call, or at the call's
    // mark when the log covers a whole level build; after Run it tells where the row's draws
    // should have ended.
    size_t next = 0;
    // Only the first mismatch is kept. Once the row and the rules disagree on one draw, all later
    // ones are out of step and would say nothing useful.
    std::string fault;

    // Stands in for an irandom(n) call: it checks that the row asked for the same draw at this
    // point and hands out the value the row got. On a fault it returns -1, which matches no chance
    // and no variant index, and `next` stays put, so it can never run past the log's size.
    double Irand(double n) {
        if (!fault.empty()) return -1;
        if (next >= asked.size()) {
            fault = "draw " + std::to_string(next) + " i" + Num(n) + " missing";
            return -1;
        }
        const DrawLog::Entry& e = asked[next];
        if (e.range || e.a != n) {
            fault = "draw " + std::to_string(next) + " is " + DrawLog::Text(e) + ", not i" + Num(n);
            return -1;
        }
        return gave[next++];
    }
    // The objects one call places into `cells`.
    int32_t Run(Cells& cells, const Place& p, bool corners) {
        // Scanning goes row by row and, within a row, left to right. The order decides the result,
        // because each placed object changes the sums of later rectangles and each accepted
        // rectangle uses up draws.
        int32_t count = 0;
        // A start in the last row is left out, while one in the last column is allowed and
        // clipped. With 18 rows the last start is row 16, which is what the case with a strip at
        // 5,17 shows.
        for (int32_t i = 0; i <= kGridHeight - 2; ++i) {
            for (int32_t j = 0; j < kGridWidth; ++j) {
                // Tested before any draw, so a limit that is reached, or is 0 from the start, ends
                // the drawing as well as the placing. The case with limit 2 therefore has 4 draws,
                // two for each object.
                if (!fault.empty() || count >= p.limit) continue;
                // On the corner layout a start must lie in rows 0 to 4 and in columns 0 to 6 or
                // from 19 on. Only the start is tested: an object begun at column 6 may still
                // cover column 7.
                if (corners && !((i <= 4 || i > 16) && (j < 7 || j > 18))) continue;
                // The rectangle is cut at the right and bottom edges instead of being refused. A
                // 2x2 object at 29,16 in a grid 30 wide becomes one column of two cells: the start
                // and one covered cell.
                const int32_t x2 = std::min(j + int32_t(p.wide) - 1, kGridWidth - 1);
                const int32_t y2 = std::min(i + int32_t(p.high) - 1, kGridHeight - 1);
                double sum = 0;
                for (int32_t y = i; y <= y2; ++y)
                    for (int32_t x = j; x <= x2; ++x) sum += cells(x, y);
                // The sum decides, not the single cells. A hole of -1 next to a floor of 1 adds up
                // to 0 and counts as free, while a lone 1 or a lone -1 blocks the place.
                if (sum != 0) continue;
                // Drawn only for a free rectangle. When it fails, the variant is not drawn, so
                // such a place costs one draw and an accepted one costs two.
                if (Irand(p.chance) != p.chance) continue;
                const double v = Irand(p.variants - 1);
                if (!fault.empty()) continue;
                // An index outside the four codes gives 0 instead of reading past the array. This
                // also covers the -1 of a faulted draw, although the line above has already left
                // by then.
                const double code = v >= 0 && v <= 3 ? p.codes[int32_t(v)] : 0;
                bool refused = false;
                // This comes after both draws, so a refused place has still used them: in the
                // clearance field 8 free regions make 16 draws though only 4 objects are placed.
                // Starts up to row 3 skip the test, which keeps row i - 3 inside the grid; a start
                // in row 4 looks at rows 2 and 1. Codes 1 to 49 refuse; 50, 0 and negative values
                // do not.
                if (p.clearance > 0 && i > 3)
                    for (int32_t row : {i - 2, i - 3})
                        for (int32_t m = j; m <= x2; ++m) refused = refused || (cells(m, row) > 0 && cells(m, row) < 50);
                if (refused) continue;
                // The whole rectangle gets code + 1 first and the start cell is then overwritten
                // with the code itself, so the order matters. A 2x2 object with code 1000 leaves
                // one 1000 and three 1001. A blank leaves 0 at its start and 1 in the other cells,
                // and it still counts towards the limit.
                for (int32_t y = i; y <= y2; ++y)
                    for (int32_t x = j; x <= x2; ++x) cells(x, y) = code + 1;
                cells(j, i) = code;
                ++count;
            }
        }
        return count;
    }
};

// "i0 i0 i0 i3" as "i0*3 i3"; "-" for none.
std::string Runs(const std::vector<DrawLog::Entry>& entries) {
    // Shortens a log to runs of equal draws so that an expected text such as "i0*12" stays
    // readable. Equality is by the printed text, so draws of a different kind or bound are never
    // merged.
    std::string out;
    for (size_t k = 0; k < entries.size();) {
        size_t n = k;
        while (n < entries.size() && DrawLog::Text(entries[n]) == DrawLog::Text(entries[k])) ++n;
        out += (out.empty() ? "" : " ") + DrawLog::Text(entries[k]) + (n - k > 1 ? "*" + std::to_string(n - k) : "");
        k = n;
    }
    return out.empty() ? "-" : out;
}

// The cells of the listed rows and columns as "x,y", in scan order.
std::string Lattice(const std::vector<int32_t>& rows, const std::vector<int32_t>& columns) {
    std::string out;
    for (int32_t y : rows)
        for (int32_t x : columns) out += (out.empty() ? "" : " ") + std::to_string(x) + "," + std::to_string(y);
    return out;
}
// Both ends are included when the step lands on them: Every(0, 28, 2) gives the 15 values 0 to 28.
// The step must be positive, or the loop would not end.
std::vector<int32_t> Every(int32_t from, int32_t to, int32_t step) {
    std::vector<int32_t> out;
    for (int32_t n = from; n <= to; n += step) out.push_back(n);
    return out;
}

// The letters sit on the borders of the clearance rule: 1 and 49 are the lowest and highest codes
// that refuse a place, 50 is the first that does not, and -1 is a hole that can cancel a floor of
// 1 in a sum.
const Legend kLegend{{{'.', 0}, {'f', 1}, {'F', 49}, {'#', 50}, {'h', -1}}};

struct Patch {
    int32_t x, y;
    std::vector<std::string> rows;
};

// One hand-made grid and one call on it. The grid is filled with `fill`, then the patches are
// drawn in order, so a later patch wins where two overlap. With a fill of 50 nothing outside the
// patches sums to 0, so only the drawn regions can take an object.
struct RuleCase {
    std::string name;
    double fill;  // every cell, before the patches
    std::vector<Patch> patches;
    Place place;
    double area, location, map;  // what the corner rule looks at
    std::string expected;        // where, how many cells covered, count of limit, the draws
};

// Regions of four free cells with floor, holes or nothing two and three rows above.
const std::vector<Patch> kClearanceField = {
    {1, 6, {"..", ".."}},  {1, 4, {"f"}},   // floor two rows above: refused
    {5, 6, {"..", ".."}},  {6, 3, {"F"}},   // the last floor code three rows above, last column: refused
    {9, 6, {"..", ".."}},  {9, 5, {"f"}},   // the row right above does not count
    {13, 6, {"..", ".."}}, {15, 4, {"f"}},  // a column past the object does not count
    {17, 6, {"..", ".."}}, {17, 4, {"h"}},  // a hole is no floor
    {21, 2, {"..", ".."}}, {21, 0, {"f"}},  // rows up to 3 are never tested
    {24, 4, {"..", ".."}}, {24, 1, {"f"}},  // row 4 is: its row 1 counts
    {29, 6, {".", "."}},   {29, 4, {"f"}},  // at the right edge only the columns in the grid are read
};

TEST(BigObjectRules, FreeRectanglesTakeObjectsInScanOrderUnderTheLimitCornerAndClearanceRules) {
    // The plainest call: 2x2, chance 0 and one variant. Both of its draws are then irandom(0),
    // which can only give 0, so every free rectangle is taken and the outcome does not depend on a
    // seed.
    const Place open{2, 2, 0, 99, 1, {1000, 0, 0, 0}, 0};
    auto with = [](Place p, double limit, double clearance) {
        p.limit = limit;
        p.clearance = clearance;
        return p;
    };
    const std::vector<Patch> field = {{2, 2, {"......", "......", "......", "......"}}};
    // What an empty grid yields without the corner rule: 9 rows by 15 columns of starts make 135
    // objects, each covering 3 more cells, so 405 covered cells and 270 draws. The three cases
    // that use it each change one of area, location and layout number, showing that the corner
    // rule needs all three.
    const std::string lattice = Lattice(Every(0, 16, 2), Every(0, 28, 2));
    const std::vector<RuleCase> cases = {
        {"an open field", 50, field, open, 0, 0, 0, "at 2,2 4,2 6,2 2,4 4,4 6,4; covers 18; count 6 of 99; draws i0*12"},
        {"the limit ends the draws", 50, field, with(open, 2, 0), 0, 0, 0, "at 2,2 4,2; covers 6; count 2 of 2; draws i0*4"},
        {"a limit of 0", 50, field, with(open, 0, 0), 0, 0, 0, "at -; covers 0; count 0 of 0; draws -"},
        {"sums, not cells, must be 0", 50,
         {{10, 10, {"hf", ".."}}, {14, 10, {"f.", ".."}}, {18, 10, {"h.", ".."}}}, open, 0, 0, 0,
         "at 10,10; covers 3; count 1 of 99; draws i0*2"},
        {"the far corner is clipped, the last row never starts one", 50, {{29, 16, {".", "."}}, {5, 17, {".."}}}, open,
         0, 0, 0, "at 29,16; covers 1; count 1 of 99; draws i0*2"},
        {"clearance 1", 50, kClearanceField, with(open, 99, 1), 0, 0, 0,
         "at 21,2 9,6 13,6 17,6; covers 12; count 4 of 99; draws i0*16"},
        {"clearance 2", 50, kClearanceField, with(open, 99, 2), 0, 0, 0,
         "at 21,2 9,6 13,6 17,6; covers 12; count 4 of 99; draws i0*16"},
        {"no clearance", 50, kClearanceField, open, 0, 0, 0,
         "at 21,2 24,4 1,6 5,6 9,6 13,6 17,6 29,6; covers 22; count 8 of 99; draws i0*16"},
        {"the rift arena: corners only", 0, {}, with(open, 999, 0), 5, 1, 132,
         "at " + Lattice({0, 2, 4}, {0, 2, 4, 6, 19, 21, 23, 25, 27, 29}) + "; covers 84; count 30 of 999; draws i0*60"},
        {"the rift boss on another layout", 0, {}, with(open, 999, 0), 5, 1, 131,
         "at " + lattice + "; covers 405; count 135 of 999; draws i0*270"},
        {"layout 132 in the dungeon", 0, {}, with(open, 999, 0), 4, 1, 132,
         "at " + lattice + "; covers 405; count 135 of 999; draws i0*270"},
        {"layout 132 on a special level", 0, {}, with(open, 999, 0), 5, 3, 132,
         "at " + lattice + "; covers 405; count 135 of 999; draws i0*270"},
    };
    GeneratorRun run;
    DrawLog log;
    log.Watch(run.harness);
    run.body = [&](CInstance* c) {
        // One generator serves all cases. Its level does not matter, because the grid is repainted
        // and everything the corner rule reads is set again before each call.
        CInstance* gen = Build(c, Spec(1, 1, 0, 1));
        if (!gen) {
            run.Report("no generator");
            return;
        }
        const double grid = script::Get(gen, var::grid);
        for (const RuleCase& tc : cases) {
            gridpicture::Fill(gen, grid, tc.fill);
            for (const Patch& p : tc.patches) gridpicture::Draw(gen, grid, p.x, p.y, p.rows, kLegend);
            script::SetGlobal(var::world_number, tc.area);
            script::SetGlobal(var::level_location, tc.location);
            script::Set(gen, var::map_number, tc.map);
            // A value no call can leave behind. The case with limit 0 places nothing, so without
            // this it could not show that the row resets the count itself.
            script::Set(gen, var::big_count, -5);
            log.entries.clear();
            // Logging covers the placement call alone; draws made by the build or by the drawing
            // of patches would otherwise appear in the expected text.
            log.on = true;
            const double result = PlaceRow(gen, tc.place);
            log.on = false;
            std::string at, line;
            int32_t covers = 0;
            for (int32_t y = 0; y < kGridHeight; ++y)
                for (int32_t x = 0; x < kGridWidth; ++x) {
                    const double v = Cell(gen, x, y);
                    // The start is told from the rest by its code: 1000 marks where an object
                    // stands and 1001 a cell it covers. Each case uses a single code, so codes[0]
                    // is enough.
                    if (v == tc.place.codes[0]) at += (at.empty() ? "" : " ") + std::to_string(x) + "," + std::to_string(y);
                    covers += v == tc.place.codes[0] + 1;
                }
            line = tc.name + ": at " + (at.empty() ? "-" : at) + "; covers " + std::to_string(covers) + "; count " +
                   Num(script::Get(gen, var::big_count)) + " of " + Num(script::Get(gen, var::big_limit)) +
                   "; draws " + Runs(log.entries);
            // Added only when it is not 0, so the expected texts need not mention it and any other
            // result makes the comparison fail.
            if (result != 0) line += "; result " + Num(result);
            run.Report(line);
        }
    };
    std::string expected;
    for (const RuleCase& tc : cases) expected += tc.name + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// Real level grids with their big objects taken out, each row placed by the
// row with a seed's draws and again by the rules on the values they gave.
struct ModelCase {
    const char* name;
    LevelSpec level;
    Place place;
};

TEST(BigObjectRules, SeededDrawsPlaceAsTheRulesSayOnRealGrids) {
    const std::vector<ModelCase> cases = {
        {"graveyard 4x4 of two codes", Spec(2, 1, 1, 2), {4, 4, 2, 99, 2, {1030, 1040, 0, 0}, 1}},
        {"red forest blanks among four", Spec(3, 1, 2, 3), {2, 2, 5, 50, 4, {1090, 1100, 0, 0}, 1}},
        {"swamp 3x3 with clearance", Spec(4, 1, 0, 4), {3, 3, 7, 8, 1, {1060, 0, 0, 0}, 1}},
        {"a tight limit", Spec(5, 1, 3, 2), {2, 2, 1, 3, 3, {1080, 1090, 1100, 0}, 0}},
        {"the rift arena's corners", Spec(6, 1, 5, 0, 1), {2, 2, 2, 99, 1, {1050, 0, 0, 0}, 0}},
        {"a dungeon level", Spec(7, 1, 4, 5), {3, 2, 3, 99, 2, {1050, 1070, 0, 0}, 0}},
    };
    GeneratorRun run;
    DrawLog log;
    log.Watch(run.harness);
    run.body = [&](CInstance* c) {
        for (const ModelCase& tc : cases) {
            Sweep(c);
            CInstance* gen = Build(c, tc.level);
            if (!gen) {
                run.Report(std::string(tc.name) + ": no generator");
                continue;
            }
            Cells before = ReadCells(gen);
            // Codes from 1000 up belong to big objects and the cells they cover. Setting them to 0
            // makes those places free again, so the call has real gaps of a real level to fill.
            for (double& v : before.v)
                if (v >= 1000) v = 0;
            WriteCells(gen, before);
            const double seedNumber = 500 + tc.level.seed;
            script::Value r;
            // Seeds the generator just before the call, with the same number later given to
            // Replay. Nothing that draws may be put between this and PlaceRow, or the replayed
            // values would no longer belong to the logged draws.
            script::Script(gen, gen, r, game::row::InitiateGenerator, seedNumber);
            log.entries.clear();
            log.on = true;
            PlaceRow(gen, tc.place);
            log.on = false;
            const std::vector<double> gave = log.Replay(gen, seedNumber);
            const bool corners = tc.level.area == 5 && tc.level.location == 1 &&
                                 script::Eq(script::Get(gen, var::map_number), 132);
            Model model{log.entries, gave, 0, ""};
            Cells expected = before;
            // Run changes `expected` in place from the emptied grid to the grid the rules give,
            // and the live grid is compared with that below.
            const int32_t count = model.Run(expected, tc.place, corners);
            std::string line = std::string(tc.name) + ":";
            if (!model.fault.empty()) line += " " + model.fault;
            // The model cannot move past the log's end, so a difference here means draws the row
            // made and the rules do not ask for, and the subtraction stays positive.
            if (model.next != log.entries.size()) line += " " + std::to_string(log.entries.size() - model.next) + " draws too many";
            if (!(ReadCells(gen) == expected)) line += " the grid differs";
            if (!script::Eq(script::Get(gen, var::big_count), count))
                line += " big_count " + Num(script::Get(gen, var::big_count)) + " for " + std::to_string(count);
            // A run that places nothing would agree with the rules without testing much, so it
            // gets its own wording and fails the expected text.
            line += count > 0 ? " as the rules say, some placed" : " none placed";
            run.Report(line + (corners ? ", corners only" : ""));
        }
    };
    std::string expected;
    // The suffix here follows from area and location alone, while the reported line also requires
    // layout 132. The test thus also holds the rift's boss level to that layout.
    for (const ModelCase& tc : cases)
        expected += std::string(tc.name) + ": as the rules say, some placed" +
                    (tc.level.location == 1 && tc.level.area == 5 ? ", corners only" : "") + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// What the generator's own placement pass asks: every call, watched as the
// level is built, does what the rules say with the level's own draws, from
// the grid it finds to the grid the next step finds.
struct PassCase {
    const char* name;
    LevelSpec level;
    int32_t calls;
};

TEST(BigObjectRules, TheGeneratorsPassPlacesEachRowAsTheRulesSay) {
    const std::vector<PassCase> cases = {
        {"swamp", Spec(3, 1, 0, 2), 9},           {"graveyard", Spec(3, 1, 1, 2), 5},
        {"red forest", Spec(3, 1, 2, 2), 9},      {"dried-out lake", Spec(3, 1, 3, 2), 11},
        {"dungeon", Spec(3, 1, 4, 2), 10},        {"rift", Spec(3, 1, 5, 2), 11},
        {"swamp, loop 2", Spec(21, 2, 0, 5), 9},  {"graveyard boss", Spec(4, 1, 1, 0, 1), 5},
        {"rift boss", Spec(8, 1, 5, 0, 1), 11},   {"dried-out lake, locked", Spec(6, 1, 3, 1, 3), 11},
    };
    // State at the start of one call. Because a call is seen only as it begins, its results are
    // read from the next call's record: the grid in `before`, the end of its draws in `mark`, and
    // its count and limit.
    struct Seen {
        Place place;
        Cells before;
        size_t mark;
        double count, limit;  // what the call before left
    };
    std::vector<Seen> calls;
    bool watching = false, after = false;
    Cells afterLast;
    size_t afterMark = 0;
    double afterCount = 0;
    GeneratorRun run;
    DrawLog log;
    // The level generator alone is recorded, and only while a level is being built. The grid is
    // copied at once because the call that follows changes it.
    run.harness.WatchScript(game::row::PlaceBigObject, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!watching || !self || self->objectIndex != kLevelGenerator) return;
        double a[10] = {};
        for (int k = 0; k < argc && k < 10; ++k) a[k] = args[k] ? ScriptValue_ToReal(*args[k]) : -99999;
        calls.push_back({{a[0], a[1], a[2], a[3], a[4], {a[5], a[6], a[7], a[8]}, a[9]},
                         ReadCells(self),
                         log.entries.size(),
                         script::Get(self, var::big_count),
                         script::Get(self, var::big_limit)});
    });
    // On layout levels the layout's dirt comes right after the last placement.
    run.harness.WatchScript(game::row::SwitchMaps, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        // The last placement has no later call to show its result, so the first SwitchMaps call
        // with 3 as its second argument, after at least one placement, takes that role. The
        // `after` flag keeps later calls of the same kind from overwriting the record.
        if (!watching || after || calls.empty() || argc < 2 || !script::Eq(ScriptValue_ToReal(*args[1]), 3)) return;
        after = true;
        afterLast = ReadCells(self);
        afterMark = log.entries.size();
        afterCount = script::Get(self, var::big_count);
    });
    log.Watch(run.harness);
    run.body = [&](CInstance* c) {
        for (const PassCase& tc : cases) {
            Sweep(c);
            // The records of the level before must go before the build starts, since `mark` counts
            // from the start of this build's log and `after` decides which check the last call
            // gets.
            calls.clear();
            after = false;
            log.entries.clear();
            watching = log.on = true;
            CInstance* gen = Build(c, tc.level);
            watching = log.on = false;
            if (!gen) {
                run.Report(std::string(tc.name) + ": no generator");
                continue;
            }
            // The seed the level's own draws come from, made of loop, area and level: loop 2, area
            // 0, level 5 gives 20005. The whole build is replayed from it, so the values line up
            // with the log from its first entry.
            const double seedNumber = tc.level.loop * 10000 + tc.level.area * 100 + tc.level.level;
            const std::vector<double> gave = log.Replay(gen, seedNumber);
            const bool corners = tc.level.area == 5 && tc.level.location == 1 &&
                                 script::Eq(script::Get(gen, var::map_number), 132);
            std::string faults;
            int32_t placed = 0;
            // Stops at the first call with a fault, so the report names where the pass went wrong.
            // Each call starts from its own recorded grid and mark, not from the model's earlier
            // result.
            for (size_t k = 0; k < calls.size() && faults.empty(); ++k) {
                Model model{log.entries, gave, 0, ""};
                model.next = calls[k].mark;
                Cells cells = calls[k].before;
                const int32_t count = model.Run(cells, calls[k].place, corners);
                placed += count;
                const std::string at = " in call " + std::to_string(k);
                if (!model.fault.empty()) faults += " " + model.fault + at;
                if (k + 1 < calls.size()) {
                    const Seen& next = calls[k + 1];
                    // Equality with the next call's starting grid also shows that nothing else
                    // writes to the grid between two placements.
                    if (!(cells == next.before)) faults += " the grid differs" + at;
                    if (model.next != next.mark) faults += " draws differ" + at;
                    if (!script::Eq(next.count, count) || !script::Eq(next.limit, calls[k].place.limit))
                        faults += " count " + Num(next.count) + " of " + Num(next.limit) + at;
                } else if (after) {
                    if (!(cells == afterLast)) faults += " the grid differs" + at;
                    if (model.next != afterMark) faults += " draws differ" + at;
                    if (!script::Eq(afterCount, count)) faults += " count " + Num(afterCount) + at;
                } else {
                    // An area level's trails come next, with their count first.
                    if (model.next >= log.entries.size() || !log.entries[model.next].range ||
                        log.entries[model.next].a != 2 || log.entries[model.next].b != 4)
                        faults += " the trails' draw does not follow" + at;
                    // Read after the whole build, so it holds only as long as no later step of the
                    // build changes big_count.
                    if (!script::Eq(script::Get(gen, var::big_count), count)) faults += " count" + at;
                }
            }
            std::string line = std::string(tc.name) + ": " + std::to_string(calls.size()) + " calls";
            line += faults.empty() ? " as the rules say" : faults;
            run.Report(line + (placed > 0 ? ", some placed" : ", none placed") + (corners ? ", corners only" : ""));
        }
    };
    std::string expected;
    for (const PassCase& tc : cases)
        expected += std::string(tc.name) + ": " + std::to_string(tc.calls) + " calls as the rules say, some placed" +
                    (tc.level.area == 5 && tc.level.location == 1 ? ", corners only" : "") + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Level objects

struct DepthCase {
    const char* object;
    double x, y, madeAt;
    double depth;
};

TEST(LevelObjectDepth, MadeLevelObjectsTakeMinusYLessSixteenWhateverDepthTheyAreMadeAt) {
    // The depth is -y - 16 and the depth passed at creation has no effect: y 10.5 made at -300
    // gives -26.5, and y -40 gives 24, since a negative y turns the sign.
    const DepthCase cases[] = {
        {"o_LevelObject", 40, 0, 0, -16},         {"o_LevelObject", 40, 100, 5, -116},
        {"o_LevelObject", 0, -40, 0, 24},         {"o_LevelObject", 8, 10.5, -300, -26.5},
        {"o_swamp_wall_00", 48, 64, 0, -80},      {"o_LevelObject_Anim", 0, 100, 0, -116},
        {"o_Destruct", 0, 200, 7, -216},          {"o_swamp_roots", 224, 128, 0, -144},
        {"o_graveyard_statue_01", 32, 256, 3, -272},
    };
    GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const DepthCase& tc : cases) {
            const double id = Call(c, "instance_create_depth", {tc.x, tc.y, tc.madeAt, double(Object_FindIndex(tc.object))});
            CInstance* made = InstanceHash::Find(int32_t(id));
            run.Report(std::string(tc.object) + " at y " + Num(tc.y) + ": " +
                       (made ? "depth " + Num(made->depth) : std::string("not made")));
            if (made) Call(made, "instance_destroy", {});
        }
    };
    std::string expected;
    for (const DepthCase& tc : cases)
        expected += std::string(tc.object) + " at y " + Num(tc.y) + ": depth " + Num(tc.depth) + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// delta_alarm as the parent's Create leaves it for the animated object's own set-up.
struct AnimCase {
    const char* name;
    const char* object;
    int32_t entries;  // -1: no array; -2: a text
};

// Gives the length of the array's first row and its entries as text, or "no array" for anything
// else, such as an unset variable or a text. The length is part of the result because the set-up
// may lengthen an array but is expected never to shorten it.
std::string AlarmArray(CInstance* self) {
    ScriptValue v;
    v.InitUnset();
    script::Read(self, var::delta_alarm.slot, v);
    std::string out;
    if (v.Kind() != kKindArray || !v.arr || v.arr->rowCount < 1) {
        out = "no array";
    } else {
        const int32_t n = v.arr->rows[0].length;
        out = std::to_string(n) + ":";
        for (int32_t i = 0; i < n; ++i) out += " " + Num(script::Get(self, var::delta_alarm, i));
    }
    // Reached on both paths, so whatever Read put into the value is released even when it was not
    // an array.
    v.Free();
    return out;
}

TEST(LevelObjectAnim, AnimatedObjectsStartStillWithTwelveIdleAlarmsAfterTheirParentsCreate) {
    const AnimCase cases[] = {
        {"no array", "o_LevelObject_Anim", -1},
        {"a text", "o_LevelObject_Anim", -2},
        {"three entries", "o_Destruct", 3},
        {"fifteen entries", "o_graveyard_statue_01", 15},
    };
    // Set only around the creation of a case's object. The hook below does nothing while it is
    // null, so other level objects created in the run keep their own values.
    const AnimCase* current = nullptr;
    GeneratorRun run;
    // Inside the inherited Create (the solid level object's): what the parent
    // leaves, which the animated object's own set-up then replaces.
    run.harness.WatchEvent(game::event::o_LevelObject_Create_0, [&](CInstance* self, CInstance*) {
        if (!current) return;
        script::Set(self, var::delta_image_speed, 5);
        script::Set(self, var::delta_alarms, 3);
        if (current->entries == -2) {
            script::Value text("held");
            script::Write(self, var::delta_alarm.slot, *text);
        }
        // The negative entry counts of the first two cases make this loop run zero times, leaving
        // delta_alarm unset or holding the text. The 9s show what the set-up overwrites: of
        // fifteen entries the first twelve become 0 and the last three stay 9.
        for (int32_t i = 0; i < current->entries; ++i) script::Set(self, var::delta_alarm, 9, i);
    });
    run.body = [&](CInstance* c) {
        for (const AnimCase& tc : cases) {
            current = &tc;
            const double id = Call(c, "instance_create_depth", {16, 48, 0, double(Object_FindIndex(tc.object))});
            current = nullptr;
            CInstance* made = InstanceHash::Find(int32_t(id));
            if (!made) {
                run.Report(std::string(tc.name) + ": not made");
                continue;
            }
            run.Report(std::string(tc.name) + ": speed " + Num(script::Get(made, var::delta_image_speed)) +
                       ", counted " + Num(script::Get(made, var::delta_alarms)) + ", depth " + Num(made->depth) +
                       ", alarms " + AlarmArray(made));
            Call(made, "instance_destroy", {});
        }
    };
    const std::string twelve = "12: 0 0 0 0 0 0 0 0 0 0 0 0";
    EXPECT_EQ(run.Go(), "no array: speed 0, counted 0, depth -64, alarms " + twelve + "\n" +
                            "a text: speed 0, counted 0, depth -64, alarms " + twelve + "\n" +
                            "three entries: speed 0, counted 0, depth -64, alarms " + twelve + "\n" +
                            // The statue's own Create then counts its one cooldown alarm.
                            "fifteen entries: speed 0, counted 1, depth -64, alarms 15: 0 0 0 0 0 0 0 0 0 0 0 0 9 9 9\n");
}

// The End Step an animated object inherits: without a speed it stays still,
// and an alarm past the counted ones is never counted down.
TEST(LevelObjectAnim, WithoutSpeedOrCountedAlarmsTheEndStepLeavesAnObjectStill) {
    gameharness::GameHarness harness;
    gametest::UseGameTable(harness);
    gametest::KeepTestFrameFactor(harness);
    // Ids are kept rather than pointers, since the objects must be looked up again some frames
    // later and may be gone by then.
    std::vector<int32_t> ids;
    harness.beforeFrame = [&](int32_t frame) {
        script::SetGlobal(var::dtr, 1.0);
        if (frame == 1) {
            for (int k = 0; k < 2; ++k) {
                const double id = script::BuiltinReal(nullptr, nullptr, game::builtin::instance_create_depth, 64.0,
                                                      64.0, 0.0, double(Object_FindIndex("o_graveyard_statue_01")));
                CInstance* self = InstanceHash::Find(int32_t(id));
                if (!self) {
                    harness.Report("not made");
                    return;
                }
                ids.push_back(self->id);
                script::Set(self, var::image_speed, 1);
                // Both objects start with the same alarm of 2 and image_speed 1, so the different
                // results come only from the counted alarms and delta_image_speed set below.
                script::Set(self, var::delta_alarm, 2, 0);
                // The second counts its first alarm and animates at half speed.
                if (k == 1) {
                    script::Set(self, var::delta_alarms, 1);
                    script::Set(self, var::delta_image_speed, 0.5);
                } else {
                    // The statue's own Create counts its cooldown alarm; this one counts none.
                    script::Set(self, var::delta_alarms, 0);
                }
            }
        }
        // Four frames are more than the alarm of 2 needs to run out, so the object with a counted
        // alarm shows 0 while the other still shows its 2. If a creation failed, the report holds
        // just that message and the comparison fails.
        if (frame != 5 || ids.size() != 2) return;
        for (size_t k = 0; k < 2; ++k) {
            CInstance* self = InstanceHash::Find(ids[k]);
            if (!self) {
                harness.Report("gone");
                continue;
            }
            harness.Report((k ? "counted: " : "still: ") + std::string("image_speed ") +
                           Num(script::Get(self, var::image_speed)) + ", alarm " +
                           Num(script::Get(self, var::delta_alarm, 0)));
        }
    };
    ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 5), 0) << harness.output;
    EXPECT_EQ(harness.report,
              "still: image_speed 0, alarm 2\n"
              "counted: image_speed 0.5, alarm 0\n");
}

// The breakable decor stands at its cell's corner; its hit box covers the
// cell, centre included (where the combination wall looks), and no more.
TEST(BreakableDecor, EachDecorObjectIsFoundAtItsCellsCentreAndNotAtTheNextCells) {
    const char* const decor[] = {"o_swamp_roots", "o_graveyard_bush_00", "o_redforest_plant",
                                 "o_driedoutlake_plant", "o_dungeon_wood", "o_rift_bush"};
    GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const char* name : decor) {
            // Cell (12, 6): corner (224, 128), centre (232, 136).
            const double id = Call(c, "instance_create_depth", {224, 128, 0, double(Object_FindIndex(name))});
            CInstance* made = InstanceHash::Find(int32_t(id));
            if (!made) {
                run.Report(std::string(name) + ": not made");
                continue;
            }
            auto at = [&](double x, double y) {
                // Asking for o_Destruct finds the decor through its parent, as the combination
                // wall's own look-up would need. -4 is the engine's noone; any other id is named,
                // so a leftover object in the cell cannot pass for the tested one.
                const double hit = Call(c, "collision_point", {x, y, double(game::object::o_Destruct), 0, 1});
                return hit == id ? "itself" : hit == -4 ? "none" : "another " + Num(hit);
            };
            // Cells are 16 pixels wide, so the last pixel inside is the corner plus 15, (239,
            // 143), and the neighbours' centres are the corner plus 24 along one axis. A hit box
            // one cell too large would show up there.
            run.Report(std::string(name) + ": centre " + at(232, 136) + ", corner " + at(224, 128) + ", last pixel " +
                       at(239, 143) + ", next cells' centres " + at(248, 136) + " " + at(232, 152));
            // Needed before the next name, because all decor objects are made in the same cell and
            // a remaining one could be found in place of the new one.
            Call(made, "instance_destroy", {});
        }
    };
    std::string expected;
    for (const char* name : decor)
        expected += std::string(name) + ": centre itself, corner itself, last pixel itself, next cells' centres none none\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The generator's and the tournament boxes' event rows

// A made object runs its parents' handler of each event it has none of its
// own of: the Create chain from the made object up, each parent's Create
// reached through event_inherited. No object has a pre-create: each ran only
// its parent's, which the engine does for an object without one.
TEST(GeneratorObjectEvents, EachEventRunsItsOneScriptAndAMadeObjectItsParentsCreates) {
    struct Watch {
        int32_t row;
        const char* name;
    };
    const Watch creates[] = {{game::event::o_Delta_Create_0, "o_Delta"},
                             {game::event::o_LevelObject_Create_0, "o_LevelObject"},
                             {game::event::o_LevelObject_Anim_Create_0, "o_LevelObject_Anim"}};
    const Watch scripts[] = {{game::row::LevelGeneratorCreate, "LevelGeneratorCreate"},
                             {game::row::LevelGeneratorDestroy, "LevelGeneratorDestroy"},
                             {game::row::TournamentBoxesCreate, "TournamentBoxesCreate"},
                             {game::row::TournamentBoxesAlarm0, "TournamentBoxesAlarm0"},
                             {game::row::PauseStep, "PauseStep"},
                             {game::row::SetDepth, "SetDepth"},
                             {game::row::LevelObjectAnimCreate, "LevelObjectAnimCreate"}};
    std::string seen;
    int32_t watched = -1;  // the object whose events are noted
    GeneratorRun run;
    for (const Watch& w : creates)
        run.harness.WatchEvent(w.row, [&, name = w.name](CInstance* self, CInstance*) {
            if (self && self->objectIndex == watched) seen += std::string(" ") + name;
        });
    for (const Watch& w : scripts)
        run.harness.WatchScript(w.row, [&, name = w.name](CInstance* self, CInstance*, int, ScriptValue**) {
            if (self && self->objectIndex == watched) seen += std::string(" ") + name;
        });
    run.body = [&](CInstance* c) {
        // Reports what ran since the last note and empties the list. The destroys come after their
        // object's note, so a watched handler run by one would appear in the next line and break
        // the expected text.
        auto note = [&](const std::string& what) {
            run.Report(what + ":" + (seen.empty() ? " nothing" : seen));
            seen.clear();
        };
        for (const char* name : {"o_LevelObject", "o_LevelObject_Anim", "o_Destruct", "o_swamp_roots"}) {
            watched = Object_FindIndex(name);
            const double id = Call(c, "instance_create_depth", {32, 32, 0, double(watched)});
            note(std::string(name) + " made");
            if (CInstance* made = InstanceHash::Find(int32_t(id))) Call(made, "instance_destroy", {});
        }
        watched = kTournamentBoxes;
        CInstance* boxes = InstanceHash::Find(int32_t(Call(c, "instance_create_depth", {0, 0, 0, double(kTournamentBoxes)})));
        note("boxes made");
        if (boxes) {
            // The pairs are the engine's event type and number: 2 is an alarm and 3 a step, so
            // both handlers run at once without waiting for frames.
            Call(boxes, "event_perform", {2, 0});
            note("boxes' alarm 0");
            Call(boxes, "event_perform", {3, 0});
            note("boxes' step");
            Call(boxes, "instance_destroy", {});
        }
        watched = kLevelGenerator;
        CInstance* gen = Build(c, Spec(1, 1, 0, 1));
        note("generator made");
        if (gen) Call(gen, "instance_destroy", {});
        note("generator destroyed");
    };
    EXPECT_EQ(run.Go(),
              "o_LevelObject made: o_LevelObject SetDepth\n"
              "o_LevelObject_Anim made: o_LevelObject_Anim LevelObjectAnimCreate o_LevelObject SetDepth\n"
              "o_Destruct made: o_LevelObject_Anim LevelObjectAnimCreate o_LevelObject SetDepth\n"
              "o_swamp_roots made: o_LevelObject_Anim LevelObjectAnimCreate o_LevelObject SetDepth\n"
              "boxes made: TournamentBoxesCreate o_Delta\n"
              "boxes' alarm 0: TournamentBoxesAlarm0\n"
              "boxes' step: PauseStep\n"
              "generator made: LevelGeneratorCreate\n"
              "generator destroyed: LevelGeneratorDestroy\n");
}

// The generator's Destroy frees its grid, free_grid and enemy_grid and
// nothing else; a stale free_grid is reported (the run then ends with exit
// code 1, as after any reported error) and the rest still go.
std::string DestroyGenerator(GeneratorRun& run, CInstance* c, bool stale) {
    CInstance* gen = Build(c, Spec(2, 1, 1, 1));
    if (!gen) return "no generator";
    const double grid = script::Get(gen, var::grid), freeGrid = script::Get(gen, var::free_grid);
    const double enemyGrid = script::Get(gen, var::enemy_grid);
    // An mp_grid is judged here by a cell's value: 0 when clear, -1 when blocked or, as expected
    // afterwards, when the grid is gone. Clearing the cell first is what gives the later -1 its
    // meaning.
    Call(gen, "mp_grid_clear_cell", {enemyGrid, 0, 0});
    // Others' structures, made after the generator's.
    const double mine = Call(c, "ds_grid_create", {4, 4});
    Call(c, "ds_grid_set", {mine, 1, 1, 7});
    const double plan = Call(c, "mp_grid_create", {0, 0, 4, 4, 16, 16});
    Call(c, "mp_grid_clear_cell", {plan, 1, 1});
    // Done after the other structures are made, so that none of them can take over the freed index
    // and be destroyed in its place.
    if (stale) Call(c, "ds_grid_destroy", {freeGrid});
    const std::string before = "before: enemy_grid cell " + Num(Call(c, "mp_grid_get_cell", {enemyGrid, 0, 0})) +
                               ", free_grid " + Num(Call(c, "ds_exists", {freeGrid, kGridKind}));
    Call(gen, "instance_destroy", {});
    run.Report(before);
    return "grid " + Num(Call(c, "ds_exists", {grid, kGridKind})) + ", free_grid " +
           Num(Call(c, "ds_exists", {freeGrid, kGridKind})) + ", enemy_grid cell " +
           Num(Call(c, "mp_grid_get_cell", {enemyGrid, 0, 0})) + "; others: grid " +
           Num(Call(c, "ds_grid_get", {mine, 1, 1})) + ", plan cell " + Num(Call(c, "mp_grid_get_cell", {plan, 1, 1}));
}

// Moves on by one character after each match, so overlapping matches count too.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(GeneratorObjectEvents, DestroyFreesExactlyTheGeneratorsThreeStructures) {
    const std::string freed = "grid 0, free_grid 0, enemy_grid cell -1; others: grid 7, plan cell 0\n";
    const std::string bad = "Data structure with index does not exist.";
    {
        GeneratorRun run;
        // DestroyGenerator reports its "before" line itself while the argument is worked out, so
        // that line always precedes the returned one.
        run.body = [&](CInstance* c) { run.Report(DestroyGenerator(run, c, false)); };
        EXPECT_EQ(run.Go(), "before: enemy_grid cell 0, free_grid 1\n" + freed);
        EXPECT_EQ(Occurrences(run.harness.output, bad), 0u) << run.harness.output;
    }
    {
        GeneratorRun run;
        run.body = [&](CInstance* c) { run.Report(DestroyGenerator(run, c, true)); };
        // Calls RunInChild directly to check for exit code 1. The report must still hold both
        // lines, which shows that the remaining structures were freed and the body ran on after
        // the error.
        EXPECT_EQ(run.harness.RunInChild(gametest::GeneratedDataFile(), run.frame + 1), 1) << run.harness.output;
        EXPECT_EQ(run.harness.report, "before: enemy_grid cell 0, free_grid 0\n" + freed);
        EXPECT_EQ(Occurrences(run.harness.output, bad), 1u) << run.harness.output;
        EXPECT_NE(run.harness.output.find("tsl_Script_LevelGeneratorDestroy (line 2)"), std::string::npos)
            << run.harness.output;
    }
}

}  // namespace level_objects
