// The walls of a level and the variants of its floors and walls, on the
// real o_LevelGenerator in the real start-up: the outline and its closed
// corners, the pillars, the box spots, the solids, every cell's variant by
// its neighbours, and the shop that a seed always shapes the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/generator/GeneratorSteps.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace generator_walls {

using namespace gentest;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr double kEmpty = 0, kFloor = 1, kWall = 50, kDoor = 2000;

// The generator's draws, counted in the child as they are made.
struct DrawLog {
    int32_t irand = 0, range = 0;
    std::set<std::array<double, 3>> calls;  // the row (0 irand, 1 irand_range) and the bounds of each call
    int32_t Total() const { return irand + range; }
};

void Note(DrawLog& log, double row, int argc, ScriptValue** args) {
    std::array<double, 3> call = {row, -1, -1};
    for (int i = 0; i < argc && i < 2; ++i) call[size_t(i) + 1] = args[i] ? ScriptValue_ToReal(*args[i]) : -1;
    log.calls.insert(call);
}

std::shared_ptr<DrawLog> CountDraws(GeneratorRun& run) {
    auto log = std::make_shared<DrawLog>();
    run.harness.WatchScript(game::row::irand, [log](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!self || self->objectIndex != kLevelGenerator) return;
        ++log->irand;
        Note(*log, 0, argc, args);
    });
    run.harness.WatchScript(game::row::irand_range,
                            [log](CInstance* self, CInstance*, int argc, ScriptValue** args) {
                                if (!self || self->objectIndex != kLevelGenerator) return;
                                ++log->range;
                                Note(*log, 1, argc, args);
                            });
    return log;
}

std::string Calls(const DrawLog& log) {
    std::string text;
    for (const auto& c : log.calls) {
        text += (text.empty() ? "" : " ") + std::string(c[0] == 0 ? "irand(" : "irand_range(") + Num(c[1]);
        text += (c[0] == 0 ? "" : "," + Num(c[2])) + ")";
    }
    return text;
}

// Grid cells as the tests write them: '.' empty, 'f' floor, 'W' wall,
// 'S' a solid, 'D' a door's cell.
double CodeOf(char c) {
    switch (c) {
        case 'f': return kFloor;
        case 'W': return kWall;
        case 'S': return 100;
        case 'D': return kDoor;
        default: return kEmpty;
    }
}
char CharOf(double code) {
    const int32_t c = int32_t(code);
    if (c == 0) return '.';
    if (c == 1) return 'f';
    if (c == 50) return 'W';
    if (c >= 100 && c <= 102) return 'S';
    if (c == 2000) return 'D';
    return '?';
}

double GridOf(CInstance* gen, const VariableRefEntry& grid) { return Get(gen, grid); }

void Clear(CInstance* gen) {
    Call(gen, "ds_grid_clear", {GridOf(gen, var::grid), kEmpty});
    Call(gen, "ds_grid_clear", {GridOf(gen, var::free_grid), kEmpty});
}

// Cells through the built-ins' reference entries: the tests read every
// cell many times, and a call by name looks the name up each time.
void Put(CInstance* gen, const VariableRefEntry& grid, int32_t x, int32_t y, double code) {
    script::Value r;
    script::Builtin(gen, gen, r, game::builtin::ds_grid_set, GridOf(gen, grid), x, y, code);
}

void Lay(CInstance* gen, const VariableRefEntry& grid, int32_t x0, int32_t y0, const std::vector<std::string>& rows) {
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i)
            if (rows[j][i] != ' ') Put(gen, grid, x0 + int32_t(i), y0 + int32_t(j), CodeOf(rows[j][i]));
}

void Region(CInstance* gen, const VariableRefEntry& grid, double x1, double y1, double x2, double y2, double code) {
    Call(gen, "ds_grid_set_region", {GridOf(gen, grid), x1, y1, x2, y2, code});
}

// The free grid as the layout step leaves it: a copy of grid.
void CopyToFree(CInstance* gen) { Call(gen, "ds_grid_copy", {GridOf(gen, var::free_grid), GridOf(gen, var::grid)}); }

double At(CInstance* gen, const VariableRefEntry& grid, int32_t x, int32_t y) {
    return script::BuiltinReal(gen, gen, game::builtin::ds_grid_get, GridOf(gen, grid), x, y);
}

std::string Rows(CInstance* gen, const VariableRefEntry& grid, int32_t x0, int32_t y0, int32_t w, int32_t h) {
    std::string text;
    for (int32_t y = y0; y < y0 + h; ++y) {
        if (y > y0) text += '/';
        for (int32_t x = x0; x < x0 + w; ++x) text += CharOf(At(gen, grid, x, y));
    }
    return text;
}

using Cells = std::vector<double>;  // row-major, kGridWidth x kGridHeight
Cells Copy(CInstance* gen, const VariableRefEntry& grid) {
    Cells cells;
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x) cells.push_back(At(gen, grid, x, y));
    return cells;
}

int32_t CountOf(const Cells& cells, double lo, double hi) {
    int32_t n = 0;
    for (double c : cells) n += c >= lo && c <= hi;
    return n;
}
int32_t CountOf(CInstance* gen, const VariableRefEntry& grid, double lo, double hi) {
    return CountOf(Copy(gen, grid), lo, hi);
}
double CellOf(const Cells& cells, int32_t x, int32_t y) { return cells[size_t(y * kGridWidth + x)]; }

// The run context the two steps read.
void Context(double area, double location, double tutorial = 0) {
    SetGlobal(var::world_number, area);
    SetGlobal(var::level_location, location);
    SetGlobal(var::tutorial, tutorial);
}

void Reseed(CInstance* gen, double seedNumber) {
    script::Value r;
    script::Script(gen, gen, r, game::row::InitiateGenerator, seedNumber);
}

void ShapeWalls(CInstance* gen) {
    generator::GenLocals locals;
    generator::ShapeWalls(gen, gen, locals);
}
void VaryFloorsAndWalls(CInstance* gen) {
    generator::GenLocals locals;
    generator::VaryFloorsAndWalls(gen, gen, locals);
}

// One generator for a run's cases; each case clears its grids first.
CInstance* Generator(GeneratorRun& run, CInstance* controller) {
    CInstance* gen = Build(controller, Spec(0, 1, 0, 0));
    if (!gen) run.Report("no generator");
    return gen;
}

// ---------------------------------------------------------------------------
// The outline and the corners

struct OutlineCase {
    const char* name;
    int32_t x0, y0;
    std::vector<std::string> before, after;
};

TEST(LevelWalls, TheOutlineWallsEveryEdgeOfTheFloorAndClosesItsOuterCorners) {
    // In the shop, which makes neither pillars nor solids and draws nothing.
    const std::vector<OutlineCase> cases = {
        {"single cell, each corner closed by its own test", 4, 4, {"...", ".f.", "..."}, {"WWW", "WfW", "WWW"}},
        {"diagonal pair: the window of two floors stays", 4, 4, {"....", ".f..", "..f.", "...."},
         {"WWW.", "WfWW", "WWfW", ".WWW"}},
        {"enclosed empty cell", 9, 9, {".....", ".fff.", ".f.f.", ".fff.", "....."},
         {"WWWWW", "WfffW", "WfWfW", "WfffW", "WWWWW"}},
        {"inner corner stays open", 14, 3, {".....", ".f...", ".fff.", ".....", "....."},
         {"WWW..", "WfWWW", "WfffW", "WWWWW", "....."}},
        {"grid corners: nothing outside", 0, 0, {"f."}, {"fW", "WW"}},
        {"far grid corner", 28, 16, {"..", ".f"}, {"WW", "Wf"}},
        {"top row, walls only below and aside", 12, 0, {".ff.", "...."}, {"WffW", "WWWW"}},
    };
    GeneratorRun run;
    auto draws = CountDraws(run);
    run.body = [&run, &cases, draws](CInstance* c) {
        CInstance* gen = Generator(run, c);
        if (!gen) return;
        for (const OutlineCase& k : cases) {
            Clear(gen);
            Context(0, 2);
            Lay(gen, var::grid, k.x0, k.y0, k.before);
            CopyToFree(gen);
            const int32_t before = draws->Total();
            ShapeWalls(gen);
            const int32_t w = int32_t(k.after[0].size()), h = int32_t(k.after.size());
            run.Report(std::string(k.name) + ": " + Rows(gen, var::grid, k.x0, k.y0, w, h) + " walls " +
                       std::to_string(CountOf(gen, var::grid, kWall, kWall)) + " draws " +
                       std::to_string(draws->Total() - before));
        }
    };
    std::string expected;
    for (const OutlineCase& k : cases) {
        std::string rows;
        int32_t walls = 0;
        for (const std::string& r : k.after) {
            rows += (rows.empty() ? "" : "/") + r;
            for (char ch : r) walls += ch == 'W';
        }
        // The whole grid holds the case's walls and no others.
        expected += std::string(k.name) + ": " + rows + " walls " + std::to_string(walls) + " draws 0\n";
    }
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Box spots

struct BoxCase {
    const char* name;
    std::vector<std::pair<std::pair<int32_t, int32_t>, std::vector<std::string>>> free;  // blocks of free_grid
    std::string spots;
};

TEST(LevelWalls, EveryFreeBlockOfThreeByTwoIsABoxSpotInRowOrder) {
    const std::vector<BoxCase> cases = {
        {"nothing free", {}, "count -1:"},
        {"one block", {{{4, 7}, {"fff", "fff"}}}, "count 0: 5,7,0"},
        {"overlapping spots", {{{10, 2}, {"ffff", "ffff", "ffff"}}}, "count 3: 11,2,0 12,2,0 11,3,0 12,3,0"},
        {"a door's cell is not free", {{{10, 2}, {"ffff", "ffff", "ffDf"}}}, "count 1: 11,2,0 12,2,0"},
        {"taken cell in front of a door", {{{10, 2}, {"ffff", "f..f", "ffff"}}}, "count -1:"},
        {"blocks at the grid's edges", {{{0, 0}, {"fff", "fff"}}, {{27, 16}, {"fff", "fff"}}},
         "count 1: 1,0,0 28,16,0"},
        {"two columns are too narrow", {{{5, 5}, {"ff", "ff", "ff"}}}, "count -1:"},
        {"one row is too low", {{{5, 5}, {"ffffff"}}}, "count -1:"},
    };
    GeneratorRun run;
    run.body = [&run, &cases](CInstance* c) {
        CInstance* gen = Generator(run, c);
        if (!gen) return;
        for (const BoxCase& k : cases) {
            // Only free_grid is laid: grid stays empty, so no outline touches it.
            Clear(gen);
            Context(0, 2);
            SetGlobal(var::array_box_count, 99);
            for (const auto& block : k.free)
                Lay(gen, var::free_grid, block.first.first, block.first.second, block.second);
            ShapeWalls(gen);
            const int32_t count = int32_t(GetGlobal(var::array_box_count));
            std::string text = "count " + std::to_string(count) + ":";
            for (int32_t i = 0; i <= count; ++i)
                for (int32_t f = 0; f < 3; ++f)
                    text += (f ? "," : " ") + Num(Get(gen, var::array_box, script::Element(i, f)));
            run.Report(std::string(k.name) + " " + text);
        }
    };
    std::string expected;
    for (const BoxCase& k : cases) expected += std::string(k.name) + " " + k.spots + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Pillars and solids

// What ShapeWalls did to a floor, checked against the rules: pillars stand
// where free_grid was free floor over their whole disk and apart from each
// other; solids are free-standing inner walls, at most `special`; the draws
// are one per floor cell on area levels and, where solids may be made,
// one per inner wall plus one per solid. Empty when all hold.
std::string CheckShaping(const Cells& gridBefore, const Cells& freeBefore, const Cells& grid, const Cells& freeAfter,
                         bool pillarsAllowed, bool solidsAllowed, int32_t specialBefore, int32_t specialAfter,
                         const DrawLog& log, int32_t* pillarsOut, int32_t* solidsOut) {
    std::vector<std::pair<int32_t, int32_t>> pillars;
    int32_t floorCells = 0, innerWalls = 0, solids = 0;
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x) {
            const double was = CellOf(gridBefore, x, y), now = CellOf(grid, x, y);
            floorCells += was == kFloor;
            const bool inner = x > 0 && y > 0 && x < kGridWidth - 1 && y < kGridHeight - 1;
            const bool solid = now >= 100 && now <= 102;
            if (inner && (now == kWall || solid)) ++innerWalls;
            if (solid) {
                ++solids;
                if (!inner) return "solid on the border at " + Num(x) + "," + Num(y);
                static constexpr int32_t kSides[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
                for (const auto& d : kSides)
                    if (CellOf(grid, x + d[0], y + d[1]) != kFloor)
                        return "solid not free-standing at " + Num(x) + "," + Num(y);
            }
            if (was == kFloor && now != kFloor) {
                if (!pillarsAllowed) return "pillar on a level without pillars at " + Num(x) + "," + Num(y);
                pillars.push_back({x, y});
                if (CellOf(freeAfter, x, y) != 0) return "pillar left free at " + Num(x) + "," + Num(y);
                for (int32_t j = 0; j < kGridHeight; ++j)
                    for (int32_t i = 0; i < kGridWidth; ++i)
                        if ((i - x) * (i - x) + (j - y) * (j - y) <= 9 && CellOf(freeBefore, i, j) == 0)
                            return "pillar at " + Num(x) + "," + Num(y) + " near the taken cell " + Num(i) + "," +
                                   Num(j);
            } else if (CellOf(freeAfter, x, y) != CellOf(freeBefore, x, y)) {
                return "free_grid changed off a pillar at " + Num(x) + "," + Num(y);
            }
        }
    for (size_t a = 0; a < pillars.size(); ++a)
        for (size_t b = a + 1; b < pillars.size(); ++b) {
            const int32_t dx = pillars[a].first - pillars[b].first, dy = pillars[a].second - pillars[b].second;
            if (dx * dx + dy * dy <= 9) return "pillars too close";
        }
    if (solids > specialBefore) return "too many solids: " + Num(solids);
    if (specialAfter != specialBefore - solids) return "special ends at " + Num(specialAfter);
    const int32_t expectedIrand = (pillarsAllowed ? floorCells : 0) + (solidsAllowed ? innerWalls : 0);
    if (log.irand != expectedIrand || log.range != solids)
        return "draws " + Num(log.irand) + "/" + Num(log.range) + ", expected " + Num(expectedIrand) + "/" +
               Num(solids);
    *pillarsOut = int32_t(pillars.size());
    *solidsOut = solids;
    return "";
}

// Every cell of a floor six cells tall lies within three cells of its
// edge, so no disk is all free floor, whatever the draws: no pillar.
std::string NarrowFloor(CInstance* gen, DrawLog& draws) {
    int32_t floorLeft = 0, drawsMade = 0;
    for (int32_t s = 0; s < 8; ++s) {
        Clear(gen);
        Context(0, 0);
        Set(gen, var::special, 0);
        Region(gen, var::grid, 3, 2, 26, 7, kFloor);
        CopyToFree(gen);
        Reseed(gen, 900 + s);
        draws = DrawLog{};
        ShapeWalls(gen);
        floorLeft += CountOf(gen, var::grid, kFloor, kFloor);
        drawsMade += draws.irand;
    }
    return "narrow floor: floor " + Num(floorLeft) + " draws " + Num(drawsMade);
}

TEST(LevelWalls, PillarsStandInOpenFloorAndSolidsOnFreeStandingWalls) {
    struct Case {
        const char* name;
        double location, special;
        int32_t seeds;
        const char* expected;  // pillars seen, solids seen over the seeds
    };
    // A wide floor, x 1-28, y 2-16, open at the top, with 16 single empty
    // cells low down that the outline turns into free-standing walls, and a
    // door at the top: its cell in the wall row, its front row taken.
    const std::vector<Case> cases = {
        {"area level", 0, 3, 6, "pillars yes solids 3 at most"},
        {"boss level", 1, 3, 3, "pillars no solids 3 at most"},
        {"boss level, no solid left", 1, 0, 2, "pillars no solids none"},
        {"boss level, one solid left", 1, 1, 2, "pillars no solids 1 at most"},
        {"shop", 2, 3, 2, "pillars no solids none"},
        {"single layout", 3, 3, 2, "pillars no solids none"},
        {"another level kind", 4, 3, 2, "pillars no solids 3 at most"},
    };
    GeneratorRun run;
    auto draws = CountDraws(run);
    run.body = [&run, &cases, draws](CInstance* c) {
        CInstance* gen = Generator(run, c);
        if (!gen) return;
        for (const Case& k : cases) {
            bool pillarsSeen = false;
            int32_t mostSolids = 0;
            std::string fault;
            for (int32_t s = 0; s < k.seeds && fault.empty(); ++s) {
                Clear(gen);
                Context(0, k.location);
                Region(gen, var::grid, 1, 2, 28, 16, kFloor);
                for (int32_t y = 12; y <= 15; y += 3)
                    for (int32_t x = 4; x <= 25; x += 3) Put(gen, var::grid, x, y, kEmpty);
                CopyToFree(gen);
                Put(gen, var::free_grid, 14, 1, kDoor);
                Region(gen, var::free_grid, 14, 2, 15, 2, kEmpty);
                Set(gen, var::special, k.special);
                Reseed(gen, 700 + s);
                const Cells gridBefore = Copy(gen, var::grid), freeBefore = Copy(gen, var::free_grid);
                *draws = DrawLog{};
                ShapeWalls(gen);
                int32_t pillars = 0, solids = 0;
                fault = CheckShaping(gridBefore, freeBefore, Copy(gen, var::grid), Copy(gen, var::free_grid),
                                     k.location == 0, k.location != 2 && k.location != 3, int32_t(k.special),
                                     int32_t(Get(gen, var::special)), *draws, &pillars, &solids);
                const std::string calls = Calls(*draws);
                const bool knownCalls =
                    calls.empty() || calls == "irand(100)" || calls == "irand(100) irand_range(100,102)";
                if (fault.empty() && !knownCalls)
                    fault = "draws " + calls;
                if (!fault.empty()) fault += " (seed " + Num(700 + s) + ")";
                pillarsSeen = pillarsSeen || pillars > 0;
                mostSolids = std::max(mostSolids, solids);
            }
            const std::string solidsText = mostSolids == 0           ? std::string("none")
                                           : mostSolids == k.special ? Num(k.special) + " at most"
                                                                     : "only " + Num(mostSolids);
            run.Report(std::string(k.name) + ": " +
                       (fault.empty() ? std::string("pillars ") + (pillarsSeen ? "yes" : "no") + " solids " + solidsText
                                      : fault));
        }
        run.Report(NarrowFloor(gen, *draws));
    };
    // With 16 free-standing walls and a 51 in 101 chance each, the seeds
    // reach the limit: what shows is the limit, not the chance.
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    // The narrow floor: 24 x 6 floor cells each time, one draw each, plus the
    // wall rows 1 and 8 (26 cells each) and columns 2 and 27 (6 cells each)
    // inside the border.
    expected += "narrow floor: floor " + Num(8 * 144) + " draws " + Num(8 * (144 + 2 * 26 + 2 * 6)) + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Floor and wall variants

constexpr double kOut = 1e9;  // a neighbour outside the grid

// The codes a cell may end with, by its rule and its neighbours: the cell
// above as the pass left it, the cell below as the outline left it.
struct VariantCheck {
    double area, location;
    bool tutorial;
    std::map<std::string, int32_t> seen;    // situations met
    std::map<int32_t, int32_t> plainFloors;  // floor choice outside the tutorial rows
    std::map<int32_t, int32_t> bottoms;

    static bool In(double v, double lo, double hi) { return v >= lo && v <= hi; }

    std::string Cell(const Cells& before, const Cells& after, int32_t x, int32_t y) {
        const double was = CellOf(before, x, y), now = CellOf(after, x, y);
        const double above = y > 0 ? CellOf(after, x, y - 1) : kOut;
        const double below = y < kGridHeight - 1 ? CellOf(before, x, y + 1) : kOut;
        const bool dungeon = area == 4;
        auto expect = [&](const char* situation, bool ok) -> std::string {
            ++seen[situation];
            return ok ? "" : std::string(situation) + " gave " + Num(now) + " at " + Num(x) + "," + Num(y);
        };
        if (was == kFloor) {
            if (y > 0 && In(above, 50, 99)) return expect("floor under a wall", In(now, 13, 18));
            if (!dungeon && y > 0 && In(above, 100, 102))
                return expect("floor under a solid", now == 19 + (above - 100));
            if (tutorial && location != 2 && !dungeon && area != 5 && y < 5) {
                const int32_t n = int32_t(now);
                return expect("tutorial floor", n == 2 || n == 3 || n == 4 || n == 7 || n == 8 || n == 9);
            }
            if (dungeon && y > 0 && In(above, 100, 102)) return expect("dungeon floor under a solid", In(now, 2, 12));
            ++plainFloors[int32_t(now)];
            return expect("floor", In(now, 2, 12));
        }
        if (was != kWall) return now == was ? "" : "cell " + Num(was) + " changed at " + Num(x) + "," + Num(y);
        if (y == 0) return expect("wall on row 0", In(now, 51, 64));
        if (dungeon) {
            if (below == kEmpty) {
                if (In(above, 50, 99)) return expect("dungeon bottom under a wall", In(now, 65, 68));
                return expect("dungeon bottom", In(now, 65, 70));
            }
            const bool special = In(now, 71, 77);
            if (below < 50) return expect("dungeon wall over floor", In(now, 51, 64) || special);
            const int32_t n = int32_t(now);
            return expect(below == kOut ? "dungeon wall on the last row" : "dungeon wall over a wall",
                          In(now, 51, 64) || n == 71 || n == 72 || n == 73 || n == 76);
        }
        if (below == kEmpty) {
            ++bottoms[int32_t(now)];
            return expect("bottom wall", In(now, 65, 70));
        }
        if (In(above, 50, 64)) {
            if (area == 5 && location == 1 && y > 4 && y < 15) return expect("rift boss wall under a face", now == 51);
            return expect(below == kOut ? "last row under a face" : "wall under a face",
                          In(now, 51, 64) || In(now, 71, 76));
        }
        return expect(below == kOut ? "last row" : "wall", In(now, 51, 64) || now == 77);
    }

    std::string All(const Cells& before, const Cells& after) {
        for (int32_t y = 0; y < kGridHeight; ++y)
            for (int32_t x = 0; x < kGridWidth; ++x) {
                std::string fault = Cell(before, after, x, y);
                if (!fault.empty()) return fault;
            }
        return "";
    }
};

// A grid with every neighbourhood the rules tell apart: floors, walls,
// empty cells and the three solids mixed by a fixed sequence.
void LayMix(CInstance* gen, uint32_t salt) {
    uint32_t state = 12345u + salt;
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x) {
            state = state * 1103515245u + 12345u;
            const uint32_t v = (state >> 16) % 100;
            const double code = v < 40 ? kFloor : v < 80 ? kWall : v < 94 ? kEmpty : 100 + v % 3;
            Put(gen, var::grid, x, y, code);
        }
}

struct VariantCase {
    const char* name;
    double area, location, tutorial;
};

TEST(LevelVariants, EveryFloorAndWallTakesTheVariantItsNeighboursAllow) {
    struct Case {
        VariantCase level;
        std::vector<std::string> extra;  // situations met besides the family's own
        const char* floors;              // the most frequent plain floor choice
    };
    const std::vector<std::string> common = {"bottom wall", "floor",      "floor under a solid", "floor under a wall",
                                             "last row",    "last row under a face", "wall",        "wall on row 0",
                                             "wall under a face"};
    const std::vector<std::string> dungeon = {"dungeon bottom",
                                              "dungeon bottom under a wall",
                                              "dungeon floor under a solid",
                                              "dungeon wall on the last row",
                                              "dungeon wall over a wall",
                                              "dungeon wall over floor",
                                              "floor",
                                              "floor under a wall",
                                              "wall on row 0"};
    const std::vector<Case> cases = {
        {{"swamp", 0, 0, 0}, {}, "2"},
        {{"graveyard", 1, 0, 0}, {}, "2"},
        {{"red forest", 2, 0, 0}, {}, "2"},
        {{"lake", 3, 0, 0}, {}, "2"},
        {{"dungeon", 4, 0, 0}, {}, "12"},
        {{"rift", 5, 0, 0}, {}, "2"},
        {{"rift boss", 5, 1, 0}, {"rift boss wall under a face"}, "2"},
        {{"swamp tutorial", 0, 0, 1}, {"tutorial floor"}, "2"},
        {{"lake shop", 3, 2, 0}, {}, "2"},
        {{"dungeon shop with the tutorial flag", 4, 2, 1}, {}, "2"},
        {{"area 7", 7, 0, 0}, {}, "2"},
    };
    GeneratorRun run;
    run.body = [&run, &cases](CInstance* c) {
        CInstance* gen = Generator(run, c);
        if (!gen) return;
        for (const Case& k : cases) {
            std::string fault;
            std::map<std::string, int32_t> seen;
            std::map<int32_t, int32_t> floors, bottoms;
            for (uint32_t salt = 0; salt < 4 && fault.empty(); ++salt) {
                Clear(gen);
                Context(k.level.area, k.level.location, k.level.tutorial);
                LayMix(gen, salt);
                Reseed(gen, 500 + salt);
                const Cells before = Copy(gen, var::grid);
                VaryFloorsAndWalls(gen);
                VariantCheck check{k.level.area, k.level.location, k.level.tutorial == 1, {}, {}, {}};
                fault = check.All(before, Copy(gen, var::grid));
                for (auto& [situation, n] : check.seen) seen[situation] += n;
                for (auto& [code, n] : check.plainFloors) floors[code] += n;
                for (auto& [code, n] : check.bottoms) bottoms[code] += n;
            }
            std::string text = std::string(k.level.name) + ":";
            if (!fault.empty()) {
                run.Report(text + " " + fault);
                continue;
            }
            for (auto& [situation, n] : seen) text += " " + situation + ";";
            // The floor choice's low band is its most frequent code.
            int32_t most = 0;
            for (auto& [code, n] : floors)
                if (!most || n > floors[most]) most = code;
            text += " mostly " + Num(most);
            // The rift's bottom walls are the first bottom 70 times in 100.
            if (k.level.area == 5) {
                int32_t all = 0;
                for (auto& [code, n] : bottoms) all += n;
                text += bottoms[65] * 2 > all ? " bottoms mostly 65" : " bottoms spread";
            }
            run.Report(text);
        }
    };
    std::string expected;
    for (const Case& k : cases) {
        std::set<std::string> situations(k.extra.begin(), k.extra.end());
        for (const std::string& s : k.level.area == 4 ? dungeon : common) situations.insert(s);
        expected += std::string(k.level.name) + ":";
        for (const std::string& s : situations) expected += " " + s + ";";
        expected += std::string(" mostly ") + k.floors + (k.level.area == 5 ? " bottoms mostly 65" : "") + "\n";
    }
    EXPECT_EQ(run.Go(), expected);
}

TEST(LevelVariants, TheSameDrawsGiveTheSameCellsWhereOnlyTheRulesSay) {
    // Pairs of levels whose passes make the same draws and cells: the
    // tutorial flag is ignored in the shop, the dungeon and the rift; the
    // shop's floor and the common wall rule do not depend on the area, nor
    // the variants on a boss level outside the rift. The tutorial's rows
    // do change the swamp.
    struct Pair {
        const char* name;
        VariantCase a, b;
    };
    const std::vector<Pair> pairs = {
        {"shop, tutorial or not", {"", 0, 2, 0}, {"", 0, 2, 1}},
        {"dungeon, tutorial or not", {"", 4, 0, 0}, {"", 4, 0, 1}},
        {"rift, tutorial or not", {"", 5, 0, 0}, {"", 5, 0, 1}},
        {"shop of the swamp and of the lake", {"", 0, 2, 0}, {"", 3, 2, 0}},
        {"swamp boss level and swamp level", {"", 0, 1, 0}, {"", 0, 0, 0}},
        {"swamp level and swamp tutorial", {"", 0, 0, 0}, {"", 0, 0, 1}},
    };
    GeneratorRun run;
    auto draws = CountDraws(run);
    run.body = [&run, &pairs, draws](CInstance* c) {
        CInstance* gen = Generator(run, c);
        if (!gen) return;
        auto pass = [&](const VariantCase& k, int32_t* drawn) {
            Clear(gen);
            Context(k.area, k.location, k.tutorial);
            LayMix(gen, 9);
            Reseed(gen, 321);
            const int32_t before = draws->Total();
            VaryFloorsAndWalls(gen);
            *drawn = draws->Total() - before;
            return Copy(gen, var::grid);
        };
        for (const Pair& p : pairs) {
            int32_t da = 0, db = 0;
            const Cells a = pass(p.a, &da), b = pass(p.b, &db);
            run.Report(std::string(p.name) + ": " + (da == db ? "same draws" : "other draws") + ", " +
                       (a == b ? "same cells" : "other cells"));
        }
    };
    EXPECT_EQ(run.Go(),
              "shop, tutorial or not: same draws, same cells\n"
              "dungeon, tutorial or not: same draws, same cells\n"
              "rift, tutorial or not: same draws, same cells\n"
              "shop of the swamp and of the lake: same draws, same cells\n"
              "swamp boss level and swamp level: same draws, same cells\n"
              "swamp level and swamp tutorial: other draws, other cells\n");
}

TEST(LevelVariants, NoPlainFloorOrWallIsLeftOnShapedLevels) {
    // The outline and the variants together over many seeds and kinds.
    const std::vector<VariantCase> cases = {
        {"swamp", 0, 0, 0}, {"dungeon", 4, 0, 0}, {"rift boss", 5, 1, 0}, {"shop", 1, 2, 0}, {"layout", 2, 3, 1}};
    GeneratorRun run;
    run.body = [&run, &cases](CInstance* c) {
        CInstance* gen = Generator(run, c);
        if (!gen) return;
        for (const VariantCase& k : cases) {
            int32_t left = 0, shaped = 0, odd = 0;
            for (int32_t s = 0; s < 3; ++s) {
                Clear(gen);
                Context(k.area, k.location, k.tutorial);
                Set(gen, var::special, 3);
                Region(gen, var::grid, 2 + s, 1, 20, 8, kFloor);
                Region(gen, var::grid, 6, 9, 26, 15 - s, kFloor);
                Put(gen, var::grid, 10, 5, kEmpty);
                CopyToFree(gen);
                Reseed(gen, 40 + s);
                ShapeWalls(gen);
                VaryFloorsAndWalls(gen);
                const Cells cells = Copy(gen, var::grid);
                left += CountOf(cells, kFloor, kFloor) + CountOf(cells, kWall, kWall);
                const int32_t floors = CountOf(cells, 2, 21), walls = CountOf(cells, 51, 77);
                shaped += floors > 0 && walls > 0;
                // Nothing but empty cells, floor and wall variants and solids.
                odd += kGridWidth * kGridHeight - CountOf(cells, kEmpty, kEmpty) - floors - walls -
                       CountOf(cells, 100, 102);
            }
            run.Report(std::string(k.name) + ": left " + Num(left) + ", shaped " + Num(shaped) + ", other " + Num(odd));
        }
    };
    std::string expected;
    for (const VariantCase& k : cases) expected += std::string(k.name) + ": left 0, shaped 3, other 0\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The shop of seed 0, loop 1, area 0, level 2

constexpr uint64_t kShopGridHash = 0x105450d410d87af2ull;

std::string Hex(uint64_t h) {
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)h);
    return text;
}

// The cells the shop's walls and variants are known by, the draws so far
// and the grid's hash.
std::string ShopCells(CInstance* gen, int32_t draws) {
    static constexpr int32_t kKnown[5][2] = {{7, 4}, {8, 5}, {8, 6}, {8, 13}, {7, 12}};
    std::string text;
    for (const auto& cell : kKnown)
        text += "(" + Num(cell[0]) + "," + Num(cell[1]) + ") " + Num(At(gen, var::grid, cell[0], cell[1])) + " ";
    return text + "draws " + Num(draws) + " grid " + Hex(GridHash(gen));
}

const std::string kShopKnown =
    "(7,4) 55 (8,5) 16 (8,6) 2 (8,13) 66 (7,12) 53 draws 464 grid " + Hex(kShopGridHash);

TEST(LevelVariants, TheShopIsRingedAndVariedAsItsSeedSays) {
    // The steps before the walls, as they leave the shop: the seed, the two
    // draws of the level size and the mud count (a range of 65 to 78, and
    // of 1 to min(3, round(2 x 0.4)) = 1), the floor x 8-21, y 5-12, the
    // free grid its copy; the shop's door at (18, 4) changes no cell and the
    // notch fill finds nothing on a rectangle.
    GeneratorRun run;
    auto draws = CountDraws(run);
    run.body = [&run, draws](CInstance* c) {
        CInstance* gen = Build(c, Spec(0, 1, 0, 2, 2));
        if (!gen) return run.Report("no generator");
        Clear(gen);
        Context(0, 2);
        Reseed(gen, 1 * 10000 + 0 * 100 + 2);
        *draws = DrawLog{};
        script::Value r;
        script::Script(gen, gen, r, game::row::irand_range, 65, 78);
        script::Script(gen, gen, r, game::row::irand_range, 1, 1);
        Region(gen, var::grid, 8, 5, 21, 12, kFloor);
        CopyToFree(gen);
        ShapeWalls(gen);
        run.Report(Rows(gen, var::grid, 6, 3, 18, 12));
        run.Report("walls " + Num(CountOf(gen, var::grid, kWall, kWall)) + " box spots " +
                   Num(GetGlobal(var::array_box_count) + 1));
        VaryFloorsAndWalls(gen);
        run.Report(ShopCells(gen, draws->Total()));
        const Cells cells = Copy(gen, var::grid);
        run.Report("plain left " + Num(CountOf(cells, kFloor, kFloor) + CountOf(cells, kWall, kWall)));
        // The choices keep the last value set: the last floor cell, (21, 12),
        // has floor above it and took the plain floor choice.
        const double lastFloor = Get(gen, var::select_floor), lastShadow = Get(gen, var::select_floor_sdw);
        run.Report(std::string(lastFloor == At(gen, var::grid, 21, 12) ? "last floor choice kept" : "floor choice " +
                                                                                                      Num(lastFloor)) +
                   (lastShadow >= 13 && lastShadow <= 18 ? ", shadowed choice drawn" : ", shadowed choice missing"));
    };
    const std::string outside(18, '.'), edge = "." + std::string(16, 'W') + ".",
                      inside = ".W" + std::string(14, 'f') + "W.";
    std::string ring = outside + "/" + edge;
    for (int32_t y = 5; y <= 12; ++y) ring += "/" + inside;
    ring += "/" + edge + "/" + outside;
    // The box spots: columns 9 to 20 by rows 5 to 11.
    EXPECT_EQ(run.Go(), ring + "\nwalls 48 box spots 84\n" + kShopKnown +
                            "\nplain left 0\nlast floor choice kept, shadowed choice drawn\n");
}

// The probe at the first step after the walls and the big objects (none in
// the shop): the generator's first motion-planning grid.
struct ShopProbe {
    BuiltinRoutine original = nullptr;
    std::shared_ptr<DrawLog> draws;
    std::string seen;
};
ShopProbe g_probe;

void ProbeGridCreate(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (self && self->objectIndex == kLevelGenerator && g_probe.seen.empty()) {
        // Every cell but those of the ring x 7-22, y 4-13 is still empty.
        bool ring = true;
        for (int32_t y = 0; y < kGridHeight; ++y)
            for (int32_t x = 0; x < kGridWidth; ++x)
                ring = ring && (At(self, var::grid, x, y) == kEmpty) == !(x >= 7 && x <= 22 && y >= 4 && y <= 13);
        g_probe.seen =
            std::string(ring ? "ring x 7-22, y 4-13 " : "no ring ") + ShopCells(self, g_probe.draws->Total());
    }
    g_probe.original(result, self, other, argc, args);
}

// Needs the steps before the walls (the level size and the defaults, the
// shop's floor, its door), which are built apart from them: enabled when
// they are merged. The test above builds what they leave by hand.
TEST(LevelVariants, TheShopOfSeed0Loop1Area0Level2IsTheKnownGrid) {
    GeneratorRun run;
    g_probe.draws = CountDraws(run);
    run.body = [&run](CInstance* c) {
        controllerstep::Replace("mp_grid_create", ProbeGridCreate, &g_probe.original);
        *g_probe.draws = DrawLog{};
        if (!Build(c, Spec(0, 1, 0, 2, 2))) return run.Report("no generator");
        run.Report(g_probe.seen);
    };
    EXPECT_EQ(run.Go(), "ring x 7-22, y 4-13 " + kShopKnown + "\n");
}

}  // namespace generator_walls
