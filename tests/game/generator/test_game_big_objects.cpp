// Big objects, dirt trails and taken cells: each area's placements are asked
// for in order with their arguments, the trails walk only over free floor
// with the draws in their order, and every cell above the floor codes is
// taken in free_grid; none of it in the shop.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "game/generator/GeneratorSteps.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/generator/GridPicture.h"

namespace big_objects {

using namespace gentest;
using gridpicture::At;
using gridpicture::DrawLog;
using gridpicture::Legend;

// Joins the arguments with single spaces so that a call can be compared as text with a row of the
// tables below, which also works as a count check: a missing or extra argument changes the text. A
// null argument is written as -99999, a number no row holds.
std::string NumberArgs(int argc, ScriptValue** args) {
    std::string out;
    for (int i = 0; i < argc; ++i) out += (i ? " " : "") + Num(args[i] ? ScriptValue_ToReal(*args[i]) : -99999);
    return out;
}

// The placements by area, as width height chance limit variants code0-3 clearance.
const char* const kSwampRows[] = {
    "4 4 20 8 1 1070 0 0 0 1",  "3 3 7 8 1 1060 0 0 0 1",  "3 3 40 1 1 1050 0 0 0 0",
    "3 2 10 1 1 1020 0 0 0 0",  "3 2 10 1 1 1030 0 0 0 0", "3 2 10 1 1 1040 0 0 0 0",
    "2 2 7 2 1 1010 0 0 0 0",   "2 2 15 2 1 1000 0 0 0 1", "2 2 7 99 3 1080 1090 1100 0 0"};
// Each row has ten numbers. "4 4 2 99 2 1030 1040 0 0 1" asks for an object 4 wide and 4 high with
// chance 2, limit 99, two variants with the codes 1030 and 1040, two code places left at 0, and
// clearance 1.
const char* const kGraveyardRows[] = {"4 2 50 1 1 1060 0 0 0 2", "3 4 50 1 1 1050 0 0 0 2",
                                      "4 4 2 99 2 1030 1040 0 0 1", "3 3 2 99 2 1010 1020 0 0 1",
                                      "2 2 3 99 1 1000 0 0 0 0"};
// The variant count is passed on as its own argument and need not equal the number of codes that
// are not 0: the last two rows say 4 and carry two codes. The test compares the text exactly, so
// both have to match the call.
const char* const kRedForestRows[] = {
    "5 3 30 2 1 1060 0 0 0 2", "5 3 30 3 1 1050 0 0 0 2", "3 3 7 1 1 1030 0 0 0 0",
    "3 3 7 1 1 1040 0 0 0 0",  "2 2 30 2 1 1020 0 0 0 0", "2 2 7 1 1 1010 0 0 0 2",
    "2 2 20 1 1 1000 0 0 0 0", "2 2 5 50 4 1090 1100 0 0 1", "2 2 5 99 4 1070 1080 0 0 0"};
const char* const kLakeRows[] = {
    "3 3 500 1 1 1100 0 0 0 0", "3 3 90 1 1 1080 0 0 0 0", "3 3 50 1 1 1090 0 0 0 0", "3 2 190 1 1 1070 0 0 0 0",
    "3 2 60 3 1 1060 0 0 0 1",  "2 2 50 3 1 1010 0 0 0 0", "2 2 40 3 1 1020 0 0 0 0", "2 2 40 1 1 1040 0 0 0 0",
    "2 2 30 2 1 1030 0 0 0 0",  "2 2 50 1 1 1000 0 0 0 0", "2 2 35 1 1 1050 0 0 0 0"};
const char* const kDungeonRows[] = {
    "4 3 100 1 1 1080 0 0 0 0", "4 3 100 1 1 1090 0 0 0 0", "3 2 90 1 1 1050 0 0 0 0", "3 2 70 1 1 1070 0 0 0 0",
    "2 2 150 1 1 1010 0 0 0 0", "2 2 80 1 1 1020 0 0 0 0",  "3 2 70 1 1 1060 0 0 0 0", "2 2 50 1 1 1030 0 0 0 0",
    "2 2 35 1 1 1040 0 0 0 0",  "2 2 100 1 1 1000 0 0 0 0"};
const char* const kRiftRows[] = {
    "4 4 30 1 1 1090 0 0 0 0", "2 2 200 1 1 1050 0 0 0 0", "2 2 300 1 1 1000 0 0 0 0", "2 2 100 1 1 1010 0 0 0 0",
    "4 2 20 1 1 1100 0 0 0 0", "3 2 20 1 1 1080 0 0 0 0",  "3 2 40 1 1 1070 0 0 0 0",  "3 3 10 4 1 1020 0 0 0 0",
    "2 2 20 1 1 1030 0 0 0 0", "2 2 70 1 1 1040 0 0 0 0",  "2 2 25 1 1 1060 0 0 0 0"};

// N is taken from the array, so tables of different lengths need no count of their own. The "|"
// goes between rows only, exactly as the test joins the calls it saw, so the two strings can be
// compared directly.
template <size_t N>
std::string Joined(const char* const (&rows)[N]) {
    std::string out;
    for (const char* r : rows) out += std::string(out.empty() ? "" : "|") + r;
    return out;
}

// One level to build and what its build must ask for. An empty rows string means that no placement
// at all may be asked for.
struct PlacementCase {
    const char* name;
    double area, location;
    std::string rows;      // the placements asked for, in order
    bool layoutDirt;       // the layout's own dirt pass instead of trails
};

// Builds one level per case and compares the calls its creation makes. The watchers note the
// calls, the body turns each case into one line, and the lines are compared as one text, so the
// order of the cases counts too.
TEST(BigObjects, EachAreaAsksForItsPlacementsInOrderAndTheShopForNone) {
    const PlacementCase cases[] = {
        {"swamp", 0, 0, Joined(kSwampRows), false},
        {"graveyard", 1, 0, Joined(kGraveyardRows), false},
        {"red forest", 2, 0, Joined(kRedForestRows), false},
        {"dried-out lake", 3, 0, Joined(kLakeRows), false},
        {"dungeon", 4, 0, Joined(kDungeonRows), false},
        {"rift", 5, 0, Joined(kRiftRows), false},
        {"an unknown area", 7, 0, "", false},
        {"the graveyard's boss level", 1, 1, Joined(kGraveyardRows), true},
        {"a single-layout level in the lake", 3, 3, Joined(kLakeRows), true},
        {"the shop", 2, 2, "", false},
    };
    // The body runs in a child process, so what the watchers collect has to be put into words
    // there and sent through Report; the only thing checked on this side is the text Go returns.
    GeneratorRun run;
    std::vector<std::string> asked;
    std::vector<double> dirtPasses;
    // Only calls made by the level generator itself count; a call with another instance as self is
    // left out of the list.
    run.harness.WatchScript(game::row::PlaceBigObject, [&asked](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self && self->objectIndex == kLevelGenerator) asked.push_back(NumberArgs(argc, args));
    });
    // The layout's dirt pass is recognised by its second argument, 3. Calls with other second
    // arguments are ignored here, and the first argument is kept to be compared with the level's
    // own layout number.
    run.harness.WatchScript(game::row::SwitchMaps, [&dirtPasses](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (argc == 2 && script::Eq(ScriptValue_ToReal(*args[1]), 3)) dirtPasses.push_back(ScriptValue_ToReal(*args[0]));
    });
    run.body = [&](CInstance* c) {
        for (const PlacementCase& tc : cases) {
            // Both lists must be emptied before Build, since the generator's Create runs the whole
            // creation and the watchers fill them during that call.
            asked.clear();
            dirtPasses.clear();
            CInstance* gen = Build(c, Spec(7, 1, tc.area, 2, tc.location));
            if (!gen) {
                run.Report(std::string(tc.name) + ": no generator");
                continue;
            }
            std::string rows;
            for (const std::string& a : asked) rows += (rows.empty() ? "" : "|") + a;
            // Three outcomes: no pass, exactly one pass with this level's map_number, or anything
            // else. A single pass with another layout's number reads "1 layout dirt passes", which
            // matches neither expected wording and so fails the case.
            std::string dirt = "no layout dirt";
            if (dirtPasses.size() == 1 && script::Eq(dirtPasses[0], script::Get(gen, var::map_number)))
                dirt = "layout dirt";
            else if (!dirtPasses.empty())
                dirt = std::to_string(dirtPasses.size()) + " layout dirt passes";
            // The full list of rows is written out only when it differs, so a failure shows what
            // was asked for and a match stays short.
            run.Report(std::string(tc.name) + ": " + (rows == tc.rows ? "its rows" : "rows " + rows) + ", " + dirt);
            Sweep(c);
        }
    };
    // Made from the same table in the same order as the reports. A case without a generator
    // reports a different line and so fails here as well.
    std::string expected;
    for (const PlacementCase& tc : cases)
        expected += std::string(tc.name) + ": its rows, " + (tc.layoutDirt ? "layout dirt" : "no layout dirt") + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Trails on grids of the test's own

const Legend kLegend{{{'.', 0},
                      {'f', 2},     // plain floor
                      {'g', 12},    // the last plain floor code
                      {'s', 13},    // shaded floor
                      {'S', 21},    // the last shaded floor code
                      {'x', 2},     // floor already taken (free_grid 0)
                      {'d', 22},    // dirt
                      {'D', 27},
                      {'e', 30},    // shaded dirt
                      {'#', 50},    // wall
                      {'B', 1000},  // a big object
                      {'o', 2000}}};  // door

// What a trail test sets up on a built generator: the grid from the picture
// (the rest empty), free_grid 1 on its floor letters but 'x', and the box list.
struct TrailSetUp {
    // The grid cell that the picture's top left letter lands on; the boxes below are given in
    // whole grid coordinates, not relative to this corner.
    int32_t x0 = 0, y0 = 0;
    std::vector<std::string> picture;
    std::vector<std::pair<int32_t, int32_t>> boxes;  // in grid cells
    // The count is the index of the last entry, so -1 is a real value meaning an empty list. That
    // is why the "work it out" mark is -2 and not -1.
    double boxCount = -2;                            // array_box_count; -2: the list's size less one
};

// Decides by letter and not by code, because 'x' and 'f' both stand for 2 and differ only in
// free_grid.
bool FreeLetter(char c) { return c == 'f' || c == 'g' || c == 's' || c == 'S'; }

// Replaces the built level's grid, free_grid and box list with the test's own. It must run after
// Build, which fills them, and before the grids are read as the "before" state.
void SetUpTrails(CInstance* gen, const TrailSetUp& s) {
    using namespace script;
    const double grid = Get(gen, var::grid), freeGrid = Get(gen, var::free_grid);
    // Walls around the picture: no big object finds a free rectangle there.
    gridpicture::Fill(gen, grid, 50);
    // Everything starts as taken, so the cells outside the picture cannot be walked on and only
    // the free floor letters are opened again below.
    gridpicture::Fill(gen, freeGrid, 0);
    gridpicture::Draw(gen, grid, s.x0, s.y0, s.picture, kLegend);
    for (size_t j = 0; j < s.picture.size(); ++j)
        for (size_t i = 0; i < s.picture[j].size(); ++i)
            if (FreeLetter(s.picture[j][i]))
                Call(gen, "ds_grid_set", {freeGrid, double(s.x0 + int32_t(i)), double(s.y0 + int32_t(j)), 1});
    // Each box is a pair: column 0 holds x and column 1 holds y. Entries beyond the list are not
    // cleared, so the count set last is what keeps them out of use.
    for (size_t n = 0; n < s.boxes.size(); ++n) {
        Set(gen, var::array_box, s.boxes[n].first, Element(int32_t(n), 0));
        Set(gen, var::array_box, s.boxes[n].second, Element(int32_t(n), 1));
    }
    SetGlobal(var::array_box_count, s.boxCount == -2 ? double(s.boxes.size()) - 1 : s.boxCount);
}

// A plain copy of a grid, row after row: cell (29, 17) is at 17 * 30 + 29 = 539, the last of 540.
// The index is not checked, so a caller has to test the range first.
struct Cells {
    std::vector<double> v = std::vector<double>(size_t(kGridWidth * kGridHeight));
    double& operator()(int32_t x, int32_t y) { return v[size_t(y * kGridWidth + x)]; }
    double operator()(int32_t x, int32_t y) const { return v[size_t(y * kGridWidth + x)]; }
};
// The copy is detached from the game's grid, which is what lets a test hold the state before and
// after a step side by side.
Cells ReadCells(CInstance* gen, double grid) {
    Cells c;
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x) c(x, y) = At(gen, grid, x, y);
    return c;
}

// Lays the trails as the rules say, on the values the draws gave, and says
// where the draws it asks for differ from the ones noted.
struct TrailModel {
    // Both lists are held by reference and must outlive the model. They run in parallel: gave[i]
    // is the value that draw asked[i] returned.
    const std::vector<DrawLog::Entry>& asked;
    const std::vector<double>& gave;
    size_t next = 0;
    // Holds the first mismatch only. Once it is set, Draw returns 0 without moving on and the
    // loops in Run end, so one wrong draw is not followed by a string of others.
    std::string fault = "";
    // Checks that the next noted draw has the wanted kind and bounds, then hands out its value. If
    // the step asked irand(3) where the rules want irand(5), the fault reads "draw 1 is i3, not
    // i5", counting from 0.
    double Draw(bool range, double a, double b = 0) {
        if (!fault.empty()) return 0;
        const DrawLog::Entry want{range, a, b};
        if (next >= asked.size()) {
            fault = "draw " + std::to_string(next) + " " + DrawLog::Text(want) + " missing";
            return 0;
        }
        const DrawLog::Entry& got = asked[next];
        // The second bound is compared only for range draws, as an irand entry has no second
        // bound.
        if (got.range != range || !script::Eq(got.a, a) || (range && !script::Eq(got.b, b))) {
            fault = "draw " + std::to_string(next) + " is " + DrawLog::Text(got) + ", not " + DrawLog::Text(want);
            return 0;
        }
        return gave[next++];
    }
    // The floor's code picks the dirt: 12 is still plain and gives 22 to 27, while 13 is shaded
    // and gives 28 to 30. The old code has to be read before it is overwritten.
    void Dirt(Cells& grid, int32_t x, int32_t y) {
        grid(x, y) = grid(x, y) > 12 ? Draw(true, 28, 30) : Draw(true, 22, 27);
    }
    // Plays the whole trail step on a copy of the grid. The order of the Draw calls is the rule
    // under test, so moving one, even without changing the resulting cells, changes what the model
    // accepts.
    void Run(Cells& grid, const Cells& freeGrid, const std::vector<std::pair<int32_t, int32_t>>& boxes,
             double count, bool dungeon) {
        const auto inside = [](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < kGridWidth && y < kGridHeight; };
        const double trails = Draw(true, 2, 4);
        for (int32_t k = 0; k < trails && fault.empty(); ++k) {
            // Looked up anew for each trail, since earlier trails turn listed cells to dirt. It
            // also guards the loop below, which could not end by itself if no listed cell were
            // under 22. With count -1 nothing is looked at and the trails stop.
            bool any = false;
            for (int32_t n = 0; n <= count; ++n) any = any || grid(boxes[size_t(n)].first, boxes[size_t(n)].second) < 22;
            if (!any) break;
            int32_t x = 0, y = 0;
            // A start on dirt or anything higher is thrown away and drawn again, and each rejected
            // try uses up a draw. The start is judged by its code alone; free_grid is not asked.
            do {
                const double n = Draw(false, count);
                x = boxes[size_t(n)].first;
                y = boxes[size_t(n)].second;
            } while (grid(x, y) >= 22 && fault.empty());
            // Values 0 to 3 become 0, 90, 180 and 270 degrees: the next column, the next row, the
            // previous column and the previous row.
            double heading = Draw(false, 3) * 90;
            Dirt(grid, x, y);
            double length = Draw(true, 7, 12);
            // The dungeon draws twice. The first length is dropped, but its draw still has to be
            // made, or every later value of the seeded generator would shift.
            if (dungeon) length = Draw(true, 1, 7);
            // The length counts tries, not cells: a blocked step is used up as well. A length of
            // 12 therefore gives at most 13 dirt cells with the start.
            for (int32_t step = 0; step < length && fault.empty(); ++step) {
                const int32_t dx = heading == 0 ? 1 : heading == 180 ? -1 : 0;
                const int32_t dy = heading == 90 ? 1 : heading == 270 ? -1 : 0;
                // The range test must come first, because the two reads after it do not check
                // their index. The model leaves freeGrid unchanged; cells it has already turned to
                // dirt are kept out by the code test, being 22 or more.
                if (inside(x + dx, y + dy) && freeGrid(x + dx, y + dy) > 0 && grid(x + dx, y + dy) < 22) {
                    x += dx;
                    y += dy;
                    Dirt(grid, x, y);
                    // After a move the heading is redrawn for 70 of the 100 values from 0 to 99,
                    // and the new one may equal the old.
                    if (Draw(false, 99) < 70) heading = Draw(false, 3) * 90;
                } else {
                    heading = Draw(false, 3) * 90;
                }
            }
        }
        // Noted draws left over mean the step asked for more than the rules do, which the grid
        // alone might not show.
        if (fault.empty() && next != asked.size()) fault = std::to_string(asked.size() - next) + " draws too many";
    }
};

struct TrailCase {
    const char* name;
    double seed, area;
    TrailSetUp setUp;
};

// An open field along the grid's top and left edges, with walls, taken
// floor, a door, a big object and dirt that is already there.
const std::vector<std::string> kField = {
    "ffffffffffffffffffffff", "ffffssssffff#fffffffff", "fgffssSsffff#ffffxxxff", "fffffsssfffffffffxdxff",
    "ff##ffffffDfffffffxxff", "ffffffffffffffBfffffff", "fffffxxxffffffffssssff", "ffoffxfxffffffffsSsSff",
    "ffffffffffeffffffssssf", "ffffffffffffffffffffff"};

std::vector<std::pair<int32_t, int32_t>> FieldBoxes(int32_t x0, int32_t y0) {
    // Every floor cell of the field that is free, and the dirt ones (a start drawn on dirt is drawn again).
    std::vector<std::pair<int32_t, int32_t>> out;
    for (size_t j = 0; j < kField.size(); ++j)
        for (size_t i = 0; i < kField[j].size(); ++i) {
            // 'x' must stay out of the list. Its code 2 would pass as a start, and the test would
            // then report that a taken cell was entered.
            const char c = kField[j][i];
            if (FreeLetter(c) || c == 'd' || c == 'D' || c == 'e') out.push_back({x0 + int32_t(i), y0 + int32_t(j)});
        }
    return out;
}

// Checks each case twice: cell by cell against simple limits, then as a whole against the model
// fed with the same random values.
TEST(DirtTrails, WalkOverFreeFloorOnlyWithTheirDrawsInOrder) {
    std::vector<TrailCase> cases = {
        {"swamp, at the grid's corner", 11, 0, {0, 0, kField, FieldBoxes(0, 0)}},
        {"graveyard, at the far corner", 12, 1, {8, 8, kField, FieldBoxes(8, 8)}},
        {"dungeon", 13, 4, {3, 4, kField, FieldBoxes(3, 4)}},
        {"dungeon, another seed", 99, 4, {0, 8, kField, FieldBoxes(0, 8)}},
        {"rift, a short list", 5, 5, {4, 4, kField, {{4, 4}, {10, 9}, {24, 12}}}},
    };
    GeneratorRun run;
    DrawLog log;
    // The watcher keeps a pointer to the log, so the log has to live until Go has returned.
    // Nothing is noted until it is switched on, which keeps the draws of Build out.
    log.Watch(run.harness);
    run.body = [&](CInstance* c) {
        for (const TrailCase& tc : cases) {
            CInstance* gen = Build(c, Spec(tc.seed, 1, tc.area, 1));
            if (!gen) {
                run.Report(std::string(tc.name) + ": no generator");
                continue;
            }
            SetUpTrails(gen, tc.setUp);
            const double grid = script::Get(gen, var::grid), freeGrid = script::Get(gen, var::free_grid);
            const Cells gridBefore = ReadCells(gen, grid), freeBefore = ReadCells(gen, freeGrid);
            // The generator is reseeded right before the step so that the same number can be given
            // to Replay afterwards; with seed 11 it is 4253.
            const double seedNumber = 4242 + tc.seed;
            script::Value r;
            script::Script(gen, gen, r, game::row::InitiateGenerator, seedNumber);
            log.entries.clear();
            log.on = true;
            generator::GenLocals locals;
            generator::PlaceBigObjectsAndTrails(gen, gen, locals);
            // Must be off before Replay, which makes its draws through the same watched scripts
            // while it walks through the entries; noting them would make the list grow during the
            // walk.
            log.on = false;
            const Cells gridAfter = ReadCells(gen, grid), freeAfter = ReadCells(gen, freeGrid);

            std::string faults;
            int32_t changed = 0, trails = 0;
            // Each trail that starts draws its length from 7 to 12 exactly once, in the dungeon
            // too, so these draws count the trails.
            for (const auto& e : log.entries) trails += e.range && e.a == 7 && e.b == 12;
            for (int32_t y = 0; y < kGridHeight; ++y) {
                for (int32_t x = 0; x < kGridWidth; ++x) {
                    const double before = gridBefore(x, y), after = gridAfter(x, y);
                    const std::string at = " at " + std::to_string(x) + "," + std::to_string(y);
                    // Floor codes end at 21 and dirt begins at 22, so a cell turned to dirt cannot
                    // keep its value and no change is missed.
                    if (before != after) {
                        ++changed;
                        const bool shaded = before > 12;
                        if (before > 21 || before < 1) faults += " entered " + Num(before) + at;
                        if (shaded ? (after < 28 || after > 30) : (after < 22 || after > 27))
                            faults += " " + Num(before) + " became " + Num(after) + at;
                        if (freeBefore(x, y) == 0) faults += " entered a taken cell" + at;
                    }
                    // A cell that ends above 21 must be taken; all the others must keep the flag
                    // they had before the step.
                    const double expectFree = after > 21 ? 0 : freeBefore(x, y);
                    if (freeAfter(x, y) != expectFree) faults += " free " + Num(freeAfter(x, y)) + at;
                }
            }
            // The longest length plus the start cell: 7 + 1 in the dungeon, 12 + 1 elsewhere.
            // Three dungeon trails may thus change 24 cells at most, and at least 3, one start
            // each.
            const int32_t most = tc.area == 4 ? 8 : 13;
            if (trails < 2 || trails > 4) faults += " " + std::to_string(trails) + " trails";
            if (changed < trails || changed > most * trails) faults += " " + std::to_string(changed) + " cells dirt";

            Cells modelGrid = gridBefore;
            // Needs the generator instance, so it comes before Sweep; it also comes after the
            // grids were read, since it only moves the random stream on.
            const std::vector<double> gave = log.Replay(gen, seedNumber);
            TrailModel model{log.entries, gave};
            model.Run(modelGrid, freeBefore, tc.setUp.boxes, double(tc.setUp.boxes.size()) - 1, tc.area == 4);
            // A draw mismatch is named first, because the model stops there and its unfinished
            // grid would differ anyway.
            if (!model.fault.empty()) faults += " model: " + model.fault;
            else if (modelGrid.v != gridAfter.v) faults += " the grid is not the model's";
            run.Report(std::string(tc.name) + ":" + (faults.empty() ? " as the rules" : faults));
            Sweep(c);
        }
    };
    std::string expected;
    for (const TrailCase& tc : cases) expected += std::string(tc.name) + ": as the rules\n";
    EXPECT_EQ(run.Go(), expected);
    // The cells alone would not show a read beyond the grid's edge, so the run's output is
    // searched for that message. The cases at the corners are the ones that put this to the test.
    EXPECT_EQ(run.harness.output.find("out of bounds"), std::string::npos) << run.harness.output;
}

// A start that cannot move makes only its own draws and then a heading per
// step; once no listed cell is floor, the other trails are skipped without
// a draw, as they are with an empty list.
struct StuckCase {
    // One start that has nowhere to go, or a list that gives no start. Only one trail can begin,
    // as its start is the only listed floor cell and becomes dirt.
    const char* name;
    double area;
    TrailSetUp setUp;
    const char* head;        // the draws before the steps' headings
    int32_t fewest, most;    // how many headings may follow
    int32_t x, y;            // the cell that turns to dirt (-1: none)
    double low, high;        // its dirt codes
};

// Returns an empty text when the draws are the head followed only by irand(3) headings within the
// limits, otherwise all the draws. After the head, " i3 i3" counts two; any other draw is left in
// the rest and fails the case.
std::string Tail(const std::string& text, const std::string& head, int32_t fewest, int32_t most) {
    if (text.compare(0, head.size(), head) != 0) return "draws " + text;
    std::string rest = text.substr(head.size());
    int32_t headings = 0;
    while (rest.compare(0, 3, " i3") == 0) {
        ++headings;
        rest = rest.substr(3);
    }
    if (!rest.empty() || headings < fewest || headings > most) return "draws " + text;
    return "";
}

// No reseeding here: the values follow from where the build left the random stream, so the length
// is known only as a range and the headings are checked by their number.
TEST(DirtTrails, AStuckStartAndAListWithoutFloor) {
    const StuckCase cases[] = {
        {"walled in, plain floor", 0, {5, 5, {"###", "#g#", "###"}, {{6, 6}}}, "r2,4 i0 i3 r22,27 r7,12", 7, 12, 6, 6, 22, 27},
        {"walled in, shaded floor", 1, {5, 5, {"###", "#s#", "###"}, {{6, 6}}}, "r2,4 i0 i3 r28,30 r7,12", 7, 12, 6, 6, 28, 30},
        {"walled in, the last shaded code", 2, {5, 5, {"###", "#S#", "###"}, {{6, 6}}}, "r2,4 i0 i3 r28,30 r7,12", 7, 12, 6, 6, 28, 30},
        {"in the dungeon", 4, {5, 5, {"###", "#f#", "###"}, {{6, 6}}}, "r2,4 i0 i3 r22,27 r7,12 r1,7", 1, 7, 6, 6, 22, 27},
        {"fenced by taken floor", 3, {9, 9, {"xxx", "xfx", "xxx"}, {{10, 10}}}, "r2,4 i0 i3 r22,27 r7,12", 7, 12, 10, 10, 22, 27},
        {"fenced by a door and a big object", 3, {9, 9, {"oBo", "BfB", "oBo"}, {{10, 10}}}, "r2,4 i0 i3 r22,27 r7,12", 7, 12, 10, 10, 22, 27},
        {"in the grid's corner", 5, {0, 0, {"f#", "##"}, {{0, 0}}}, "r2,4 i0 i3 r22,27 r7,12", 7, 12, 0, 0, 22, 27},
        {"in the far corner", 0, {28, 16, {"##", "#f"}, {{29, 17}}}, "r2,4 i0 i3 r22,27 r7,12", 7, 12, 29, 17, 22, 27},
        {"an empty list", 0, {5, 5, {"fff", "fff"}, {{5, 5}}, -1}, "r2,4", 0, 0, -1, -1, 0, 0},
        {"every listed cell dirt", 2, {5, 5, {"dDe", "fff"}, {{5, 5}, {6, 5}, {7, 5}}}, "r2,4", 0, 0, -1, -1, 0, 0},
    };
    GeneratorRun run;
    DrawLog log;
    log.Watch(run.harness);
    run.body = [&](CInstance* c) {
        for (const StuckCase& tc : cases) {
            CInstance* gen = Build(c, Spec(3, 1, tc.area, 1));
            if (!gen) {
                run.Report(std::string(tc.name) + ": no generator");
                continue;
            }
            SetUpTrails(gen, tc.setUp);
            const double grid = script::Get(gen, var::grid), freeGrid = script::Get(gen, var::free_grid);
            const Cells before = ReadCells(gen, grid);
            log.entries.clear();
            log.on = true;
            generator::GenLocals locals;
            generator::PlaceBigObjectsAndTrails(gen, gen, locals);
            log.on = false;
            const Cells after = ReadCells(gen, grid);
            std::string faults = Tail(log.Text(), tc.head, tc.fewest, tc.most);
            for (int32_t y = 0; y < kGridHeight; ++y)
                for (int32_t x = 0; x < kGridWidth; ++x) {
                    // With x and y at -1 no cell is the start, so every cell of the grid must be
                    // unchanged.
                    const bool start = x == tc.x && y == tc.y;
                    const double v = after(x, y);
                    if (start ? (v < tc.low || v > tc.high) : v != before(x, y))
                        faults += " " + Num(before(x, y)) + " became " + Num(v) + " at " + std::to_string(x) + "," +
                                  std::to_string(y);
                }
            // The start was free before the step in these cases, so a 0 here is the step's own
            // doing.
            if (tc.x >= 0 && At(gen, freeGrid, tc.x, tc.y) != 0) faults += " the dirt cell is not taken";
            run.Report(std::string(tc.name) + ": " + (faults.empty() ? "as the rules" : faults));
            Sweep(c);
        }
    };
    std::string expected;
    for (const StuckCase& tc : cases) expected += std::string(tc.name) + ": as the rules\n";
    EXPECT_EQ(run.Go(), expected);
    EXPECT_EQ(run.harness.output.find("out of bounds"), std::string::npos) << run.harness.output;
}

// ---------------------------------------------------------------------------
// Taken cells, and what each kind of level lays

struct TakenCase {
    const char* name;
    double area, location;
    const char* draws;   // the step's draws (no trail can start: the list is empty)
    bool layoutDirt;     // the layout's dirt pass asked for, with the level's layout
    bool taken;          // the cells above the floor codes taken
};

// Puts a row of chosen codes into the grid, runs the step alone and looks at which cells it took,
// along with the draws and layout passes it made.
TEST(TakenCells, EveryCodeAboveTheFloorsIsTakenOutsideTheShop) {
    const TakenCase cases[] = {
        {"an area level", 0, 0, "r2,4", false, true},
        {"an unknown area's level", 7, 0, "r2,4", false, true},
        {"a boss level", 1, 1, "", true, true},
        {"a single-layout level", 4, 3, "", true, true},
        {"the shop", 2, 2, "", false, false},
    };
    // The pair 21 and 22 stands on both sides of the limit. The 23 codes go side by side into one
    // row, so the list may not grow beyond the grid's 30 columns.
    const double codes[] = {-1, 0, 1, 2, 12, 13, 21, 22, 27, 30, 31, 46, 50, 77, 100, 113, 200, 400, 415, 1000, 1001, 1100, 2000};
    GeneratorRun run;
    DrawLog log;
    log.Watch(run.harness);
    std::vector<double> dirtPasses;
    // Switched on only around the step, since the build before it makes SwitchMaps calls of its
    // own in some cases.
    bool watching = false;
    run.harness.WatchScript(game::row::SwitchMaps, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        // Packs both arguments into one number: layout 57 with pass 3 gives 573. Any call with two
        // arguments is kept, so a pass of another kind, such as 572, fails the comparison too.
        if (watching && argc == 2) dirtPasses.push_back(ScriptValue_ToReal(*args[0]) * 10 + ScriptValue_ToReal(*args[1]));
    });
    run.body = [&](CInstance* c) {
        for (const TakenCase& tc : cases) {
            CInstance* gen = Build(c, Spec(1, 1, tc.area, 3, tc.location));
            if (!gen) {
                run.Report(std::string(tc.name) + ": no generator");
                continue;
            }
            const double grid = script::Get(gen, var::grid), freeGrid = script::Get(gen, var::free_grid);
            // Walls around the codes' row: no big object finds a free rectangle there.
            gridpicture::Fill(gen, grid, 50);
            // Every cell starts free, the opposite of the trail tests, so each 0 found afterwards
            // was set by the step.
            gridpicture::Fill(gen, freeGrid, 1);
            for (size_t i = 0; i < std::size(codes); ++i) Call(gen, "ds_grid_set", {grid, double(i), 2, codes[i]});
            // An empty box list: the number of trails is still drawn, but no trail starts, so no
            // dirt disturbs the codes.
            script::SetGlobal(var::array_box_count, -1);
            // A number set by the test, so that the pass proves to use the generator's current
            // map_number.
            script::Set(gen, var::map_number, 57);
            log.entries.clear();
            dirtPasses.clear();
            log.on = watching = true;
            generator::GenLocals locals;
            generator::PlaceBigObjectsAndTrails(gen, gen, locals);
            log.on = watching = false;
            std::string faults;
            if (log.Text() != tc.draws) faults += " draws '" + log.Text() + "'";
            const std::vector<double> expectPasses = tc.layoutDirt ? std::vector<double>{573} : std::vector<double>{};
            if (dirtPasses != expectPasses) faults += " " + std::to_string(dirtPasses.size()) + " layout passes";
            for (int32_t y = 0; y < kGridHeight; ++y)
                for (int32_t x = 0; x < kGridWidth; ++x) {
                    const double code = At(gen, grid, x, y);
                    // Code 21 must stay free and 22 must be taken; in the shop even 2000 stays
                    // free. The walls of 50 around the row are held to the same rule.
                    const double expectFree = tc.taken && code > 21 ? 0 : 1;
                    if (At(gen, freeGrid, x, y) != expectFree)
                        faults += " code " + Num(code) + " free " + Num(At(gen, freeGrid, x, y));
                }
            run.Report(std::string(tc.name) + ":" + (faults.empty() ? " as the rules" : faults));
            Sweep(c);
        }
    };
    std::string expected;
    for (const TakenCase& tc : cases) expected += std::string(tc.name) + ": as the rules\n";
    EXPECT_EQ(run.Go(), expected);
}

}  // namespace big_objects
