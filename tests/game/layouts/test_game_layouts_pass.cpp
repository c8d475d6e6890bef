// The room layout interpreter's passes: terrain, traps, spores, solids and
// gift chests; the door and hatch cells; dirt; the dungeon's boulder walls;
// the layout's enemies with the lunch box's thinning. Each table runs the
// passes on a generator the real start-up built, its level's instances
// gone and its grid filled by the test, over a layout of the table or over
// rows the test wrote into level_array itself (asked for under a number
// the table does not know, which leaves level_array as it is). Last, whole
// boss and locked levels built by the real creation script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/function/RandomSeed.h"
#include "game/common/TileCodes.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace layouts_pass {

using namespace gentest;
namespace code = generator::code;

constexpr double kOwnRows = 999;  // no layout: the pass runs over the rows the test wrote
constexpr int32_t kSwampTrap = game::object::o_swamp_trap;
constexpr int32_t kSwampTrapSpikes = game::object::o_swamp_trap_spikes;
constexpr int32_t kRedForestSpore = game::object::o_redforest_spore;
constexpr int32_t kRedForestSporeShadow = game::object::o_redforest_spore_shadow;
constexpr int32_t kGiftChest = game::object::o_gift_chest;
constexpr int32_t kGiftChestShadow = game::object::o_gift_chest_shadow;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kLayoutRows = 17;
constexpr int32_t kRowLength = 28;

// A run whose layout table and chest loot are the stand-ins' until their rows land.
struct LayoutRun : GeneratorRun {
    LayoutRun() {
    }
};

double GridOf(CInstance* gen) { return script::Get(gen, var::grid); }
void FillGrid(CInstance* gen, double v) { Call(gen, "ds_grid_clear", {GridOf(gen), v}); }
void Put(CInstance* gen, int32_t x, int32_t y, double v) { Call(gen, "ds_grid_set", {GridOf(gen), double(x), double(y), v}); }

// A generator of an area level (whose build runs no pass), with every other
// instance of its level gone and its grid filled with `fill`.
CInstance* Bench(CInstance* controller, double area, double fill) {
    CInstance* gen = Build(controller, Spec(1, 1, area, 1));
    if (!gen) return nullptr;
    for (CInstance* i : LevelInstances())
        if (i != gen) Call(i, "instance_destroy", {});
    FillGrid(gen, fill);
    return gen;
}

double Pass(CInstance* gen, double layout, double pass) {
    return script::ScriptReal(gen, gen, game::row::SwitchMaps, layout, pass);
}

// Rows padded with "." to 28 characters, all 17 of them, into level_array.
void WriteRows(CInstance* gen, const std::vector<std::string>& rows) {
    for (int32_t k = 0; k < kLayoutRows; ++k) {
        std::string row = k < int32_t(rows.size()) ? rows[size_t(k)] : "";
        row.resize(kRowLength, '.');
        script::Value v(row.c_str());
        script::Write(gen, var::level_array.slot, *v, k);
    }
}

std::string RowOf(CInstance* gen, int32_t k) {
    script::Value v;
    script::Read(gen, var::level_array.slot, *v, k);
    const char* text = v->GetStringText();
    return text ? text : "(no text)";
}

// The character a pass reads at cell (c, r): position max(c, 1).
char CharAt(CInstance* gen, int32_t c, int32_t r) {
    const std::string row = RowOf(gen, r);
    const size_t p = size_t(std::max(c, 1)) - 1;
    return p < row.size() ? row[p] : '\0';
}

// The instances made since record `from`, "object x y depth" each, in order.
std::string Made(const gameharness::GameHarness& h, size_t from, int32_t object = -1) {
    std::string out;
    for (size_t k = from; k < h.created.size(); ++k) {
        CInstance* i = InstanceHash::Find(h.created[k].id);
        if (!i || (object >= 0 && i->objectIndex != object)) continue;
        out += (out.empty() ? "" : ", ") + Num(i->objectIndex) + " " + Num(i->x) + " " + Num(i->y) + " " + Num(i->depth);
    }
    return out.empty() ? "nothing" : out;
}
// The first instance of the object made since record `from`, as Made gives it.
std::string FirstMade(const gameharness::GameHarness& h, size_t from, int32_t object) {
    const std::string all = Made(h, from, object);
    return all.substr(0, all.find(", "));
}
int32_t CountMade(const gameharness::GameHarness& h, size_t from, int32_t object) {
    int32_t n = 0;
    for (size_t k = from; k < h.created.size(); ++k) n += h.created[k].object == object ? 1 : 0;
    return n;
}

// The engine generator's whole state, to tell how many draws a pass made.
struct EngineState {
    uint32_t words[16];
    int32_t index;
    bool operator==(const EngineState& o) const {
        return index == o.index && std::memcmp(words, o.words, sizeof words) == 0;
    }
};
EngineState EngineNow() {
    EngineState s;
    std::memcpy(s.words, Random_State(), sizeof s.words);
    s.index = Random_StateIndex();
    return s;
}

// The generator's seeded state, to draw its numbers again.
struct SeededState {
    script::Value rnd, inc;
    void Save(CInstance* gen) {
        script::Read(gen, var::rnd_set.slot, *rnd);
        script::Read(gen, var::inc.slot, *inc);
    }
    void Restore(CInstance* gen) {
        script::Write(gen, var::rnd_set.slot, rnd.Get());
        script::Write(gen, var::inc.slot, inc.Get());
    }
};

const VariableRefEntry* const kLoot[] = {&var::loot_coins, &var::loot_keys,      &var::loot_hearts,
                                         &var::loot_items, &var::loot_artefacts, &var::loot_abilities};

// ---------------------------------------------------------------------------
// Pass 0

// What pass 0 left: the floor and solid cells, cells changed where the
// layout holds no floor character, traps, spores and chests; each chest's
// loot checked against the loot stand-in's answer for the pair of seeded
// draws made again from the state before the pass.
std::string Terrain(GeneratorRun& run, CInstance* gen, double layout, double area) {
    script::SetGlobal(var::world_number, area);
    FillGrid(gen, code::t_empty);
    SeededState seeded;
    seeded.Save(gen);
    const size_t from = run.harness.created.size();
    const uint32_t engineSeed = 77;
    Random_SetSeed(engineSeed);
    Pass(gen, layout, 0);
    const EngineState after = EngineNow();
    int32_t floor = 0, solid = 0, wrong = 0;
    Random_SetSeed(engineSeed);
    bool solidsAgain = true;
    for (int32_t r = 0; r < kGridHeight; ++r)
        for (int32_t c = 0; c < kGridWidth; ++c) {
            const double v = Cell(gen, c, r);
            const char ch = r < 16 && c < 29 ? CharAt(gen, c, r) : '.';
            const bool floorChar = !std::strchr(".dfijkm", ch);
            if (ch == '+' && script::Eq(area, 4)) {
                solidsAgain = solidsAgain && v == Call(gen, "irandom_range", {100, 102});
                solid += v >= 100 && v <= 102 ? 1 : 0;
            } else if (v == code::t_floor) {
                ++floor;
            }
            if (!floorChar && v != code::t_empty) ++wrong;
            if (floorChar && v == code::t_empty) ++wrong;
        }
    std::string line = "floor " + std::to_string(floor) + " solid " + std::to_string(solid);
    if (wrong) line += " wrong " + std::to_string(wrong);
    if (!solidsAgain) line += " solids not the engine's draws";
    // Each chest's Create then draws the wait of its first wobble.
    for (int32_t n = CountMade(run.harness, from, kGiftChest); n > 0; --n) Call(gen, "random_range", {1, 2});
    // Each trap's Create draws its plate's look, each spore's its own (no area has both).
    for (int32_t n = CountMade(run.harness, from, kSwampTrap); n > 0; --n) Call(gen, "choose", {27, 28, 29, 30});
    for (int32_t n = CountMade(run.harness, from, kRedForestSpore); n > 0; --n) Call(gen, "choose", {208, 210});
    if (!(EngineNow() == after)) line += " engine draws differ";
    const int32_t traps = CountMade(run.harness, from, kSwampTrap), spores = CountMade(run.harness, from, kRedForestSpore);
    line += " traps " + std::to_string(traps) + " spores " + std::to_string(spores);
    if (traps) line += " first trap " + FirstMade(run.harness, from, kSwampTrap);
    if (spores) line += " first spore " + FirstMade(run.harness, from, kRedForestSpore);
    seeded.Restore(gen);
    for (size_t k = from; k < run.harness.created.size(); ++k) {
        CInstance* chest = InstanceHash::Find(run.harness.created[k].id);
        if (!chest || chest->objectIndex != kGiftChest) continue;
        // Replayed from the same seeded state: the chest's one pair of draws,
        // then the loot row asked for each kind in turn, as the pass does.
        const double a = script::ScriptReal(gen, gen, game::row::irand, 1);
        const double b = script::ScriptReal(gen, gen, game::row::irand, 9);
        line += " chest " + Num(chest->x) + " " + Num(chest->y) + " " + Num(chest->depth);
        bool ok = true;
        for (int32_t kind = 0; kind < 6; ++kind)
            ok = ok && script::Get(chest, *kLoot[kind]) ==
                           script::ScriptReal(gen, gen, game::row::SecretLevelChestLoot, layout, kind, a, b);
        line += ok ? " loot of its draws" : " loot " + Num(script::Get(chest, var::loot_coins));
    }
    // A chest comes with its shadow, a trap with its spikes, a spore with its shadow.
    const int32_t others = int32_t(run.harness.created.size() - from) - traps - spores -
                           CountMade(run.harness, from, kGiftChest) - CountMade(run.harness, from, kGiftChestShadow) -
                           CountMade(run.harness, from, kSwampTrapSpikes) -
                           CountMade(run.harness, from, kRedForestSporeShadow);
    if (others) line += " others " + std::to_string(others);
    return line;
}

TEST(LayoutTerrain, FloorTrapsSporesSolidsAndChestsByLayoutAndArea) {
    struct Case {
        double layout, area;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {0, 0, "floor 186 solid 0 traps 0 spores 0 chest 392 88 -89 loot of its draws"},
        {0, 3, "floor 186 solid 0 traps 0 spores 0 chest 392 88 -89 loot of its draws"},
        {6, 0, "floor 208 solid 0 traps 28 spores 0 first trap 45 112 160 2"},
        {6, 2, "floor 208 solid 0 traps 0 spores 28 first spore 136 112 160 -176"},
        {6, 4, "floor 180 solid 28 traps 0 spores 0"},
        {6, 1, "floor 208 solid 0 traps 0 spores 0"},
        {6, 3, "floor 208 solid 0 traps 0 spores 0"},
        {6, 5, "floor 208 solid 0 traps 0 spores 0"},
        {6, 7, "floor 208 solid 0 traps 0 spores 0"},
        {19, 0, "floor 332 solid 0 traps 172 spores 0 first trap 45 64 128 2 chest 280 232 -233 loot of its draws"},
        {114, 4, "floor 315 solid 3 traps 0 spores 0 chest 136 88 -89 loot of its draws"},
        {1, 1, "floor 219 solid 0 traps 0 spores 0 chest 264 152 -153 loot of its draws"},
        {128, 4, "floor 204 solid 0 traps 0 spores 0"},
    };
    LayoutRun run;
    run.body = [&run, &cases](CInstance* c) {
        CInstance* gen = Bench(c, 0, 0);
        if (!gen) return run.Report("no generator");
        for (const Case& k : cases)
            run.Report("layout " + Num(k.layout) + " area " + Num(k.area) + ": " + Terrain(run, gen, k.layout, k.area));
        Sweep(c);
    };
    std::string expected;
    for (const Case& k : cases)
        expected += "layout " + Num(k.layout) + " area " + Num(k.area) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// Rows of the test's own: a row starting with "c" reads it twice (columns 0
// and 1), two chests draw their own pairs in scan order, and every chest
// asks for its loot with the layout number it was given.
TEST(LayoutTerrain, ChestsDrawTheirPairsInScanOrderBeforeTheirLoot) {
    LayoutRun run;
    std::string log;
    bool on = false;
    run.harness.WatchScript(game::row::irand, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (on && argc == 1) log += " r" + Num(ScriptValue_ToReal(*args[0]));
    });
    run.harness.WatchScript(game::row::SecretLevelChestLoot, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (!on) return;
        log += " L";
        for (int i = 0; i < 2 && i < argc; ++i) log += (i ? "," : "") + Num(ScriptValue_ToReal(*args[i]));
    });
    run.body = [&](CInstance* c) {
        CInstance* gen = Bench(c, 1, 0);
        if (!gen) return run.Report("no generator");
        WriteRows(gen, {"", "....c.........c", "c00"});
        const size_t from = run.harness.created.size();
        on = true;
        Pass(gen, kOwnRows, 0);
        on = false;
        run.Report("calls" + log);
        run.Report("chests " + Made(run.harness, from, kGiftChest));
        run.Report("floor at (0, 2) " + Num(Cell(gen, 0, 2)) + " (1, 2) " + Num(Cell(gen, 1, 2)) + " (3, 2) " +
                   Num(Cell(gen, 3, 2)) + " (4, 2) " + Num(Cell(gen, 4, 2)));
        Sweep(c);
    };
    const std::string chest = " r1 r9 L999,0 L999,1 L999,2 L999,3 L999,4 L999,5";
    EXPECT_EQ(run.Go(), "calls" + chest + chest + chest + chest +
                            "\n"
                            "chests 792 120 56 -57, 792 280 56 -57, 792 40 72 -73, 792 56 72 -73\n"
                            "floor at (0, 2) 1 (1, 2) 1 (3, 2) 1 (4, 2) 0\n");
}

// A grid smaller than the layout: the passes write only its own cells,
// make the chests outside it all the same and draw for every dirt cell.
TEST(LayoutTerrain, AGridSmallerThanTheLayoutTakesOnlyItsOwnCells) {
    LayoutRun run;
    run.body = [&run](CInstance* c) {
        CInstance* gen = Bench(c, 0, 0);
        if (!gen) return run.Report("no generator");
        const double full = GridOf(gen);
        const double small = Call(gen, "ds_grid_create", {10, 5});
        Call(gen, "ds_grid_clear", {small, 0});
        script::Set(gen, var::grid, small);
        const size_t from = run.harness.created.size();
        Pass(gen, 0, 0);
        int32_t floorChars = 0;
        for (int32_t r = 0; r < 5; ++r)
            for (int32_t x = 0; x < 10; ++x) floorChars += std::strchr(".dfijkm", CharAt(gen, x, r)) ? 0 : 1;
        run.Report("terrain: floor " + Num(Call(gen, "ds_grid_get_sum", {small, 0, 0, 9, 4})) + " of " +
                   std::to_string(floorChars) + ", chests " + Made(run.harness, from, kGiftChest));
        // Dirt outside the grid (row 1, column 21) before dirt inside it (row 2, column 3).
        WriteRows(gen, {"", "....................x", "..x"});
        Random_SetSeed(9);
        Pass(gen, kOwnRows, 3);
        const EngineState after = EngineNow();
        Random_SetSeed(9);
        Call(gen, "irandom_range", {28, 30});
        const double inside = Call(gen, "irandom_range", {22, 27});
        run.Report("dirt: inside " + std::string(Call(gen, "ds_grid_get", {small, 3, 2}) == inside ? "drawn second" : "otherwise") +
                   ", " + (EngineNow() == after ? "two draws" : "other draws") + ", grid sum " +
                   Num(Call(gen, "ds_grid_get_sum", {small, 0, 0, 9, 4}) - inside));
        script::Set(gen, var::grid, full);
        Call(gen, "ds_grid_destroy", {small});
        Sweep(c);
    };
    EXPECT_EQ(run.Go(),
              "terrain: floor 16 of 16, chests 792 392 88 -89\n"
              "dirt: inside drawn second, two draws, grid sum 16\n");
}

// ---------------------------------------------------------------------------
// Passes 1, 2, 4 and 5

TEST(LayoutCells, DoorAndHatchCellsAreTheLastFoundInScanOrder) {
    struct Case {
        const char* name;
        double layout;
        std::vector<std::string> rows;  // for kOwnRows
        double pass;
        double expected;
    };
    const std::vector<Case> cases = {
        {"layout 0 door column", 0, {}, 1, 6},
        {"layout 0 door row", 0, {}, 2, 1},
        {"layout 0 hatch column", 0, {}, 4, 15},
        {"layout 0 hatch row", 0, {}, 5, 14},
        {"layout 1 door column", 1, {}, 1, 4},
        {"layout 1 hatch column", 1, {}, 4, 25},
        {"layout 128 door column", 128, {}, 1, 5},
        {"layout 128 door row 0 is found", 128, {}, 2, 0},
        {"layout 128 hatch", 128, {}, 4, 13},
        {"layout 128 hatch row", 128, {}, 5, 13},
        {"boss layout has no door column", 6, {}, 1, 0},
        {"boss layout has no door row", 6, {}, 2, 0},
        {"boss layout hatch row", 6, {}, 5, 14},
        {"two doors: the later column", kOwnRows, {"", "..........d", "...d"}, 1, 4},
        {"two doors: the later row", kOwnRows, {"", "..........d", "...d"}, 2, 2},
        {"door in the first position", kOwnRows, {"", "", "", "d"}, 1, 1},
        {"door in the last position", kOwnRows, {"", "", "", "...........................d"}, 1, 28},
        {"door in row 16 is not read", kOwnRows, {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "...d"}, 2, 0},
        {"no hatch", kOwnRows, {"", "...d"}, 4, 0},
        {"pass 2.000001 is pass 2", 0, {}, 2.000001, 1},
        {"pass 1.5 is none", 0, {}, 1.5, 0},
        {"pass 8 is none", 0, {}, 8, 0},
        {"pass -1 is none", 0, {}, -1, 0},
    };
    LayoutRun run;
    run.body = [&run, &cases](CInstance* c) {
        CInstance* gen = Bench(c, 0, 0);
        if (!gen) return run.Report("no generator");
        // Before any layout was loaded there is nothing to scan.
        const size_t from = run.harness.created.size();
        const double hatch = Pass(gen, kOwnRows, 4);
        Pass(gen, kOwnRows, 0);
        run.Report("never loaded: hatch column " + Num(hatch) + ", made " +
                   std::to_string(run.harness.created.size() - from) + ", grid sum " +
                   Num(Call(gen, "ds_grid_get_sum", {GridOf(gen), 0, 0, kGridWidth - 1, kGridHeight - 1})));
        for (const Case& k : cases) {
            if (!k.rows.empty()) WriteRows(gen, k.rows);
            run.Report(std::string(k.name) + ": " + Num(Pass(gen, k.layout, k.pass)));
        }
        // Every call loads its layout first, also one whose pass is none.
        WriteRows(gen, {"", "xxxx"});
        Pass(gen, 0, 8);
        run.Report("after pass 8 row 1: " + RowOf(gen, 1));
        // An unknown layout leaves what was loaded before.
        Pass(gen, 160, 1);
        run.Report("after layout 160 row 1: " + RowOf(gen, 1));
        Sweep(c);
    };
    std::string expected = "never loaded: hatch column 0, made 0, grid sum 0\n";
    for (const Case& k : cases) expected += std::string(k.name) + ": " + Num(k.expected) + "\n";
    expected += "after pass 8 row 1: .....d..............00......\n";
    expected += "after layout 160 row 1: .....d..............00......\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Pass 3

TEST(LayoutDirt, EachDirtCellTakesAPlainOrShadowedDirtCodeByWhatLiesUnderIt) {
    struct Case {
        double under;
        const char* expected;
    };
    // Codes up to the last plain floor code get plain dirt; above it shadowed dirt.
    const std::vector<Case> cases = {
        {0, "22-27"},  {1, "22-27"},  {12, "22-27"}, {12.000001, "22-27"}, {12.5, "28-30"},
        {13, "28-30"}, {22, "28-30"}, {50, "28-30"}, {-1, "22-27"},        {1000, "28-30"},
    };
    auto range = [](double low, double high) {
        if (low >= 22 && high <= 27) return std::string("22-27");
        if (low >= 28 && high <= 30) return std::string("28-30");
        return "mixed " + Num(low) + "-" + Num(high);
    };
    const int32_t rowsOfCases = int32_t(cases.size());
    LayoutRun run;
    run.body = [&](CInstance* c) {
        CInstance* gen = Bench(c, 0, 5);
        if (!gen) return run.Report("no generator");
        // Row r + 1 holds 26 "x" cells (columns 2 to 27) over code cases[r];
        // the row after them one "x" at column 9 over the bench's 5.
        std::vector<std::string> rows(1, "");
        for (int32_t r = 0; r < rowsOfCases; ++r) {
            rows.push_back("." + std::string(26, 'x') + ".");
            for (int32_t x = 2; x <= 27; ++x) Put(gen, x, r + 1, cases[size_t(r)].under);
        }
        rows.push_back(".0+c.dh.x");
        WriteRows(gen, rows);
        const uint32_t engineSeed = 5;
        Random_SetSeed(engineSeed);
        Pass(gen, kOwnRows, 3);
        const EngineState after = EngineNow();
        Random_SetSeed(engineSeed);
        bool again = true;
        int32_t kept = 0, others = 0;
        std::vector<std::pair<double, double>> seen(cases.size(), {1e9, -1e9});
        for (int32_t r = 0; r < 16; ++r)
            for (int32_t x = 0; x < 29; ++x) {
                const bool caseRow = r >= 1 && r <= rowsOfCases;
                const double under = caseRow && x >= 2 && x <= 27 ? cases[size_t(r - 1)].under : 5;
                const double v = Cell(gen, x, r);
                if (CharAt(gen, x, r) != 'x') {
                    ++others;
                    kept += v == under ? 1 : 0;
                    continue;
                }
                const bool raised = under - 12 > 1e-5;
                again = again && v == Call(gen, "irandom_range", {raised ? 28.0 : 22.0, raised ? 30.0 : 27.0});
                if (caseRow) {
                    auto& m = seen[size_t(r - 1)];
                    m = {std::min(m.first, v), std::max(m.second, v)};
                }
            }
        for (size_t r = 0; r < cases.size(); ++r)
            run.Report("over " + Num(cases[r].under) + ": " + range(seen[r].first, seen[r].second));
        const double lone = Cell(gen, 9, rowsOfCases + 1);
        run.Report("over 5 at column 9: " + range(lone, lone));
        run.Report(std::string(again && EngineNow() == after ? "the engine's draws, one per dirt cell"
                                                              : "not the engine's draws") +
                   ", other cells kept " + std::to_string(kept) + " of " + std::to_string(others));
        Sweep(c);
    };
    std::string expected;
    for (const Case& k : cases) expected += "over " + Num(k.under) + ": " + k.expected + "\n";
    expected += "over 5 at column 9: 22-27\n";
    expected += "the engine's draws, one per dirt cell, other cells kept " + std::to_string(464 - 26 * rowsOfCases - 1) +
                " of " + std::to_string(464 - 26 * rowsOfCases - 1) + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Pass 7

TEST(LayoutBoulderWalls, OnlyTheDungeonGetsTheBoulderWallCodes) {
    struct Case {
        double area;
        const char* expected;  // the codes of columns 1 to 8 of row 2
    };
    const std::vector<Case> cases = {
        {4, "7 113 110 111 112 7 7 7"}, {4.000001, "7 113 110 111 112 7 7 7"}, {0, "7 7 7 7 7 7 7 7"},
        {1, "7 7 7 7 7 7 7 7"},         {2, "7 7 7 7 7 7 7 7"},               {3, "7 7 7 7 7 7 7 7"},
        {5, "7 7 7 7 7 7 7 7"},         {3.5, "7 7 7 7 7 7 7 7"},
    };
    LayoutRun run;
    run.body = [&run, &cases](CInstance* c) {
        CInstance* gen = Bench(c, 0, 7);
        if (!gen) return run.Report("no generator");
        for (const Case& k : cases) {
            FillGrid(gen, 7);
            WriteRows(gen, {"", "", ".ijkm.x+0dhc"});
            script::SetGlobal(var::world_number, k.area);
            const size_t from = run.harness.created.size();
            const double r = Pass(gen, kOwnRows, 7);
            std::string cells;
            for (int32_t x = 1; x <= 8; ++x) cells += (x > 1 ? " " : "") + Num(Cell(gen, x, 2));
            int32_t changed = 0;
            for (int32_t y = 0; y < kGridHeight; ++y)
                for (int32_t x = 0; x < kGridWidth; ++x) changed += Cell(gen, x, y) != 7 ? 1 : 0;
            run.Report("area " + Num(k.area) + ": " + cells + " changed " + std::to_string(changed) + " result " +
                       Num(r) + " made " + std::to_string(run.harness.created.size() - from));
        }
        // Layout 114 in the dungeon: its four "i", two "j", two "k" and two "m", counted by code.
        FillGrid(gen, 7);
        script::SetGlobal(var::world_number, 4);
        Pass(gen, 114, 7);
        std::map<double, int32_t> counts;
        for (int32_t y = 0; y < kGridHeight; ++y)
            for (int32_t x = 0; x < kGridWidth; ++x) ++counts[Cell(gen, x, y)];
        std::string text;
        for (const auto& [v, n] : counts) text += " " + Num(v) + "x" + std::to_string(n);
        run.Report("layout 114:" + text);
        Sweep(c);
    };
    std::string expected;
    for (const Case& k : cases)
        expected += "area " + Num(k.area) + ": " + k.expected + " changed " +
                    (std::strncmp(k.expected, "7 113", 5) == 0 ? "4" : "0") + " result 0 made 0\n";
    expected += "layout 114: 7x530 110x2 111x2 112x2 113x4\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Pass 6

// Each enemy as "E kind x y" or "S kind x y", with the kind the generator
// held when the enemy's Create ran.
struct EnemyLog {
    std::string text;
    bool on = false;
    void Watch(GeneratorRun& run) {
        run.harness.WatchEvent(game::event::o_Enemy_Create_0, [this](CInstance* self, CInstance*) {
            Add("E", self);
        });
        run.harness.WatchEvent(game::event::o_EnemyStatic_Create_0, [this](CInstance* self, CInstance*) {
            Add("S", self);
        });
    }
    void Add(const char* object, CInstance* self) {
        if (!on) return;
        text += std::string(text.empty() ? "" : ", ") + object + " " +
                Num(script::GetOf(kLevelGenerator, var::enemy_type)) + " " + Num(self->x) + " " +
                Num(self->y) + (self->depth == 0 ? "" : " depth " + Num(self->depth));
    }
};

TEST(LayoutEnemies, EachEnemyCharacterMakesItsAreasKind) {
    struct Case {
        double area;
        // What "z", "a", "e", "1" to "6" make ("-": nothing), at positions 2 to 10 of row 1.
        std::vector<const char*> kinds;
    };
    const std::vector<Case> cases = {
        {0, {"E 0", "E 7", "S 0", "E 3", "E 8", "E 9", "-", "-", "-"}},
        {1, {"E 0", "E 7", "S 0", "E 2", "E 1", "E 5", "S 1", "E 10", "-"}},
        {2, {"E 0", "E 7", "S 0", "E 4", "E 6", "S 2", "E 11", "E 13", "E 12"}},
        {3, {"E 0", "E 7", "S 0", "E 14", "E 15", "E 16", "E 17", "S 3", "-"}},
        {4, {"E 0", "E 7", "S 0", "S 4", "E 20", "E 19", "E 21", "E 22", "-"}},
        {5, {"E 0", "E 7", "S 0", "E 23", "E 24", "E 25", "E 26", "-", "-"}},
        {2.000001, {"E 0", "E 7", "S 0", "E 4", "E 6", "S 2", "E 11", "E 13", "E 12"}},
        {6, {"E 0", "E 7", "S 0", "-", "-", "-", "-", "-", "-"}},
        {-1, {"E 0", "E 7", "S 0", "-", "-", "-", "-", "-", "-"}},
        {1.5, {"E 0", "E 7", "S 0", "-", "-", "-", "-", "-", "-"}},
    };
    LayoutRun run;
    EnemyLog log;
    log.Watch(run);
    run.body = [&](CInstance* c) {
        CInstance* gen = Bench(c, 0, 0);
        if (!gen) return run.Report("no generator");
        script::SetGlobal(var::inv_lunch_box, 0);
        for (const Case& k : cases) {
            // The rest of the row holds every other character of the layouts, and some no layout holds.
            WriteRows(gen, {"", ".zae123456.0x+cdhfijkm78Z."});
            script::SetGlobal(var::world_number, k.area);
            script::Set(gen, var::enemy_type, -7);
            log.text.clear();
            log.on = true;
            const double r = Pass(gen, kOwnRows, 6);
            log.on = false;
            run.Report("area " + Num(k.area) + ": " + log.text + "; enemy_type " + Num(script::Get(gen, var::enemy_type)) +
                       " result " + Num(r));
        }
        // Layout 1's five enemies in the swamp; layout 0's 24 statics in any area.
        script::SetGlobal(var::world_number, 0);
        log.text.clear();
        log.on = true;
        Pass(gen, 1, 6);
        log.on = false;
        run.Report("layout 1 area 0: " + log.text + "; enemy_type " + Num(script::Get(gen, var::enemy_type)));
        for (double area : {1.0, 4.0}) {
            script::SetGlobal(var::world_number, area);
            const size_t from = run.harness.created.size();
            Pass(gen, 0, 6);
            run.Report("layout 0 area " + Num(area) + ": " + std::to_string(CountMade(run.harness, from, kEnemyStatic)) +
                       " static, " + std::to_string(CountMade(run.harness, from, kEnemy)) + " walking, enemy_type " +
                       Num(script::Get(gen, var::enemy_type)));
        }
        // No enemy cell: nothing made, enemy_type kept.
        WriteRows(gen, {"", ".0x+cdh."});
        script::Set(gen, var::enemy_type, 9);
        const size_t from = run.harness.created.size();
        Pass(gen, kOwnRows, 6);
        run.Report("no enemy cells: made " + std::to_string(run.harness.created.size() - from) + ", enemy_type " +
                   Num(script::Get(gen, var::enemy_type)));
        Sweep(c);
    };
    std::string expected;
    for (const Case& k : cases) {
        std::string enemies, last = "-7";
        for (size_t i = 0; i < k.kinds.size(); ++i) {
            const std::string kind = k.kinds[i];
            if (kind == "-") continue;
            enemies += (enemies.empty() ? "" : ", ") + kind + " " + Num(16 * double(i + 2) + 40) + " 56";
            last = kind.substr(2);
        }
        expected += "area " + Num(k.area) + ": " + enemies + "; enemy_type " + last + " result 0\n";
    }
    expected +=
        "layout 1 area 0: E 8 280 152, E 3 264 168, E 8 280 168, E 8 264 248, E 3 280 248; enemy_type 3\n"
        "layout 0 area 1: 24 static, 0 walking, enemy_type 0\n"
        "layout 0 area 4: 24 static, 0 walking, enemy_type 0\n"
        "no enemy cells: made 0, enemy_type 9\n";
    EXPECT_EQ(run.Go(), expected);
}

// With the lunch box held every scanned cell costs one engine draw, and an
// enemy cell whose draw is below 31 stays empty; any other value of the box
// makes no enemy and draws nothing.
TEST(LayoutEnemies, TheLunchBoxThinsThemWithOneEngineDrawPerCell) {
    LayoutRun run;
    EnemyLog log;
    log.Watch(run);
    run.body = [&](CInstance* c) {
        CInstance* gen = Bench(c, 0, 0);
        if (!gen) return run.Report("no generator");
        script::SetGlobal(var::world_number, 0);
        struct Case {
            const char* name;
            double layout, box;
            uint32_t seed;
        };
        for (const Case& k : {Case{"layout 0, box 1", 0, 1, 11}, Case{"layout 0, box 1, another seed", 0, 1, 12},
                              Case{"layout 6, box 1", 6, 1, 13}, Case{"layout 0, box 2", 0, 2, 14},
                              Case{"layout 0, box 0", 0, 0, 15}, Case{"layout 0, box 1.000001", 0, 1.000001, 16},
                              Case{"layout 0, box -1", 0, -1, 17}}) {
            script::SetGlobal(var::inv_lunch_box, k.box);
            Random_SetSeed(k.seed);
            log.text.clear();
            log.on = true;
            Pass(gen, k.layout, 6);
            log.on = false;
            const EngineState after = EngineNow();
            const std::string made = log.text;
            // The same cells again, drawing as the pass should.
            Random_SetSeed(k.seed);
            std::string want;
            int32_t draws = 0, kept = 0;
            const bool drawing = script::Eq(k.box, 1);
            const bool none = !drawing && !script::Eq(k.box, 0);
            for (int32_t r = 0; r < 16; ++r)
                for (int32_t x = 0; x < 29; ++x) {
                    bool skip = none;
                    if (drawing) {
                        ++draws;
                        skip = Call(gen, "irandom", {99}) < 31;
                    }
                    if (skip || CharAt(gen, x, r) != 'e') continue;
                    ++kept;
                    want += std::string(want.empty() ? "" : ", ") + "S 0 " + Num(16 * x + 40) + " " + Num(16 * r + 40);
                }
            run.Report(std::string(k.name) + ": " + (made == want ? "the expected cells" : "made " + made) + ", " +
                       std::to_string(kept) + " kept, " + (EngineNow() == after ? "" : "not ") +
                       std::to_string(draws) + " draws");
        }
        Sweep(c);
    };
    const std::string out = run.Go();
    // Which cells stay is the engine's to say; how many draws there are and
    // that the kept cells are those drawn 31 or more is not.
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> v;
        size_t s = 0;
        for (size_t e; (e = out.find('\n', s)) != std::string::npos; s = e + 1) v.push_back(out.substr(s, e - s));
        return v;
    }();
    ASSERT_EQ(lines.size(), 7u) << out;
    for (size_t i : {size_t(0), size_t(1), size_t(5)}) {
        EXPECT_NE(lines[i].find(": the expected cells, "), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(" kept, 464 draws"), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find(", 24 kept"), std::string::npos) << "nothing thinned: " << lines[i];
        EXPECT_EQ(lines[i].find(", 0 kept"), std::string::npos) << "everything thinned: " << lines[i];
    }
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_EQ(lines[2], "layout 6, box 1: the expected cells, 0 kept, 464 draws");
    EXPECT_EQ(lines[3], "layout 0, box 2: the expected cells, 0 kept, 0 draws");
    EXPECT_EQ(lines[4], "layout 0, box 0: the expected cells, 24 kept, 0 draws");
    EXPECT_EQ(lines[6], "layout 0, box -1: the expected cells, 0 kept, 0 draws");
}

// ---------------------------------------------------------------------------
// Whole levels through the real creation script

TEST(LayoutLevels, BossAndLockedLevelsAreBuiltFromTheirLayouts) {
    LayoutRun run;
    run.body = [&run](CInstance* c) {
        // The swamp's boss level twice, the engine's generator seeded alike:
        // layout 6, its 28 traps at the corners of its "+" cells, the same level.
        Snapshot first;
        for (int n = 0; n < 2; ++n) {
            const size_t from = run.harness.created.size();
            Random_SetSeed(21);
            CInstance* gen = Build(c, Spec(3, 1, 0, 5, 1));
            if (!gen) return run.Report("no generator");
            const Snapshot s = Take(gen);
            int32_t onPlus = 0, count = 0;
            for (size_t k = from; k < run.harness.created.size(); ++k) {
                CInstance* t = InstanceHash::Find(run.harness.created[k].id);
                if (!t || t->objectIndex != kSwampTrap) continue;
                ++count;
                const int32_t cx = int32_t(t->x - 32) / 16, cy = int32_t(t->y - 32) / 16;
                onPlus += CharAt(gen, cx, cy) == '+' && t->x == 16 * cx + 32 && t->y == 16 * cy + 32 && t->depth == 2;
            }
            std::string line = "boss: map " + Num(script::Get(gen, var::map_number)) + ", traps " +
                               std::to_string(count) + ", on their cells " + std::to_string(onPlus);
            if (n == 0) first = s;
            if (n == 1) line += s == first ? ", built alike" : ", built otherwise: " + Describe(s) + " / " + Describe(first);
            run.Report(line);
            Sweep(c);
        }
        // A locked level of the graveyard whose rotation holds only layout 1,
        // for two seeds: its chest's loot by kind, coins first.
        for (const double seed : {42.0, 0.0}) {
            LevelSpec locked = Spec(seed, 1, 1, 1, 3);
            locked.setUp = [c] {
                const double list = script::GetGlobal(var::custom_maps, 1);
                Call(c, "ds_list_clear", {list});
                Call(c, "ds_list_add", {list, 1});
            };
            const size_t from = run.harness.created.size();
            CInstance* gen = Build(c, locked);
            if (!gen) return run.Report("no generator");
            const std::string at = "locked " + Num(seed) + ": ";
            run.Report(at + "map " + Num(script::Get(gen, var::map_number)) + ", door " +
                       FirstMade(run.harness, from, kDoor) + ", chests " + Made(run.harness, from, kGiftChest));
            int32_t dirt = 0, x = 0;
            for (int32_t r = 0; r < 16; ++r)
                for (int32_t col = 1; col < 29; ++col) {
                    if (CharAt(gen, col, r) != 'x') continue;
                    ++x;
                    const double v = Cell(gen, col, r);
                    dirt += v >= code::t_floor_dirt1 && v <= code::t_floor_sdw_dirt3 ? 1 : 0;
                }
            run.Report(at + "dirt on " + std::to_string(dirt) + " of " + std::to_string(x) + " dirt cells");
            for (CInstance* chest : LevelInstances()) {
                if (chest->objectIndex != kGiftChest) continue;
                std::string loot;
                for (int32_t kind = 0; kind < 6; ++kind) loot += (kind ? " " : "") + Num(script::Get(chest, *kLoot[kind]));
                run.Report(at + "chest loot " + loot);
            }
            Sweep(c);
        }
        Sweep(c);
    };
    EXPECT_EQ(run.Go(),
              "boss: map 6, traps 28, on their cells 28\n"
              "boss: map 6, traps 28, on their cells 28, built alike\n"
              // The door is a level object: drawn one cell forward of its height.
              "locked 42: map 1, door 397 96 48 -64, chests 792 264 152 -153\n"
              "locked 42: dirt on 54 of 54 dirt cells\n"
              "locked 42: chest loot 407 0 100 0 0 0\n"
              "locked 0: map 1, door 397 96 48 -64, chests 792 264 152 -153\n"
              "locked 0: dirt on 54 of 54 dirt cells\n"
              "locked 0: chest loot 0 0 0 100 0 0\n");
}

}  // namespace layouts_pass
