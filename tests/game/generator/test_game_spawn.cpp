// The level's entities: the hatch on the first start block from the bottom
// (or where the layout or the shop puts it) with every player on it and the
// first two paired; a tournament's players spread over the arena's
// quarters; the start area kept clear; the enemy count by area, level and
// loop; the kinds by the area's table; the random placement and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/generator/Spawning.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/generator/GridPicture.h"

namespace spawn {

using namespace gentest;
using gridpicture::At;
using gridpicture::DrawLog;
namespace sp = generator::spawn;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kTrap = game::object::o_swamp_trap;
constexpr int32_t kSpikes = game::object::o_swamp_trap_spikes;
constexpr int32_t kSkull = 405;
constexpr int32_t kRock = game::object::o_swamp_solid_rock_00;

// The expected strings in the tables below spell points in this form, so a different separator, or
// a different number format in Num, means changing those tables as well.
std::string Xy(double x, double y) { return Num(x) + "," + Num(y); }

// Slots taking part: skin 0 for each listed slot, -1 for the others.
std::function<void()> Slots(std::vector<int32_t> slots, std::function<void()> more = {}) {
    // The returned function runs later, when the level is set up, so it holds its own copies of
    // the slot list and of `more` instead of referring to arguments that are gone by then.
    return [slots, more] {
        // The skins are globals and outlast a level, so the four slots are first put to -1;
        // without that a slot from the previous case would still take part. {1, 3} leaves -1, 0,
        // -1, 0 and an empty list leaves nobody. `more` runs last and can therefore override what
        // was set here.
        for (int32_t k = 0; k < 4; ++k) script::SetGlobal(var::set_player_skin, -1, k);
        for (int32_t k : slots) script::SetGlobal(var::set_player_skin, 0, k);
        if (more) more();
    };
}

// The spec is taken by value, so the caller's own spec stays as it was. The given function takes
// the place of a setUp the spec already had; to combine two, pass the second one to Slots as
// `more`.
LevelSpec WithSetUp(LevelSpec s, std::function<void()> setUp) {
    s.setUp = std::move(setUp);
    return s;
}

// The build has already placed players once and set these flags for the slots it made; the flags
// column of the slot test shows them, 1010 for slots 0 and 2. A test that calls a placement again
// on the same generator starts from 0 with this.
void ResetFlags(CInstance* gen) {
    for (const VariableRefEntry* v :
         {&var::player0_created, &var::player1_created, &var::player2_created, &var::player3_created})
        script::Set(gen, *v, 0);
}

// What the generator holds while an instance's Create runs (one generator at a time).
double OfGenerator(const VariableRefEntry& v) { return script::GetOf(kLevelGenerator, v); }

// A built level whose entities are gone again, for one section at a time.
CInstance* Bench(CInstance* c, const LevelSpec& s) {
    CInstance* gen = Build(c, s);
    if (!gen) return nullptr;
    // Only these objects go. The generator and its free grid stay for the section under test to
    // read, and the swamp's rocks stay too, which is why the trap test removes them itself. Traps
    // and spikes of the build must be gone, or they would be counted along with the ones a test
    // puts down.
    for (int32_t o : {game::object::o_hatch, kPlayer, kEnemy, kEnemyStatic, kTrap, kSpikes, kSkull}) DestroyAll(o);
    ResetFlags(gen);
    return gen;
}

// A fresh placement grid (the build's own is gone) filled with one value.
double FreshPlaceGrid(CInstance* gen, double value) {
    const double place = Call(gen, "ds_grid_create", {kGridWidth, kGridHeight});
    // The spawn functions are handed no grid; they find it through this variable of the generator.
    // The same handle is returned so that a test can write cells before the call and read them
    // after it.
    script::Set(gen, var::enemy_place_grid, place);
    gridpicture::Fill(gen, place, value);
    return place;
}

void FillRect(CInstance* gen, double grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double value) {
    // ds_grid_set_region takes both corners as part of the region: 20,15 to 24,16 writes 5 x 2
    // cells. Cells outside the rectangle keep their value, so a test first fills the whole grid
    // and then lays rectangles over it.
    Call(gen, "ds_grid_set_region", {grid, double(x1), double(y1), double(x2), double(y2), value});
}

// A trap at (x, y), with spikes of its own unless `bare`.
CInstance* MakeTrap(CInstance* c, double x, double y, bool bare = false) {
    // instance_create_depth gives back an instance id, and the lookup turns it into a pointer. The
    // trap's `spikes` variable likewise holds an id, not a pointer; the tests use it later to ask
    // whether the spikes went together with the trap. A bare trap keeps whatever its own creation
    // left in that variable.
    CInstance* trap = InstanceHash::Find(int32_t(Call(c, "instance_create_depth", {x, y, 2, kTrap})));
    if (trap && !bare) script::Set(trap, var::spikes, Call(c, "instance_create_depth", {x, y, 2, kSpikes}));
    return trap;
}

// ---------------------------------------------------------------------------
// The way into an ordinary level

struct Rect {
    // Cell coordinates, not pixels, with both corners inside the rectangle. `value` is what each
    // of its cells gets; 1 is a free cell.
    int32_t x1, y1, x2, y2;
    double value;
};

// `location` picks the way in, as the case names show: 0 an area level, 1 a boss level, 2 the
// shop, 3 a special level. The rectangles are written in the order listed, so a later one can
// change a cell of an earlier one; the case with the cell of 2 depends on that.
struct StartCase {
    const char* name;
    double location;
    std::vector<Rect> cells;
    const char* expected;  // start cell, hatch (x, y, depth), players' point and count; "layout" for the layout's cell
};

// Each case wipes the free grid, draws its own rectangles and calls PlaceAtHatch directly, so the
// outcome depends on the case and not on the level that was built. A block at column 20, row 15
// gives the start cell 22,15, two columns in; the hatch stands at 22 * 16 + 32 = 384 and 15 * 16 +
// 32 = 272, and the players 8 right of it and 4 below.
TEST(LevelEntry, TheHatchStandsOnTheFirstStartBlockFromTheBottom) {
    // The edge cases lean on the bounds of the search. A block starting at column 26 has only
    // columns 26 to 29 inside the grid and still counts, giving 26 + 2 = 28. The rectangle 0,0 to
    // 4,1 holds no block, as the search stops at column 1 and row 1; the first free cell met is
    // then 4,1, and it is used as it is, without the two columns added.
    const StartCase cases[] = {
        {"the lowest block, right-most first", 0,
         {{20, 15, 24, 16, 1}, {10, 15, 14, 16, 1}, {3, 3, 7, 4, 1}},
         "start 22,15 hatch 384,272,9 players 392,276,-999 x1"},
        {"a block in the bottom row is that row alone", 0, {{5, 17, 9, 17, 1}},
         "start 7,17 hatch 144,304,9 players 152,308,-999 x1"},
        {"a block in the last searched column has four columns", 0, {{26, 8, 29, 9, 1}},
         "start 28,8 hatch 480,160,9 players 488,164,-999 x1"},
        {"a cell above 1 spoils its block", 0, {{10, 6, 14, 7, 1}, {12, 7, 12, 7, 2}, {2, 2, 6, 3, 1}},
         "start 4,2 hatch 96,64,9 players 104,68,-999 x1"},
        {"no block: the first free cell in the search's order", 0, {{0, 0, 4, 1, 1}},
         "start 4,1 hatch 96,48,9 players 104,52,-999 x1"},
        {"nothing free: no hatch and no player", 0, {}, "no start, 0 hatches, 0 players"},
        {"the shop, wherever the block lies", 2, {{3, 3, 7, 4, 1}},
         "start 14,10 hatch 256,192,9 players 264,196,-999 x1"},
        {"the shop without a block", 2, {}, "start 14,10 hatch 256,192,9 players 264,196,-999 x1"},
        {"a boss level without a block", 1, {}, "layout"},
        {"a special level, the block elsewhere", 3, {{20, 15, 24, 16, 1}}, "layout"},
    };
    GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const StartCase& tc : cases) {
            CInstance* gen = Bench(c, WithSetUp(Spec(3, 1, 1, 2, tc.location), Slots({0})));
            // A missing generator ends the whole body, not just this case. The cases left out are
            // then missing from the collected text, so the comparison at the end fails and shows
            // how far the run got.
            if (!gen) return run.Report(std::string(tc.name) + ": no generator");
            const double freeGrid = script::Get(gen, var::free_grid);
            gridpicture::Fill(gen, freeGrid, 0);
            for (const Rect& r : tc.cells) FillRect(gen, freeGrid, r.x1, r.y1, r.x2, r.y2, r.value);
            std::string expected = tc.expected;
            // Which layout a boss or special level has is settled by the build, so its start cell
            // can't stand in the table. SwitchMaps is asked for it here, with 4 for the column and
            // 5 for the row, and the hatch and player points follow from the same arithmetic as in
            // the other cases.
            if (expected == "layout") {
                const double map = script::Get(gen, var::map_number);
                const double col = script::ScriptReal(gen, gen, game::row::SwitchMaps, map, 4);
                const double row = script::ScriptReal(gen, gen, game::row::SwitchMaps, map, 5);
                const double hx = col * 16 + 32, hy = row * 16 + 32;
                expected = "start " + Xy(col, row) + " hatch " + Xy(hx, hy) + ",9 players " + Xy(hx + 8, hy + 4) +
                           ",-999 x1";
            }
            // This struct carries the results from one spawn step to the next: the start cell, the
            // enemy count and the extra enemy's flag and count. A new one for each case keeps a
            // start cell found earlier from passing for this one's.
            sp::SpawnLocals s;
            sp::PlaceAtHatch(gen, gen, s);
            const std::vector<CInstance*> hatches = Live(game::object::o_hatch), players = Live(kPlayer);
            std::string line;
            // The counts are looked at before anything is indexed: with no hatch or no player
            // there is no first element to read. This branch also gives the wording the case with
            // nothing free expects.
            if (!s.started || hatches.size() != 1 || players.empty()) {
                line = std::string(s.started ? "started" : "no start") + ", " + std::to_string(hatches.size()) +
                       " hatches, " + std::to_string(players.size()) + " players";
            } else {
                const CInstance* h = hatches[0];
                const CInstance* p = players[0];
                line = "start " + Xy(s.startColumn, s.startRow) + " hatch " + Xy(h->x, h->y) + "," + Num(h->depth) +
                       " players " + Xy(p->x, p->y) + "," + Num(p->depth) + " x" + std::to_string(players.size());
            }
            // A passing case adds only a fixed phrase, so the expected text can be put together
            // from the names alone. A failing one adds both what was seen and what was expected,
            // which the table entry for a layout could not tell.
            run.Report(std::string(tc.name) + ": " + (line == expected ? "as the rules say" : line + " (expected " + expected + ")"));
            Sweep(c);
        }
    };
    std::string expected;
    for (const StartCase& tc : cases) expected += std::string(tc.name) + ": as the rules say\n";
    EXPECT_EQ(run.Go(), expected);
}

// The first qualifying block of the free grid by the rules, seen from outside.
bool FirstBlock(CInstance* gen, int32_t* j, int32_t* i) {
    const double freeGrid = script::Get(gen, var::free_grid);
    // Rows go from the bottom up and columns from right to left, so the lowest block wins and,
    // within a row, the right-most. Row 0 and column 0 are not tried as a block's corner.
    // Reversing either loop would pick another block wherever the level has more than one.
    for (int32_t r = kGridHeight - 1; r >= 1; --r)
        for (int32_t col = kGridWidth - 4; col >= 1; --col) {
            bool all = true;
            // A block is two rows by five columns, and a cell has to be exactly 1. Cells beyond
            // the grid are skipped and don't count against it, so a block in the bottom row is
            // checked on that row alone and one at column kGridWidth - 4 on four columns.
            for (int32_t y = r; y <= r + 1 && y < kGridHeight && all; ++y)
                for (int32_t x = col; x <= col + 4 && x < kGridWidth && all; ++x)
                    all = script::Eq(At(gen, freeGrid, x, y), 1);
            // What is handed back is the block's top left cell, not the start cell; the caller
            // adds the two columns. When no block is found the function returns false and leaves
            // both outputs untouched.
            if (all) {
                *j = col;
                *i = r;
                return true;
            }
        }
    return false;
}

// In `expected`, p1 to p4 number the living players in the order Live lists them, not by slot: for
// slots 1 and 3 the list reads 1=p1 3=p2. The four digits at the end are the created flags of
// slots 0 to 3, so the same case ends in 0101.
struct SlotCase {
    std::vector<int32_t> slots;
    const char* expected;  // slots in creation order, players_list, partners, flags
};

// Five slot choices are built in each of six areas, 30 whole levels. Only a level that differs is
// reported, with its seed and area, so a good run leaves the single word done. These are real
// builds without Bench, so the players and the hatch are the ones the level itself placed.
TEST(LevelEntry, EveryPlayerComesOutOfTheHatchAndTheFirstTwoArePartners) {
    const SlotCase cases[] = {
        {{2}, "made 2; list 2=p1; partners p1:none; flags 0010"},
        {{0, 2}, "made 0 2; list 0=p1 2=p2; partners p1:p2 p2:p1; flags 1010"},
        {{0, 1, 2, 3}, "made 0 1 2 3; list 0=p1 1=p2 2=p3 3=p4; partners p1:p2 p2:p1 p3:none p4:none; flags 1111"},
        {{1, 3}, "made 1 3; list 1=p1 3=p2; partners p1:p2 p2:p1; flags 0101"},
        {{}, "made none; list none; partners none; flags 0000"},
    };
    const double seeds[] = {91};
    GeneratorRun run;
    std::vector<int32_t> madeSlots;
    // The slot has to be read while the player's Create event runs, because the generator's
    // player_number holds it at that moment and moves on with the next player. The vector is
    // filled during Build and must be emptied before each one.
    run.harness.WatchEvent(game::event::o_Player_Create_0, [&](CInstance*, CInstance*) {
        madeSlots.push_back(int32_t(OfGenerator(var::player_number)));
    });
    run.body = [&](CInstance* c) {
        for (double seed : seeds)
            for (double area = 0; area < 6; area += 1)
                for (const SlotCase& tc : cases) {
                    // The list is global and outlasts a level. It is put back to -4, GameMaker's
                    // noone, before each build; otherwise a slot that is not taking part would
                    // still show the id of a player from the level before.
                    for (int32_t k = 0; k < 4; ++k) script::SetGlobal(var::players_list, -4, k);
                    madeSlots.clear();
                    CInstance* gen = Build(c, WithSetUp(Spec(seed, 1, area, 1), Slots(tc.slots)));
                    if (!gen) return run.Report("no generator");
                    const std::vector<CInstance*> players = Live(kPlayer), hatches = Live(game::object::o_hatch);
                    // Turns an instance id into its p-number, or into none if no living player has
                    // it. A stale id in the list therefore shows up as none in the report and
                    // doesn't pass for a real player.
                    auto name = [&](double id) {
                        for (size_t n = 0; n < players.size(); ++n)
                            if (players[n]->id == int32_t(id)) return "p" + std::to_string(n + 1);
                        return std::string("none");
                    };
                    std::string made, list, partners, flags;
                    for (int32_t k : madeSlots) made += (made.empty() ? "" : " ") + std::to_string(k);
                    for (int32_t k = 0; k < 4; ++k) {
                        const double id = script::GetGlobal(var::players_list, k);
                        // GameMaker numbers the instances it creates from 100000 up, so this
                        // leaves out the -4 of an unused slot.
                        if (id >= 100000) list += (list.empty() ? "" : " ") + std::to_string(k) + "=" + name(id);
                    }
                    for (size_t n = 0; n < players.size(); ++n) {
                        // The partner is read as a raw value and checked for being a number first,
                        // because a player without a partner may hold something that isn't one.
                        // With three or four players, p3 and p4 are expected to have none.
                        script::Value coop;
                        script::Read(players[n], var::player_coop.slot, *coop);
                        partners += (partners.empty() ? "" : " ") + name(double(players[n]->id)) + ":" +
                                    (script::IsNumber(*coop) ? name(coop.Real()) : "none");
                    }
                    for (const VariableRefEntry* v :
                         {&var::player0_created, &var::player1_created, &var::player2_created, &var::player3_created})
                        flags += Num(script::Get(gen, *v));
                    std::string line = "made " + (made.empty() ? "none" : made) + "; list " +
                                       (list.empty() ? "none" : list) + "; partners " +
                                       (partners.empty() ? "none" : partners) + "; flags " + flags;
                    // Where they stand: all on one point by the hatch on the first block.
                    int32_t j = 0, i = 0;
                    // The order of the conditions matters: the hatch count guards hatches[0], and
                    // FirstBlock must have filled j and i before the last two use them. The
                    // position is worked out from the level's own free grid, so this checks the
                    // placement against an independent search and not against stored numbers.
                    if (hatches.size() != 1 || !FirstBlock(gen, &j, &i) ||
                        hatches[0]->x != (j + 2) * 16 + 32 || hatches[0]->y != i * 16 + 32)
                        line += "; the hatch is not on the first block";
                    for (const CInstance* p : players)
                        if (hatches.empty() || p->x != hatches[0]->x + 8 || p->y != hatches[0]->y + 4 || p->depth != -999)
                            line += "; a player is not by the hatch";
                    if (line != tc.expected) run.Report("seed " + Num(seed) + " area " + Num(area) + ": " + line);
                    Sweep(c);
                }
        run.Report("done");
    };
    EXPECT_EQ(run.Go(), "done\n");
}

// `expected` names the traps by the letters in the offset table and ends with two facts that are
// the same for each case: the spikes share their trap's fate, and the rock is left alone.
struct TrapCase {
    const char* name;
    double area, location;
    const char* expected;  // the traps gone, then whether their spikes went with them
};

TEST(LevelEntry, SwampTrapsBesideTheHatchGoWithTheirSpikes) {
    // Traps by their offset from the hatch: a and b inside 50 pixels, c at
    // exactly 50, d far, e inside but without spikes.
    struct Offset {
        const char* name;
        double dx, dy;
        bool bare;
    };
    // The offsets sit tight around the limit. Trap b is sqrt(35 * 35 + 35 * 35), about 49.5 pixels
    // away, and goes; c at exactly 50 stays, so the comparison has to be a strict one. Both of b's
    // offsets are 35, so a test on x or y alone with a smaller limit would show. Trap e checks
    // that a trap without spikes can be removed too.
    const Offset traps[] = {{"a", 30, 0, false}, {"b", -35, 35, false}, {"c", 0, 50, false},
                            {"d", 0, -120, false}, {"e", 0, 20, true}};
    const TrapCase cases[] = {
        {"an area level of the swamp", 0, 0, "gone a b e; spikes with their traps; the rock stays"},
        {"the swamp's shop", 0, 2, "gone a b e; spikes with their traps; the rock stays"},
        {"a special level of the swamp", 0, 3, "gone a b e; spikes with their traps; the rock stays"},
        {"the swamp's boss level", 0, 1, "gone none; spikes with their traps; the rock stays"},
        {"an area level of the graveyard", 1, 0, "gone none; spikes with their traps; the rock stays"},
    };
    GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const TrapCase& tc : cases) {
            CInstance* gen = Bench(c, WithSetUp(Spec(4, 1, tc.area, 2, tc.location), Slots({0})));
            if (!gen) return run.Report("no generator");
            const double freeGrid = script::Get(gen, var::free_grid);
            gridpicture::Fill(gen, freeGrid, 0);
            FillRect(gen, freeGrid, 20, 15, 24, 16, 1);
            // The traps must lie around the hatch before the hatch exists, so its point is worked
            // out ahead of the call: 384,272 from the rectangle at column 20, row 15, the fixed
            // 256,192 for the shop, and the layout's own cell for boss and special levels.
            double hx = 384, hy = 272;
            if (tc.location == 2) {
                hx = 256;
                hy = 192;
            } else if (tc.location == 1 || tc.location == 3) {
                const double map = script::Get(gen, var::map_number);
                hx = script::ScriptReal(gen, gen, game::row::SwitchMaps, map, 4) * 16 + 32;
                hy = script::ScriptReal(gen, gen, game::row::SwitchMaps, map, 5) * 16 + 32;
            }
            // Rocks of the build are cleared so that exactly one is left to count, and that one is
            // put right on the hatch's point, at distance 0. If the clearing took anything near
            // the hatch and not just traps, this rock would be gone.
            DestroyAll(kRock);
            Call(c, "instance_create_depth", {hx, hy, 0, kRock});
            std::vector<std::pair<const char*, int32_t>> made;
            std::vector<int32_t> spikes;
            for (const Offset& o : traps) {
                // Ids are kept here instead of pointers, since a trap may be destroyed by the
                // placement. Afterwards each id is looked up again, and a trap counts as gone both
                // when it is no longer found and when it is found but marked for removal.
                CInstance* t = MakeTrap(c, hx + o.dx, hy + o.dy, o.bare);
                made.push_back({o.name, t ? t->id : -1});
                if (t && !o.bare) spikes.push_back(int32_t(script::Get(t, var::spikes)));
            }
            sp::SpawnLocals s;
            sp::PlaceAtHatch(gen, gen, s);
            std::string gone;
            int32_t wrongSpikes = 0;
            for (size_t k = 0; k < made.size(); ++k) {
                CInstance* t = InstanceHash::Find(made[k].second);
                const bool dead = !t || t->IsMarked();
                if (dead) gone += std::string(gone.empty() ? "" : " ") + made[k].first;
            }
            // `spikes` has no entry for the bare trap, so n moves on only for the traps that have
            // some. Skipping e before the lookup keeps the two lists in step: a to d use entries 0
            // to 3.
            for (size_t k = 0, n = 0; k < made.size(); ++k) {
                if (traps[k].bare) continue;
                CInstance* t = InstanceHash::Find(made[k].second);
                CInstance* sk = InstanceHash::Find(spikes[n++]);
                const bool trapDead = !t || t->IsMarked(), spikesDead = !sk || sk->IsMarked();
                // Only a difference is counted. A trap that stays with its spikes is as right as
                // one that goes with them, which lets the same check serve the areas where nothing
                // is removed.
                if (trapDead != spikesDead) ++wrongSpikes;
            }
            const bool rock = Live(kRock).size() == 1;
            run.Report(std::string(tc.name) + ": gone " + (gone.empty() ? "none" : gone) + "; " +
                       (wrongSpikes == 0 ? "spikes with their traps" : std::to_string(wrongSpikes) + " spikes wrong") + "; " +
                       (rock ? "the rock stays" : "the rock went"));
            Sweep(c);
        }
    };
    std::string expected;
    for (const TrapCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// A tournament's start

struct ArenaCase {
    // `open` is what is written to the free grid, while left to bottom are the bounds handed to
    // the generator; the two differ in the case with one cell. `lo` and `hi` are indexed by slot,
    // so {1, 30, 20, 10} with {4, 34, 24, 14} lets slot 1 start on cells 30 to 34. A slot that
    // takes no part has 1 and 0.
    const char* name;
    Rect open;                 // the free floor (everything else 0)
    int32_t left, top, right, bottom;
    std::vector<int32_t> slots;
    // Per slot 0 to 3: the well-open cell numbers (reading order, from 1)
    // its player may start on; an empty range for no player.
    int32_t lo[4], hi[4];
    const char* counts;
};

// A cell is well-open when the disk of radius 2 around it is free, which takes two cells off each
// side: 14 x 8 leaves 10 x 4 = 40. With 40 cells the slots start near different quarters of the
// reading order: slot 0 at the beginning, slot 3 from cell 10, slot 2 from 20 and slot 1 from 30.
// The table allows a range because the exact cell is drawn.
TEST(TournamentStart, EachPlayerStartsInItsQuarterOfTheArena) {
    // 14 x 8 free cells have 10 x 4 well-open ones, 14 x 5 have 10 x 1.
    const ArenaCase cases[] = {
        {"40 well-open cells", {5, 3, 18, 10, 1}, 5, 3, 18, 10, {0, 1, 2, 3}, {1, 30, 20, 10}, {4, 34, 24, 14},
         "floor_count 40 floor_count2 40"},
        {"10 well-open cells", {5, 3, 18, 7, 1}, 5, 3, 18, 7, {0, 1, 2, 3}, {1, 6, 4, 2}, {1, 8, 4, 2},
         "floor_count 10 floor_count2 10"},
        {"slots 1 and 3 only", {5, 3, 18, 10, 1}, 5, 3, 18, 10, {1, 3}, {1, 30, 1, 10}, {0, 34, 0, 14},
         "floor_count 40 floor_count2 40"},
        // One well-open cell, visited first: the targets 0 and below are
        // never met, and those slots go to that cell after the pass.
        {"one well-open cell", {0, 0, 4, 4, 1}, 2, 2, 4, 4, {0, 1, 2, 3}, {1, 1, 1, 1}, {1, 1, 1, 1},
         "floor_count 1 floor_count2 1"},
    };
    GeneratorRun run;
    DrawLog draws;
    draws.Watch(run.harness);
    std::vector<std::pair<int32_t, double>> made;  // slot, instance id
    run.harness.WatchEvent(game::event::o_Player_Create_0, [&](CInstance* self, CInstance*) {
        made.push_back({int32_t(OfGenerator(var::player_number)), double(self->id)});
    });
    run.body = [&](CInstance* c) {
        for (const ArenaCase& tc : cases) {
            std::string faults;
            CInstance* gen = Bench(c, WithSetUp(Spec(6, 1, 2, 1), Slots(tc.slots)));
            if (!gen) return run.Report("no generator");
            // The starting cell varies with the engine's random numbers, so twelve seeds are tried
            // and each result must fall in the slot's range. One generator serves the twelve
            // rounds, so players, free floor, bounds and flags are set anew each time. Faults are
            // gathered over the rounds and reported once per case.
            for (double engineSeed = 1; engineSeed <= 12; ++engineSeed) {
                DestroyAll(kPlayer);
                const double freeGrid = script::Get(gen, var::free_grid);
                gridpicture::Fill(gen, freeGrid, 0);
                FillRect(gen, freeGrid, tc.open.x1, tc.open.y1, tc.open.x2, tc.open.y2, 1);
                script::Set(gen, var::t_left, tc.left);
                script::Set(gen, var::t_top, tc.top);
                script::Set(gen, var::t_right, tc.right);
                script::Set(gen, var::t_bottom, tc.bottom);
                ResetFlags(gen);
                // The well-open cells' numbers, as the test counts them.
                std::vector<std::pair<int32_t, int32_t>> open;
                // Rows are the outer loop, which gives the reading order that the cell numbers in
                // the table count in. In the case with one cell, 2,2 needs columns 0 to 4 and is
                // well-open, but 3,2 would need column 5, which is 0.
                for (int32_t i = tc.top; i <= tc.bottom; ++i)
                    for (int32_t j = tc.left; j <= tc.right; ++j) {
                        bool all = true;
                        for (int32_t dy = -2; dy <= 2; ++dy)
                            for (int32_t dx = -2; dx <= 2; ++dx) {
                                const int32_t x = j + dx, y = i + dy;
                                // The test on the squared distance leaves 13 of the 25 offsets:
                                // the corners and the cells beside them fall outside the disk.
                                // Cells beyond the grid are passed over and don't spoil a cell, as
                                // in FirstBlock.
                                if (dx * dx + dy * dy > 4 || x < 0 || y < 0 || x >= kGridWidth || y >= kGridHeight) continue;
                                all = all && script::Eq(At(gen, freeGrid, x, y), 1);
                            }
                        if (all) open.push_back({j, i});
                    }
                // Seeded directly before the call, since the filling and the counting above go
                // through engine calls too and the round should depend on this number alone.
                Call(c, "random_set_seed", {engineSeed});
                made.clear();
                draws.entries.clear();
                draws.on = true;
                sp::PlaceArenaPlayers(gen, gen);
                draws.on = false;
                // The arena's starting cells must come from the engine's own random numbers. A
                // draw from the level's seeded stream would shift the draws that follow it, so a
                // single logged one is a fault. The log is on only around the call, which keeps
                // draws made elsewhere out of it.
                if (!draws.entries.empty()) faults += " seeded draws " + draws.Text();
                for (int32_t k = 0; k < 4; ++k) {
                    int32_t count = 0;
                    for (const auto& [slot, id] : made) {
                        if (slot != k) continue;
                        ++count;
                        CInstance* p = InstanceHash::Find(int32_t(id));
                        int32_t number = 0;
                        // Finds the player's cell by comparing its point with each well-open
                        // cell's. Cell 7,5 stands for 7 * 16 + 40 = 152 and 5 * 16 + 31 = 111. If
                        // nothing matches, or the player can't be found, the number stays 0, which
                        // is below each `lo` and is reported.
                        for (size_t n = 0; n < open.size() && p; ++n)
                            if (p->x == open[n].first * 16 + 40 && p->y == open[n].second * 16 + 31 && p->depth == -999)
                                number = int32_t(n + 1);
                        if (number < tc.lo[k] || number > tc.hi[k])
                            faults += " slot " + std::to_string(k) + " on cell " + std::to_string(number);
                    }
                    // An empty range means that no player is wanted, so a player made for such a
                    // slot is reported twice, by its cell and by the count. A slot with a range
                    // must get exactly one.
                    const int32_t want = tc.lo[k] <= tc.hi[k] ? 1 : 0;
                    if (count != want) faults += " slot " + std::to_string(k) + " made " + std::to_string(count);
                }
                const std::string counts = "floor_count " + Num(script::Get(gen, var::floor_count)) + " floor_count2 " +
                                           Num(script::Get(gen, var::floor_count2));
                if (counts != tc.counts) faults += " " + counts;
                // Bench has removed the hatch of the build, so one that is alive here was made by
                // the call. Players of an arena don't come out of a hatch.
                if (Live(game::object::o_hatch).size() != 0) faults += " a hatch";
            }
            Sweep(c);
            run.Report(std::string(tc.name) + ":" + (faults.empty() ? " as the rules say" : faults));
        }
    };
    std::string expected;
    for (const ArenaCase& tc : cases) expected += std::string(tc.name) + ": as the rules say\n";
    EXPECT_EQ(run.Go(), expected);
}

TEST(TournamentStart, TheSkullCentreAndThePlayersClearTheSwampsTrapsNearThem) {
    struct Case {
        const char* name;
        double area;
        const char* expected;
    };
    const Case cases[] = {
        {"swamp", 0, "centre 200,136 at 200,136,9; near the centre gone; far stays; near the player gone; spikes with them"},
        {"graveyard", 1, "centre 200,136 at 200,136,9; near the centre stays; far stays; near the player stays; spikes with them"},
    };
    GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const Case& tc : cases) {
            CInstance* gen = Bench(c, WithSetUp(Spec(6, 1, tc.area, 1), Slots({0})));
            if (!gen) return run.Report("no generator");
            // Cell 10,6 gives the point 10 * 16 + 40 = 200 and 6 * 16 + 40 = 136, the centre both
            // expected lines name. Setting it by hand frees the distances below from the map that
            // was built.
            script::Set(gen, var::map_center_x, 10);
            script::Set(gen, var::map_center_y, 6);
            // Trap centres (x + 8, y + 8): 39 and 40 pixels from the centre.
            CInstance* nearCentre = MakeTrap(c, 200 + 39 - 8, 136 - 8);
            CInstance* atForty = MakeTrap(c, 200 - 8, 136 + 40 - 8);
            sp::PlaceSkullCentre(gen, gen);
            const std::vector<CInstance*> skulls = Live(kSkull);
            std::string line = "centre " + Xy(script::GetGlobal(var::gs_center_x), script::GetGlobal(var::gs_center_y));
            line += skulls.size() == 1 ? " at " + Xy(skulls[0]->x, skulls[0]->y) + "," + Num(skulls[0]->depth) : " missing";
            // A trap that is no longer found and one that is only marked count the same: gone. The
            // words are those of the expected lines, and comparing two of them further down tells
            // whether a trap and its spikes met the same end.
            const auto state = [](CInstance* t) { return t && !t->IsMarked() && t->id > 0 ? "stays" : "gone"; };
            const int32_t nearId = nearCentre ? nearCentre->id : -1, fortyId = atForty ? atForty->id : -1;
            const double nearSpikes = nearCentre ? script::Get(nearCentre, var::spikes) : -1;
            line += std::string("; near the centre ") + state(InstanceHash::Find(nearId));
            // The words "far stays" are printed whatever happens, and only a NOT is added when the
            // trap at 40 pixels is gone. With the other one at 39, this pins the limit: less than
            // 40 goes, exactly 40 stays.
            line += std::string("; far stays") + (state(InstanceHash::Find(fortyId))[0] == 's' ? "" : " NOT");
            // One well-open cell for the player at (7, 5): it starts at (152, 111).
            const double freeGrid = script::Get(gen, var::free_grid);
            gridpicture::Fill(gen, freeGrid, 0);
            FillRect(gen, freeGrid, 5, 3, 9, 7, 1);
            // The bounds shrink to one column and one row, and the 5 x 5 free floor makes just
            // that cell well-open. Whatever the engine draws, the player can only start there, so
            // the trap can be put down before the player exists.
            for (const auto* v : {&var::t_left, &var::t_right}) script::Set(gen, *v, 7);
            for (const auto* v : {&var::t_top, &var::t_bottom}) script::Set(gen, *v, 5);
            // The trap's centre ends up 20 pixels right of the player and 20 below, about 28.3
            // away. Its own point is 8 less each way, because the distance is measured from the
            // centre and not from the trap's corner.
            CInstance* nearPlayer = MakeTrap(c, 152 - 8 + 20, 111 - 8 + 20);
            // The trap's id and that of its spikes are taken before the placement, which may
            // destroy both. After it they are only looked up by id.
            const int32_t nearPlayerId = nearPlayer ? nearPlayer->id : -1;
            const double playerSpikes = nearPlayer ? script::Get(nearPlayer, var::spikes) : -1;
            ResetFlags(gen);
            sp::PlaceArenaPlayers(gen, gen);
            line += std::string("; near the player ") + state(InstanceHash::Find(nearPlayerId));
            const bool spikesFollow =
                std::string(state(InstanceHash::Find(nearId))) == state(InstanceHash::Find(int32_t(nearSpikes))) &&
                std::string(state(InstanceHash::Find(nearPlayerId))) == state(InstanceHash::Find(int32_t(playerSpikes)));
            line += spikesFollow ? "; spikes with them" : "; spikes apart";
            run.Report(std::string(tc.name) + ": " + line);
            Sweep(c);
        }
    };
    std::string expected;
    for (const Case& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The enemy count

// The drawn values as the kind tables read them.
struct Tape {
    // A reference, so the vector of replayed values has to outlive the tape.
    const std::vector<double>& v;
    // Counts the values used so far. The tests compare it with the number of draws made, so code
    // that reaches the right answer with one draw too many still fails; such a draw would shift
    // whatever the level draws next.
    size_t at = 0;
    // Past the end it gives -99 and stays where it is. Used as an index into a list of kinds, that
    // value leads to the kind -99, which no table holds.
    double Next() { return at < v.size() ? v[at++] : -99; }
    // Kinds 0 and 7 share one entry in the tables and are told apart by a draw of their own: 0
    // gives kind 0 and anything else gives 7.
    double Pair() { return Next() == 0 ? 0 : 7; }
};

// A bare number in `expected` is a count reached without a draw. "drawn r7,10" is the log's text
// for one draw from the range 7 to 10, and "drawn i2" for one whole number from 0 to 2; the value
// drawn is then checked through RuleCount.
struct CountCase {
    double area, level, loop;
    const char* expected;  // the count, or the draw it comes from
};

// The count the rules give for the drawn values (the growth of later loops included).
double RuleCount(const CountCase& tc, const std::vector<double>& values) {
    double n = values.empty() ? 0 : values[0];
    // The last area's later levels draw an index and not a count, and a higher draw means fewer
    // enemies: 0 gives 12, 1 gives 11 and 2 gives 10. This has to come before the growth, which
    // works on the finished count.
    if (tc.area == 5 && tc.level >= 2) n = n == 0 ? 12 : n == 1 ? 11 : 10;
    const double grown = n * tc.loop * 0.7;
    // nearbyint rounds a half to the even neighbour in the default mode, and that shows in the
    // counts: 5 enemies in loop 3 grow by 5 * 3 * 0.7 = 10.5, rounded to 10, which makes the 15 of
    // the table; rounding halves up would give 16. In loop 1 nothing is added.
    return tc.loop > 1 ? n + std::nearbyint(grown) : n;
}

TEST(EnemyCount, TheCountGrowsWithTheAreaTheLevelAndTheLoop) {
    const CountCase cases[] = {
        {0, 0, 1, "5"},          {0, 1, 1, "6"},           {0, 2, 1, "7"},          {0, 3, 1, "drawn r7,10"},
        {1, 1, 1, "drawn r5,8"}, {1, 2, 1, "drawn r7,10"}, {1, 5, 1, "drawn r7,10"}, {1, 6, 1, "drawn r8,12"},
        {2, 0, 1, "drawn r8,10"}, {2, 5, 1, "drawn r9,11"}, {2, 7, 1, "drawn r10,12"}, {3, 1, 1, "drawn r9,11"},
        {3, 3, 1, "drawn r10,12"}, {3, 6, 1, "drawn r11,13"}, {4, 0, 1, "11"},       {4, 1, 1, "11"},
        {4, 2, 1, "drawn r11,12"}, {4, 6, 1, "drawn r12,13"}, {5, 1, 1, "drawn r9,10"}, {5, 2, 1, "drawn i2"},
        {0, 0, 3, "15"},          {0, 2, 3, "22"},           {4, 0, 2, "26"},         {1, 3, 2, "drawn r7,10"},
        {7, 2, 1, "no enemies"},
    };
    GeneratorRun run;
    DrawLog draws;
    draws.Watch(run.harness);
    run.body = [&](CInstance* c) {
        for (const CountCase& tc : cases) {
            CInstance* gen = Bench(c, WithSetUp(Spec(9, tc.loop, tc.area, tc.level), Slots({0})));
            if (!gen) return run.Report("no generator");
            const double seedNumber = 123;
            // With the workshop flag at 0 there is no extra enemy to decide, so a logged draw can
            // only belong to the count. Otherwise the first replayed value might be another
            // decision's, and RuleCount would start from the wrong number.
            script::SetGlobal(var::workshop_level, 0);
            script::Value r;
            // Seeds the generator's own stream with a known number right before the call. The log
            // keeps what was asked for, and Replay asks the same again from the same number to get
            // the values, so both have to start at the same point of the stream.
            script::Script(gen, gen, r, game::row::InitiateGenerator, seedNumber);
            sp::SpawnLocals s;
            draws.entries.clear();
            draws.on = true;
            const sp::Enemies e = sp::CountEnemies(gen, gen, s);
            draws.on = false;
            std::string line;
            if (e != sp::Enemies::kRandom) {
                line = draws.entries.empty() ? "no enemies" : "no enemies after " + draws.Text();
            } else if (draws.entries.empty()) {
                line = Num(s.enemyCount);
            } else {
                line = "drawn " + draws.Text();
                const double want = RuleCount(tc, draws.Replay(gen, seedNumber));
                // The line for a drawn case shows only the kind of draw. When the count doesn't
                // follow from the value drawn, the difference is added to it, and the line no
                // longer equals the table's.
                if (want != s.enemyCount) line += " but " + Num(s.enemyCount) + " for " + Num(want);
            }
            run.Report("area " + Num(tc.area) + " level " + Num(tc.level) + " loop " + Num(tc.loop) + ": " + line);
            Sweep(c);
        }
        // The later loops' growth over every count the swamp's late levels draw.
        std::set<std::string> seen;
        CInstance* gen = Bench(c, WithSetUp(Spec(9, 2, 0, 4), Slots({0})));
        script::SetGlobal(var::workshop_level, 0);
        // Sixty seeds are tried so that the four counts from 7 to 10 each turn up at least once.
        // For loop 2 they grow by 1.4 times: 7 by 9.8, rounded to 10, and 9 by 12.6, rounded to
        // 13, which gives 17 and 22.
        for (double n = 1; gen && n <= 60; ++n) {
            script::Value r;
            script::Script(gen, gen, r, game::row::InitiateGenerator, n);
            sp::SpawnLocals s;
            draws.entries.clear();
            draws.on = true;
            sp::CountEnemies(gen, gen, s);
            draws.on = false;
            const std::vector<double> v = draws.Replay(gen, n);
            if (v.size() == 1) seen.insert(Num(v[0]) + "->" + Num(s.enemyCount));
        }
        std::string grown;
        // The set is sorted as text, which is why 10->24 comes before 7->17 in the expected line.
        for (const std::string& g : seen) grown += (grown.empty() ? "" : " ") + g;
        run.Report("second loop: " + grown);
        Sweep(c);
    };
    std::string expected;
    for (const CountCase& tc : cases)
        expected += "area " + Num(tc.area) + " level " + Num(tc.level) + " loop " + Num(tc.loop) + ": " + tc.expected + "\n";
    expected += "second loop: 10->24 7->17 8->19 9->22\n";
    EXPECT_EQ(run.Go(), expected);
}

// `fixed` is null where the result hangs on a draw; such a case is checked against the rule only.
// Where no draw is made, it also names the draws and the flag outright, so the rule retold in the
// test is not the only witness.
struct ExtraCase {
    const char* name;
    double area, loop, workshop;
    std::vector<int32_t> slots;
    std::vector<double> coins;  // by slot 0 to 3
    const char* fixed;          // the draws and the flag where no draw decides them
};

// A player counts as short with fewer than 3 coins, and everyone taking part has to be short. In
// the first area that is enough; in the others each player also needs a draw below 20 out of 0 to
// 99. The rule holds only in the first loop and only with the workshop flag set.
TEST(EnemyCount, PlayersShortOfCoinsAfterAWorkshopDoorGetTheExtraEnemy) {
    const ExtraCase cases[] = {
        {"swamp, 2 and 0 coins", 0, 1, 1, {0, 1}, {2, 0, 0, 0}, "draws none, flag 1"},
        {"graveyard, 2 and 0 coins", 1, 1, 1, {0, 1}, {2, 0, 0, 0}, nullptr},
        {"rift, one player", 5, 1, 1, {2}, {0, 0, 0, 0}, nullptr},
        {"graveyard, the second holds 3", 1, 1, 1, {0, 1}, {0, 3, 0, 0}, nullptr},
        {"swamp, the second holds 3", 0, 1, 1, {0, 1, 2}, {0, 3, 0, 0}, "draws none, flag 0"},
        {"graveyard, the first holds 5", 1, 1, 1, {0, 1}, {5, 0, 0, 0}, "draws none, flag 0"},
        {"second loop", 0, 2, 1, {0}, {0, 0, 0, 0}, "draws none, flag 0"},
        {"no workshop door", 1, 1, 0, {0}, {0, 0, 0, 0}, "draws none, flag 0"},
        {"nobody taking part", 0, 1, 1, {}, {0, 0, 0, 0}, "draws none, flag 0"},
    };
    GeneratorRun run;
    DrawLog draws;
    draws.Watch(run.harness);
    run.body = [&](CInstance* c) {
        for (const ExtraCase& tc : cases) {
            std::string line;
            CInstance* gen = Bench(c, WithSetUp(Spec(9, tc.loop, tc.area, 1), Slots(tc.slots)));
            if (!gen) return run.Report("no generator");
            script::SetGlobal(var::workshop_level, tc.workshop);
            for (int32_t k = 0; k < 4; ++k) script::SetGlobal(var::inv_coins, tc.coins[size_t(k)], k);
            for (double seedNumber : {11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 17.0, 18.0}) {
                script::Value r;
                script::Script(gen, gen, r, game::row::InitiateGenerator, seedNumber);
                sp::SpawnLocals s;
                // Starts from 7, a value the rule can't give, so a call that leaves the flag alone
                // doesn't pass for one that set it to 0.
                s.extraFlag = 7;
                draws.entries.clear();
                draws.on = true;
                sp::CountEnemies(gen, gen, s);
                draws.on = false;
                // The extra enemy's draws come first; the count's follows (never irand(99) here).
                DrawLog extra;
                for (const DrawLog::Entry& e : draws.entries)
                    if (!e.range && e.a == 99) extra.entries.push_back(e);
                const std::vector<double> v = extra.Replay(gen, seedNumber);
                // The rule, over the drawn values.
                Tape t{v};
                double flag = 0;
                // When one of the two conditions fails, the flag stays 0 and nothing may be drawn.
                // The same comes out with nobody taking part, as the loop then has no slot to look
                // at.
                if (tc.loop <= 1 && tc.workshop == 1)
                    for (int32_t k : tc.slots) {
                        // The order of the tests decides how many draws are made: a player with
                        // enough coins is turned away before drawing, and the first area doesn't
                        // draw at all. In the graveyard with 0 and 3 coins, slot 0 draws once; if
                        // that is below 20, slot 1 clears the flag without a draw.
                        if (tc.coins[size_t(k)] < 3 && (tc.area == 0 || t.Next() < 20)) {
                            flag = 1;
                        } else {
                            flag = 0;
                            // The first player who fails settles it, even if those before passed.
                            // Going on would use draws that the game doesn't make and could set
                            // the flag again.
                            break;
                        }
                    }
                // Three things have to agree: the number of values used, the flag, and an extra
                // count still at 0, since deciding on the extra enemy is not yet placing it.
                std::string seen = t.at == v.size() && flag == s.extraFlag && s.extraCount == 0
                                       ? "by the rule"
                                       : "off the rule: " + extra.Text() + " flag " + Num(s.extraFlag);
                if (tc.fixed)
                    seen += std::string("; draws ") + (v.empty() ? "none" : extra.Text()) + ", flag " + Num(s.extraFlag);
                // Keeps one line for the eight seeds. The first result is taken as it is, and
                // after that only a result off the rule replaces it, so a later good seed can't
                // hide a bad one.
                if (line.empty() || seen.rfind("by the rule", 0) != 0) line = seen;
            }
            Sweep(c);
            run.Report(std::string(tc.name) + ": " + line);
        }
    };
    std::string expected;
    for (const ExtraCase& tc : cases)
        expected += std::string(tc.name) + ": by the rule" + (tc.fixed ? std::string("; ") + tc.fixed : "") + "\n";
    EXPECT_EQ(run.Go(), expected);
}

struct GateCase {
    const char* name;
    double location, devNoEnemies;
    const char* expected;  // the enemies' way, the start area, the disk's edge
};

// The clearing and the choice of enemies are separate matters: a level without enemies still has
// its start area cleared, while the shop keeps it and gets none. CountEnemies is called alone
// here, so the start cell that PlaceAtHatch would have found is set by hand.
TEST(EnemyCount, TheStartAreaIsClearedAndOnlyAreaLevelsDrawTheirEnemies) {
    const GateCase cases[] = {
        {"an area level", 0, 0, "random; start cleared; edge 0 1"},
        {"an area level without enemies", 0, 1, "none; start cleared; edge 0 1"},
        {"a boss level", 1, 0, "layout; start cleared; edge 0 1"},
        {"a special level", 3, 0, "layout; start cleared; edge 0 1"},
        {"a special level without enemies", 3, 1, "none; start cleared; edge 0 1"},
        {"the shop", 2, 0, "none; start kept; edge 1 1"},
    };
    GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const GateCase& tc : cases) {
            CInstance* gen = Bench(c, WithSetUp(Spec(9, 1, 1, 2, tc.location), Slots({0})));
            if (!gen) return run.Report("no generator");
            script::SetGlobal(var::dev_no_enemies, tc.devNoEnemies);
            // Filled with 1, so that a 0 afterwards can only come from the clearing. From the
            // start 10,8 the cell 13,12 is 3 and 4 away, 9 + 16 = 25, the square of 5, and must be
            // cleared; 14,12 gives 32 and must not.
            const double place = FreshPlaceGrid(gen, 1);
            sp::SpawnLocals s;
            s.started = true;
            s.startColumn = 10;
            s.startRow = 8;
            const sp::Enemies e = sp::CountEnemies(gen, gen, s);
            const char* way = e == sp::Enemies::kRandom ? "random" : e == sp::Enemies::kLayout ? "layout" : "none";
            // (13, 12) lies exactly 5 cells from the start, (14, 12) farther.
            const std::string line = std::string(way) + "; start " +
                                     (At(gen, place, 10, 8) == 0 ? "cleared" : "kept") + "; edge " +
                                     Num(At(gen, place, 13, 12)) + " " + Num(At(gen, place, 14, 12));
            run.Report(std::string(tc.name) + ": " + line);
            // The switch is global and would turn off the enemies of the levels built after this
            // one.
            script::SetGlobal(var::dev_no_enemies, 0);
            Sweep(c);
        }
    };
    std::string expected;
    for (const GateCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The enemies' kinds

// The walking kind the tables give for the values, read from the tape.
double TableKind(double area, double level, double loop, double after, Tape& t) {
    double k = -1;
    // Takes one value as the index into the list. The entry -1 stands for the pair and costs a
    // second draw, so in area 0 an enemy of kind 3 takes one draw here and one of kind 0 or 7
    // takes two. An index outside the list gives -99, which matches no kind.
    auto pick = [&](std::vector<double> kinds) {
        const double d = t.Next();
        const double kind = d >= 0 && d < kinds.size() ? kinds[size_t(d)] : -99;
        return kind == -1 ? t.Pair() : kind;  // -1 for the pair
    };
    if (area == 0) {
        // `after` is the enemy count the chooser is given. Above 5 a first draw below 40 goes
        // straight to the pair, and the rest use the full list, kind 8 included, whatever the
        // level. At 5 or fewer that first draw is not made, and kind 8 has to wait for level 2.
        if (after > 5) k = t.Next() < 40 ? t.Pair() : pick({-1, 3, 8, 9});
        else k = level < 2 ? pick({-1, 3, 9}) : pick({-1, 3, 8, 9});
    } else if (area == 1) {
        k = level < 2 ? pick({-1, 1, 2, 5}) : pick({-1, 1, 2, 5, 10});
    } else if (area == 2) {
        k = level < 1 ? pick({-1, 6, 13}) : pick({-1, 4, 6, 11, 12, 13});
    } else if (area == 3) {
        // Each failed chance is followed by a new draw, not by a second look at the old one. At
        // level 1, values of 20 and 10 mean kind 17 after two draws: 20 is not below 15, and 10
        // is. From level 3 there is a third chance, for kind 15, before the list.
        if (level < 1) k = t.Next() < 20 ? 17 : pick({-1, 16});
        else if (level < 3) k = t.Next() < 15 ? 14 : t.Next() < 15 ? 17 : pick({-1, 16});
        else k = t.Next() < 15 ? 14 : t.Next() < 15 ? 17 : t.Next() < 23 ? 15 : pick({-1, 16});
    } else if (area == 4) {
        if (level < 2) k = t.Next() < 8 ? t.Pair() : pick({19, 20, 22});
        else k = t.Next() < 5 ? t.Pair() : pick({19, 20, 21, 22});
    } else if (area == 5) {
        k = t.Next() < 7 ? t.Pair() : pick({23, 24, 25, 26});
    } else {
        // An unknown area returns before the later loops' draw as well, so it uses no values. The
        // -5 is what the test wrote into enemy_type before the call, so this means that it was
        // left alone.
        return -5;  // unchanged
    }
    const double bound[6] = {15, 15, 12, 12, 10, 10};
    // From the second loop on, one more value is drawn after the kind has been settled, and kind
    // 28 replaces it if the value is below the area's bound. The draws for the replaced kind have
    // been used all the same, so this has to stay behind the tables.
    if (loop > 1 && t.Next() < bound[size_t(area)]) k = 28;
    return k;
}

double StaticTableKind(double area, double level, Tape& t) {
    // These areas take one draw, where 0 gives kind 0 and anything else the kind with the area's
    // own number; areas 1 and 4 do so only from level 1. The remaining areas up to 5 give kind 0
    // without a draw.
    if (area == 2 || area == 3 || ((area == 1 || area == 4) && level >= 1)) return t.Next() == 0 ? 0 : area;
    if (area >= 0 && area <= 5) return 0;
    return -5;
}

struct KindCase {
    double area, level, loop, after;
    const char* kinds;  // every kind the case gave
};

// The chooser is run over many seeds, and for each one the values it drew are fed to the table
// retold above. Kind and number of draws must agree for each seed, and the kinds seen over the
// seeds must be exactly the ones listed, so a kind that can no longer come up fails the case too.
TEST(EnemyKinds, EachAreasTableGivesItsKindsWithItsDraws) {
    const KindCase cases[] = {
        {0, 3, 1, 9, "0 3 7 8 9"},         {0, 1, 1, 5, "0 3 7 9"},           {0, 2, 1, 2, "0 3 7 8 9"},
        {1, 1, 1, 3, "0 1 2 5 7"},         {1, 2, 1, 3, "0 1 2 5 7 10"},       {2, 0, 1, 3, "0 6 7 13"},
        {2, 1, 1, 3, "0 4 6 7 11 12 13"},  {3, 0, 1, 3, "0 7 16 17"},          {3, 2, 1, 3, "0 7 14 16 17"},
        {3, 3, 1, 3, "0 7 14 15 16 17"},   {4, 1, 1, 3, "0 7 19 20 22"},       {4, 2, 1, 3, "0 7 19 20 21 22"},
        {5, 0, 1, 3, "0 7 23 24 25 26"},   {0, 3, 2, 9, "0 3 7 8 9 28"},       {4, 2, 3, 3, "0 7 19 20 21 22 28"},
        {6, 2, 2, 3, "-5"},
    };
    GeneratorRun run;
    DrawLog draws;
    draws.Watch(run.harness);
    run.body = [&](CInstance* c) {
        CInstance* gen = Bench(c, WithSetUp(Spec(9, 1, 0, 1), Slots({0})));
        if (!gen) return run.Report("no generator");
        for (const KindCase& tc : cases) {
            // One built level serves all the cases, as the chooser takes area, level and loop from
            // these globals. Nothing is placed; it only writes enemy_type.
            script::SetGlobal(var::world_number, tc.area);
            script::SetGlobal(var::level_number, tc.level);
            script::SetGlobal(var::loop_number, tc.loop);
            std::set<double> kinds;
            std::string faults;
            // The number of seeds has to be large enough for the rare kinds to turn up. In area 4
            // from level 2, kind 0 needs a draw below 5 and then a 0, about one seed in 40, or
            // some ten times in 400.
            for (double n = 1; n <= 400; ++n) {
                script::Value r;
                script::Script(gen, gen, r, game::row::InitiateGenerator, n);
                script::Set(gen, var::enemy_type, -5);
                sp::SpawnLocals s;
                s.enemyCount = tc.after;
                draws.entries.clear();
                draws.on = true;
                sp::ChooseWalkingKind(gen, gen, s);
                draws.on = false;
                const std::vector<double> v = draws.Replay(gen, n);
                Tape t{v};
                const double want = TableKind(tc.area, tc.level, tc.loop, tc.after, t);
                const double got = script::Get(gen, var::enemy_type);
                // The second condition catches a chooser that arrives at the right kind by a
                // different number of draws. The first bad seed ends the case and is named in the
                // report.
                if (got != want || t.at != v.size()) {
                    faults = " seed " + Num(n) + ": kind " + Num(got) + " for " + Num(want) + " after " + draws.Text();
                    break;
                }
                kinds.insert(got);
            }
            std::string seen;
            for (double k : kinds) seen += (seen.empty() ? "" : " ") + Num(k);
            const std::string line = seen == tc.kinds && faults.empty() ? "as the table says" : seen + faults;
            run.Report("area " + Num(tc.area) + " level " + Num(tc.level) + " loop " + Num(tc.loop) + ": " + line);
        }
        // The static kinds: kind 0 everywhere, k only in area k from 1 to 4.
        for (double area = 0; area <= 6; ++area)
            for (double level : {0.0, 1.0}) {
                script::SetGlobal(var::world_number, area);
                script::SetGlobal(var::level_number, level);
                std::set<double> kinds;
                std::string faults;
                for (double n = 1; n <= 60; ++n) {
                    script::Value r;
                    script::Script(gen, gen, r, game::row::InitiateGenerator, n);
                    script::Set(gen, var::enemy_type, -5);
                    draws.entries.clear();
                    draws.on = true;
                    sp::ChooseStaticKind(gen, gen);
                    draws.on = false;
                    const std::vector<double> v = draws.Replay(gen, n);
                    Tape t{v};
                    const double want = StaticTableKind(area, level, t);
                    const double got = script::Get(gen, var::enemy_type);
                    if (got != want || t.at != v.size()) faults = " wrong at seed " + Num(n) + " " + draws.Text();
                    kinds.insert(got);
                }
                std::string seen;
                for (double k : kinds) seen += (seen.empty() ? "" : " ") + Num(k);
                run.Report("static area " + Num(area) + " level " + Num(level) + ": " + seen + faults);
            }
        // The extra enemy: kind 27 without a draw, once.
        {
            script::SetGlobal(var::world_number, 3);
            script::SetGlobal(var::loop_number, 1);
            sp::SpawnLocals s;
            // With the flag set, the first walking enemy becomes kind 27 without asking the table.
            // That uses up the extra: extraCount goes to 1, and the second call chooses as usual
            // even though the flag is still set.
            s.extraFlag = 1;
            draws.entries.clear();
            draws.on = true;
            sp::ChooseWalkingKind(gen, gen, s);
            const double first = script::Get(gen, var::enemy_type);
            // Taken before the second call, which adds the table's draws to the same log.
            const size_t firstDraws = draws.entries.size();
            sp::ChooseWalkingKind(gen, gen, s);
            draws.on = false;
            run.Report("extra enemy: " + Num(first) + " with " + std::to_string(firstDraws) + " draws, then " +
                       (script::Get(gen, var::enemy_type) == 27 ? "27 again" : "the table") + ", count " +
                       Num(s.extraCount));
        }
        Sweep(c);
    };
    std::string expected;
    for (const KindCase& tc : cases)
        expected += "area " + Num(tc.area) + " level " + Num(tc.level) + " loop " + Num(tc.loop) + ": as the table says\n";
    // Indexed by area and then by level 0 or 1. Areas 1 and 4 are the ones whose two entries
    // differ, since their own static kind starts at level 1.
    const char* statics[7][2] = {{"0", "0"}, {"0", "0 1"}, {"0 2", "0 2"}, {"0 3", "0 3"},
                                 {"0", "0 4"}, {"0", "0"}, {"-5", "-5"}};
    for (int32_t area = 0; area <= 6; ++area)
        for (int32_t level = 0; level <= 1; ++level)
            expected += "static area " + std::to_string(area) + " level " + std::to_string(level) + ": " +
                        statics[area][level] + "\n";
    expected += "extra enemy: 27 with 0 draws, then the table, count 1\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The random placement

struct Made {
    // What is known of an enemy at the moment it is created. The kind comes from the generator's
    // enemy_type, which the next enemy overwrites, so it has to be noted inside the Create event.
    int32_t object;
    double x, y, kind;
};

// Three parts: a crowd on a small field for where enemies may stand, a few enemies over many seeds
// for the order of the draws, and grids with no or one free cell for how the placement ends. The
// vector is shared by both event watchers and has to be emptied before each placement.
TEST(EnemyPlacement, EnemiesStandOnFreeCellsAndStaticOnesUseTheirCellUp) {
    GeneratorRun run;
    DrawLog draws;
    draws.Watch(run.harness);
    std::vector<Made> made;
    const auto note = [&](CInstance* self, CInstance*) {
        made.push_back({self->objectIndex, self->x, self->y, OfGenerator(var::enemy_type)});
    };
    run.harness.WatchEvent(game::event::o_Enemy_Create_0, note);
    run.harness.WatchEvent(game::event::o_EnemyStatic_Create_0, note);
    run.body = [&](CInstance* c) {
        // Many enemies over a 10 x 10 field of the swamp, traps on its first row.
        {
            CInstance* gen = Bench(c, WithSetUp(Spec(9, 1, 0, 4), Slots({0})));
            if (!gen) return run.Report("no generator");
            const double place = FreshPlaceGrid(gen, 0);
            FillRect(gen, place, 10, 4, 19, 13, 1);
            for (int32_t x = 10; x <= 19; ++x) MakeTrap(c, x * 16 + 32, 4 * 16 + 32);
            made.clear();
            sp::SpawnLocals s;
            // More enemies than the field's 100 cells. This works because a walking enemy leaves
            // its cell free for others and only a static one uses its cell up. The expected 21
            // static ones match the most that the whole-level test below allows; the other 179
            // walk.
            s.enemyCount = 200;
            sp::PlaceRandomEnemies(gen, gen, s);
            int32_t walking = 0, statics = 0, offField = 0;
            std::set<std::pair<double, double>> staticCells;
            bool distinct = true;
            for (const Made& m : made) {
                // Undoes the placement's arithmetic: an enemy in column 10 stands at 10 * 16 + 40
                // = 200. A result that is not a whole number means the enemy is not on a cell's
                // centre, and it counts as off the field.
                const double cx = (m.x - 40) / 16, cy = (m.y - 40) / 16;
                if (cx < 10 || cx > 19 || cy < 4 || cy > 13 || cx != double(int32_t(cx)) || cy != double(int32_t(cy))) ++offField;
                if (m.object == kEnemy) ++walking;
                if (m.object == kEnemyStatic) {
                    ++statics;
                    // The insertion comes first in the expression, so the cell is recorded even
                    // after `distinct` has turned false. The next check wants the cell to hold 0
                    // by now; a cell left at 1 could be drawn again.
                    distinct = staticCells.insert({cx, cy}).second && distinct;
                    if (At(gen, place, int32_t(cx), int32_t(cy)) != 0) distinct = false;
                }
            }
            // Traps stay only where no static enemy stands.
            int32_t trapsWrong = 0;
            std::set<double> trapColumns;
            for (CInstance* t : Live(kTrap)) trapColumns.insert((t->x - 32) / 16);
            // Has to hold both ways for each column of the field's first row: with no static enemy
            // the trap is still there, and with one it is gone. Traps sit at a cell's corner, 32
            // and not 40 pixels in, hence the different offset above.
            for (int32_t x = 10; x <= 19; ++x)
                if ((staticCells.count({double(x), 4.0}) == 0) != (trapColumns.count(double(x)) == 1)) ++trapsWrong;
            run.Report("200 enemies: " + std::to_string(walking) + " walking, " + std::to_string(statics) +
                       " static, " + std::to_string(offField) + " off the field, static cells " +
                       (distinct ? "distinct and used up" : "shared") + ", traps wrong " + std::to_string(trapsWrong));
            Sweep(c);
        }
        // The draws of one enemy: cells until one holds 1, then a (and b),
        // then the kind's; the extra enemy comes on top.
        {
            CInstance* gen = Bench(c, WithSetUp(Spec(9, 1, 2, 0), Slots({0})));
            if (!gen) return run.Report("no generator");
            draws.only = gen;  // the enemies draw from streams of their own
            const double place = FreshPlaceGrid(gen, 0);
            FillRect(gen, place, 3, 3, 6, 5, 1);
            std::string faults;
            int32_t extraKinds = 0, levelsWalking = 0;
            for (double n = 1; n <= 30; ++n) {
                script::Value r;
                script::Script(gen, gen, r, game::row::InitiateGenerator, n);
                made.clear();
                draws.entries.clear();
                draws.on = true;
                sp::SpawnLocals s;
                // Two ordinary enemies and the extra one make the three that are expected below.
                s.enemyCount = 2;
                s.extraFlag = 1;
                sp::PlaceRandomEnemies(gen, gen, s);
                draws.on = false;
                const std::vector<double> v = draws.Replay(gen, n);
                // Walk the tape by the rules: cell pairs until one holds 1
                // (the field, less the cells static enemies used), then a,
                // b when a is 0, then the kind's draws.
                std::set<std::pair<double, double>> used;
                size_t at = 0;
                bool walked = false;
                for (const Made& m : made) {
                    double cx = -1, cy = -1;
                    // A column is drawn from 0 to 29 and a row from 0 to 17, and these limits are
                    // how the walk tells a cell's pair from other draws. Pairs outside the field
                    // or on a used cell are passed over; the loop stops at the first pair the
                    // placement could accept, with `at` just behind it.
                    while (at + 1 < v.size() && draws.entries[at].a == 29 && draws.entries[at + 1].a == 17) {
                        cx = v[at];
                        cy = v[at + 1];
                        at += 2;
                        if (cx >= 3 && cx <= 6 && cy >= 3 && cy <= 5 && used.count({cx, cy}) == 0) break;
                    }
                    if (m.x != cx * 16 + 40 || m.y != cy * 16 + 40) faults += " a cell not drawn";
                    // The first draw after the cell decides: above 0 the enemy walks, and 0 makes
                    // it static and takes a second draw. The tape has to move by one or two
                    // accordingly, or the kind's draws would be read from the wrong place.
                    const bool walking = at < v.size() && v[at] > 0;
                    at += walking ? 1 : 2;
                    if (walking != (m.object == kEnemy)) faults += " walking by the wrong draw";
                    // The extra enemy makes no draw for its kind, so the tape doesn't move here.
                    // It must be the first walking enemy of its round, but static ones may come
                    // before it.
                    if (m.object == kEnemy && m.kind == 27) {
                        ++extraKinds;
                        if (walked) faults += " the extra enemy not first";
                    } else if (m.object == kEnemy) {
                        // Area 2, level 0: d = irand(2), and the pair's draw for 0.
                        if (!walked) faults += " no extra enemy first";
                        // Area 2 at level 0 has three entries, the pair first. A 0 therefore takes
                        // two values and a 1 or 2 just one.
                        if (at < v.size() && v[at] == 0) ++at;
                        ++at;
                    } else {
                        used.insert({cx, cy});
                        ++at;  // the static kind's draw
                    }
                    if (m.object == kEnemy) walked = true;
                }
                // Adds 1 for a round with a walking enemy. The extra enemy can only come as a
                // walking one, so the two counts have to be equal at the end.
                levelsWalking += walked;
                if (made.size() != 3) faults += " " + std::to_string(made.size()) + " enemies";
                if (at != v.size()) faults += " draws left " + std::to_string(v.size()) + "/" + std::to_string(at);
                if (!faults.empty()) break;
                // Static enemies have set their cells to 0, so the field is made whole again for
                // the next seed.
                FillRect(gen, place, 3, 3, 6, 5, 1);
            }
            run.Report("one enemy's draws:" + (faults.empty() ? std::string(" in the rules' order") : faults) +
                       "; extra enemies " + (extraKinds == levelsWalking ? "one per level" : std::to_string(extraKinds)));
            // The filter names this part's generator, and the next part builds another one whose
            // draws would be left out of the log.
            draws.only = nullptr;
            Sweep(c);
        }
        // No cell holds 1: nothing is drawn; one cell: the first static
        // enemy uses it up and the placement ends there.
        {
            CInstance* gen = Bench(c, WithSetUp(Spec(9, 1, 1, 1), Slots({0})));
            if (!gen) return run.Report("no generator");
            // Filled with 2, not 0, to show that only an exact 1 counts as free. Without such a
            // cell the placement has to give up before its first draw, or it would look for a cell
            // forever.
            const double place = FreshPlaceGrid(gen, 2);
            made.clear();
            draws.entries.clear();
            draws.on = true;
            sp::SpawnLocals s;
            s.enemyCount = 30;
            sp::PlaceRandomEnemies(gen, gen, s);
            draws.on = false;
            run.Report("no free cell: " + std::to_string(made.size()) + " enemies, " +
                       std::to_string(draws.entries.size()) + " draws");
            Call(gen, "ds_grid_set", {place, 7, 7, 1});
            made.clear();
            // Far more enemies than one cell lets through: walking ones can pile up on 7,7, but
            // the first static one uses it up and nothing is left to draw. It must therefore be
            // the last enemy made and the only static one, and each enemy stands at 7 * 16 + 40 =
            // 152 both ways.
            s.enemyCount = 500;
            sp::PlaceRandomEnemies(gen, gen, s);
            const bool lastStatic = !made.empty() && made.back().object == kEnemyStatic;
            int32_t statics = 0;
            for (const Made& m : made) statics += m.object == kEnemyStatic;
            run.Report(std::string("one free cell: ") + (lastStatic ? "ends with" : "does not end with") +
                       " the static enemy, " + std::to_string(statics) + " static, all on 7,7: " +
                       (std::all_of(made.begin(), made.end(), [](const Made& m) { return m.x == 152 && m.y == 152; })
                            ? "yes"
                            : "no"));
            Sweep(c);
        }
    };
    EXPECT_EQ(run.Go(),
              "200 enemies: 179 walking, 21 static, 0 off the field, static cells distinct and used up, traps wrong 0\n"
              "one enemy's draws: in the rules' order; extra enemies one per level\n"
              "no free cell: 0 enemies, 0 draws\n"
              "one free cell: ends with the static enemy, 1 static, all on 7,7: yes\n");
}

// ---------------------------------------------------------------------------
// Whole levels

LevelSpec Arena(LevelSpec s, double tournament) {
    s.tOn = 1;
    s.tournament = tournament;
    return s;
}

// The spec gives the seed, loop, area and level, and as an optional fifth number the location, in
// that order. `expected` counts the random enemies apart from the layout's, and ends with what
// became of the placement grid.
struct LevelCase {
    const char* name;
    LevelSpec spec;
    const char* expected;
};

// Whole builds, watched through events and scripts, since the generator has finished by the time
// the test can look at it. The layout passes are the second argument SwitchMaps got while the
// entities were placed: 4 and 5 for the start cell and 6 for the layout's enemies, seen on boss
// and special levels only. The 15 enemies of the third loop are 5 grown by 10.
TEST(Spawning, RealLevelsGetTheirPlayersEnemiesAndNoPlacementGridAfterwards) {
    const LevelCase cases[] = {
        {"swamp level 0", Spec(17, 1, 0, 0), "hatch 1, players 2, random 5, of the layout 0, layout passes none, grid freed"},
        {"swamp level 1", Spec(17, 1, 0, 1), "hatch 1, players 2, random 6, of the layout 0, layout passes none, grid freed"},
        {"swamp level 2", Spec(17, 1, 0, 2), "hatch 1, players 2, random 7, of the layout 0, layout passes none, grid freed"},
        {"dungeon level 1", Spec(17, 1, 4, 1), "hatch 1, players 2, random 11, of the layout 0, layout passes none, grid freed"},
        {"swamp level 0, third loop", Spec(17, 3, 0, 0), "hatch 1, players 2, random 15, of the layout 0, layout passes none, grid freed"},
        {"dungeon level 0, second loop", Spec(17, 2, 4, 0), "hatch 1, players 2, random 26, of the layout 0, layout passes none, grid freed"},
        {"graveyard boss", Spec(17, 1, 1, 5, 1), "hatch 1, players 2, random 0, of the layout 0, layout passes 4 5 6, grid freed"},
        {"red forest locked level", Spec(17, 1, 2, 3, 3), "hatch 1, players 2, random 0, of the layout 10, layout passes 4 5 6, grid freed"},
        {"shop", Spec(17, 1, 3, 3, 2), "hatch 1, players 2, random 0, of the layout 0, layout passes none, no grid"},
        {"skull keeper arena", Arena(Spec(17, 1, 2, 1), 3), "hatch 0, players 2, random 0, of the layout 0, layout passes none, grid freed"},
        {"deathmatch arena", Arena(Spec(17, 1, 0, 1), 0), "hatch 0, players 2, random 0, of the layout 0, layout passes none, grid freed"},
    };
    GeneratorRun run;
    bool inSpawn = false;
    std::string passes;
    std::vector<Made> made;
    double placeGrid = -1;
    std::vector<double> marks;  // enemy_place_grid as the entities found it
    // The layout's own enemies come from its pass 6, the spawner's last call.
    int32_t layoutEnemies = 0;
    // The generator's Create event opens each build, so the notes of the level before are dropped
    // here. It has to happen this early because the other watchers fill them during the same
    // build.
    run.harness.WatchEvent(game::event::o_LevelGenerator_Create_0, [&](CInstance*, CInstance*) {
        inSpawn = false;
        passes.clear();
        made.clear();
        layoutEnemies = 0;
        placeGrid = -1;
        marks.clear();
    });
    // From here on, calls to SwitchMaps and new enemies belong to the placing of entities. The
    // cells are copied now, as the grid is freed before the build ends and static enemies change
    // it on the way. In the shop the variable holds no number, so placeGrid stays -1 and the
    // report says "no grid".
    run.harness.WatchScript(game::row::SpawnEntities, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        inSpawn = true;
        script::Value place;
        script::Read(self, var::enemy_place_grid.slot, *place);
        if (!script::IsNumber(*place)) return;
        placeGrid = place.Real();
        for (int32_t y = 0; y < kGridHeight; ++y)
            for (int32_t x = 0; x < kGridWidth; ++x) marks.push_back(At(self, placeGrid, x, y));
    });
    // Calls made earlier in the build are left out by the flag, as are calls with another number
    // of arguments.
    run.harness.WatchScript(game::row::SwitchMaps, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (inSpawn && argc == 2) passes += (passes.empty() ? "" : " ") + Num(ScriptValue_ToReal(*args[1]));
    });
    const auto note = [&](CInstance* self, CInstance*) {
        // An enemy made after pass 6 has begun is the layout's own. It is only counted and not
        // checked against the free cells, because the layout decides where it stands.
        const bool ofLayout = inSpawn && passes.size() >= 1 && passes.back() == '6';
        if (ofLayout)
            ++layoutEnemies;
        else
            made.push_back({self->objectIndex, self->x, self->y, OfGenerator(var::enemy_type)});
    };
    run.harness.WatchEvent(game::event::o_Enemy_Create_0, note);
    run.harness.WatchEvent(game::event::o_EnemyStatic_Create_0, note);
    run.body = [&](CInstance* c) {
        for (const LevelCase& tc : cases) {
            LevelSpec spec = tc.spec;
            // Enough coins that no level gets the extra enemy.
            spec.setUp = Slots({0, 3}, [] {
                for (int32_t k = 0; k < 4; ++k) script::SetGlobal(var::inv_coins, 5, k);
            });
            CInstance* gen = Build(c, spec);
            if (!gen) return run.Report("no generator");
            const std::vector<CInstance*> hatches = Live(game::object::o_hatch);
            // The grid is asked for by the handle noted during the build. In ds_exists, type 5 is
            // GameMaker's number for a grid; without it the handle could be taken for another kind
            // of structure with the same number.
            std::string line = "hatch " + std::to_string(hatches.size()) + ", players " +
                               std::to_string(Live(kPlayer).size()) + ", random " + std::to_string(made.size()) +
                               ", of the layout " + std::to_string(layoutEnemies) + ", layout passes " +
                               (passes.empty() ? "none" : passes) + ", " +
                               (placeGrid < 0                                          ? "no grid"
                                : script::Truth(Call(gen, "ds_exists", {placeGrid, 5})) ? "grid kept"
                                                                                        : "grid freed");
            // Every enemy on a cell that held 1, away from the start; the
            // static ones each on a cell of its own, at most 21.
            std::set<std::pair<int32_t, int32_t>> staticCells;
            int32_t faults = 0;
            for (const Made& m : made) {
                const auto cx = int32_t((m.x - 40) / 16), cy = int32_t((m.y - 40) / 16);
                // The copy was made row by row, so a cell's place in it is row times width plus
                // column. A negative result becomes a huge number in the unsigned type and is
                // caught by the size check, which has to come before the lookup.
                const size_t k = size_t(cy * kGridWidth + cx);
                if (k >= marks.size() || marks[k] != 1) ++faults;
                if (!hatches.empty()) {
                    // The hatch's point gives back the start cell, 384 - 32 = 352 and 352 / 16 =
                    // 22. An enemy within 5 cells of it is a fault, the distance that is cleared
                    // before the enemies are placed. An arena has no hatch, so the check is left
                    // out there.
                    const double sx = (hatches[0]->x - 32) / 16, sy = (hatches[0]->y - 32) / 16;
                    if ((cx - sx) * (cx - sx) + (cy - sy) * (cy - sy) <= 25) ++faults;
                }
                if (m.object == kEnemyStatic && !staticCells.insert({cx, cy}).second) ++faults;
                // Walking kinds run from 0 to 28, and 18 is in none of the tables retold above.
                if (m.object == kEnemy && (m.kind < 0 || m.kind > 28 || m.kind == 18)) ++faults;
            }
            if (staticCells.size() > 21) ++faults;
            if (faults) line += ", " + std::to_string(faults) + " misplaced";
            run.Report(std::string(tc.name) + ": " + line);
            Sweep(c);
        }
    };
    std::string expected;
    for (const LevelCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// The level's entities: object, place, depth and kind.
std::string Entities() {
    // The objects are listed in a fixed order and each one with its point, depth and enemy_type,
    // so two levels give the same text only if their entities also come in the same order.
    std::string out;
    for (int32_t o : {game::object::o_hatch, kPlayer, kEnemy, kEnemyStatic, kSkull})
        for (CInstance* i : Live(o))
            out += Num(o) + " " + Xy(i->x, i->y) + " " + Num(i->depth) + " " + Num(script::Get(i, var::enemy_type)) + ";";
    return out;
}

// Two seeds, six areas and three locations make 36 levels, each built under two engine seeds that
// must not matter. The second check guards against a comparison that could not fail: for the 12
// area levels, the next seed has to give something else.
TEST(Spawning, TheSameSeedGivesTheSameEntitiesWhateverTheEngineSeed) {
    GeneratorRun run;
    run.body = [&](CInstance* c) {
        int32_t levels = 0, differ = 0, seedsApart = 0;
        for (double seed : {0.0, 42.0})
            for (double area = 0; area < 6; ++area)
                for (double location : {0.0, 1.0, 3.0}) {
                    std::string first;
                    for (double engineSeed : {1.0, 99.0}) {
                        script::Value r;
                        // Done before each build, so that both engine seeds, and the next seed's
                        // level, start from the same state. The engine is seeded after it,
                        // directly before the build.
                        script::Script(c, c, r, game::row::ResetCustomMaps, -1);
                        Call(c, "random_set_seed", {engineSeed});
                        CInstance* gen = Build(c, WithSetUp(Spec(seed, 2, area, 3, location), Slots({0, 1})));
                        if (!gen) return run.Report("no generator");
                        const std::string e = Entities();
                        // The first engine seed's text is kept as the reference, and the second is
                        // compared with it. It is also what the next seed's level is held against
                        // further down.
                        if (first.empty()) first = e;
                        else if (e != first) ++differ;
                        Sweep(c);
                    }
                    ++levels;
                    // Another seed's area level differs.
                    if (location == 0) {
                        script::Value r;
                        script::Script(c, c, r, game::row::ResetCustomMaps, -1);
                        CInstance* gen = Build(c, WithSetUp(Spec(seed + 1, 2, area, 3, location), Slots({0, 1})));
                        if (gen && Entities() != first) ++seedsApart;
                        Sweep(c);
                    }
                }
        run.Report(std::to_string(levels) + " levels, " + std::to_string(differ) + " differ, " +
                   std::to_string(seedsApart) + " of 12 apart from the next seed");
    };
    EXPECT_EQ(run.Go(), "36 levels, 0 differ, 12 of 12 apart from the next seed\n");
}

}  // namespace spawn
