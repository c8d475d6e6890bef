// The level generator's choice of layout and its floor: fixed, secret and
// locked layouts with the locked levels' rotation, the random walk of floor
// blocks, the shop's rectangle, the free grid and the arena. Each case runs
// the step on a generator the real start-up built, after the test has set
// the globals and grids the step reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/generator/GeneratorSteps.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace generator_layout {

using namespace gentest;

// An empty list gives empty text, which the reports show as a bare pair of brackets.
std::string Join(const std::vector<double>& values) {
    std::string text;
    for (double v : values) text += (text.empty() ? "" : " ") + Num(v);
    return text;
}

// What the seeded draws saw while a test watched them: each call's bounds,
// and for the walk the walker's cell and direction as the draw began.
struct Draws {
    // The watchers stay installed for the whole run and record while this is set. The tests switch
    // it on around the one step they examine, so draws from building the generator stay out.
    bool on = false;
    struct Seen {
        // For a plain draw the first holds its bound and the second stays 0; for a ranged draw
        // they are the two ends as passed.
        double a = 0, b = 0;
        // Filled for plain draws alone, as the walk picks its directions with those. Ranged draws
        // leave them at 0.
        double x = 0, y = 0, dir = 0;
    };
    std::vector<Seen> irand, range;
    // Empties both lists but leaves the switch as it is, so it can be called before watching
    // starts.
    void Clear() {
        irand.clear();
        range.clear();
    }
};

// An absent or null argument reads as -99999, which no check expects, so a call with too few
// arguments fails by value instead of reading past the list.
double Arg(int argc, ScriptValue** args, int i) { return i < argc && args[i] ? ScriptValue_ToReal(*args[i]) : -99999; }

// Both watchers hold the shared pointer by value and so keep the record alive with them. It is
// called before the run starts, and the test body turns recording on later.
void WatchDraws(GeneratorRun& run, const std::shared_ptr<Draws>& draws) {
    run.harness.WatchScript(game::row::irand, [draws](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!draws->on) return;
        // The position and direction are those from before the step this draw decides. Entry k
        // thus shows where step k - 1 ended, and CheckWalk relies on that shift by one.
        draws->irand.push_back({Arg(argc, args, 0), 0, script::Get(self, var::current_tile_x),
                                script::Get(self, var::current_tile_y), script::Get(self, var::gen_dir)});
    });
    run.harness.WatchScript(game::row::irand_range, [draws](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (draws->on) draws->range.push_back({Arg(argc, args, 0), Arg(argc, args, 1)});
    });
}

// ---------------------------------------------------------------------------
// Map choice

void ResetMapGlobals(double area, double location, double tutorial, double tOn, double hidden) {
    using namespace script;
    // The whole set is written before each choice because the choice can change its own input: a
    // tutorial level turns location 0, 1 or 2 into 3, and the next case must not start from that.
    SetGlobal(var::world_number, area);
    SetGlobal(var::level_location, location);
    SetGlobal(var::tutorial_level, tutorial);
    SetGlobal(var::t_on, tOn);
    SetGlobal(var::level_hidden, hidden);
}

// Runs the choice once and describes it in one line, while the record of draws stays with the
// caller for closer checks. The globals must be set beforehand with ResetMapGlobals.
std::string ChooseOnce(CInstance* gen, Draws& draws) {
    generator::GenLocals locals;
    // Zero is what remains when no layout is chosen. It is also a real layout of area 1, so the
    // number alone does not prove that nothing was taken; the list of draws beside it tells the
    // two apart.
    script::Set(gen, var::map_number, 0);
    draws.Clear();
    draws.on = true;
    generator::ChooseMap(gen, gen, locals);
    draws.on = false;
    // The bounds of the plain draws are listed in call order, so empty brackets mean that the step
    // made none.
    std::vector<double> bounds;
    for (const Draws::Seen& c : draws.irand) bounds.push_back(c.a);
    return "location " + Num(script::GetGlobal(var::level_location)) + " map " +
           Num(script::Get(gen, var::map_number)) + " draws [" + Join(bounds) + "]";
}

TEST(MapChoice, BossTutorialAndPlainLevelsTakeTheirFixedLayoutWithoutDrawing) {
    struct Case {
        const char* name;
        double area, location, tutorial, tOn;
        const char* expected;
    };
    // The tutorial flag wins over the area, boss and shop, and moves the level to location 3 with
    // layout 61. With tournament play on, the flag no longer moves an area level, yet a level
    // already at location 3 still gets layout 61. A boss in an area without one leaves the layout
    // at 0.
    const std::vector<Case> cases = {
        {"boss 0", 0, 1, 0, 0, "location 1 map 6 draws []"},
        {"boss 1", 1, 1, 0, 0, "location 1 map 7 draws []"},
        {"boss 2", 2, 1, 0, 0, "location 1 map 16 draws []"},
        {"boss 3", 3, 1, 0, 0, "location 1 map 80 draws []"},
        {"boss 4", 4, 1, 0, 0, "location 1 map 104 draws []"},
        {"boss 5", 5, 1, 0, 0, "location 1 map 132 draws []"},
        {"boss of no area", 7, 1, 0, 0, "location 1 map 0 draws []"},
        {"area level", 2, 0, 0, 0, "location 0 map 0 draws []"},
        {"shop", 3, 2, 0, 0, "location 2 map 0 draws []"},
        {"tutorial on an area level", 0, 0, 1, 0, "location 3 map 61 draws []"},
        {"tutorial on a boss level", 4, 1, 1, 0, "location 3 map 61 draws []"},
        {"tutorial in the shop", 1, 2, 1, 0, "location 3 map 61 draws []"},
        {"tutorial flag in tournament play", 0, 0, 1, 1, "location 0 map 0 draws []"},
        {"tutorial layout in tournament play", 0, 3, 1, 1, "location 3 map 61 draws []"},
    };
    GeneratorRun run;
    auto draws = std::make_shared<Draws>();
    WatchDraws(run, draws);
    run.body = [&run, &cases, draws](CInstance* c) {
        CInstance* gen = Build(c, Spec(0, 1, 0, 0));
        if (!gen) return run.Report("no generator");
        for (const Case& k : cases) {
            // The last argument keeps the level from being a secret one, so the fixed choices are
            // what is tested.
            ResetMapGlobals(k.area, k.location, k.tutorial, k.tOn, 0);
            run.Report(std::string(k.name) + ": " + ChooseOnce(gen, *draws));
        }
        Sweep(c);
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

TEST(MapChoice, SecretLevelsDrawOnceOverTheirAreasLayouts) {
    struct Case {
        double area;
        // In ascending order, because the layouts seen are sorted before they are reported.
        std::vector<double> layouts;  // empty: no secret layouts
    };
    const std::vector<Case> cases = {
        {0, {52, 53, 58, 59, 74, 75}}, {1, {54, 55, 76, 77}},     {2, {56, 57, 60, 78, 79}},
        {3, {81, 82, 83, 84}},         {4, {117, 118, 119, 120}}, {5, {156, 157, 158, 159}},
        {6, {}},                       {-1, {}},
    };
    // The longest list has six layouts, so 80 levels give each about 13 chances. A layout that
    // never turns up is then a fault of the choice and hardly one of luck.
    constexpr int kLevels = 80;
    GeneratorRun run;
    auto draws = std::make_shared<Draws>();
    WatchDraws(run, draws);
    run.body = [&run, &cases, draws](CInstance* c) {
        CInstance* gen = Build(c, Spec(5, 1, 0, 0));
        if (!gen) return run.Report("no generator");
        for (const Case& k : cases) {
            std::vector<double> maps, bounds;
            for (int n = 0; n < kLevels; ++n) {
                // Location 3 with the hidden flag set makes the level a secret one; the same
                // location without the flag takes a layout from the rotation lists tested further
                // down.
                ResetMapGlobals(k.area, 3, 0, 0, 1);
                ChooseOnce(gen, *draws);
                const double m = script::Get(gen, var::map_number);
                if (std::find(maps.begin(), maps.end(), m) == maps.end()) maps.push_back(m);
                for (const Draws::Seen& d : draws->irand)
                    if (std::find(bounds.begin(), bounds.end(), d.a) == bounds.end()) bounds.push_back(d.a);
                // A wrong number of draws adds a line of its own, which the expected text does not
                // have. One draw is right for an area with secret layouts and none for an area
                // without.
                if (draws->irand.size() != (k.layouts.empty() ? 0u : 1u))
                    run.Report("area " + Num(k.area) + ": " + std::to_string(draws->irand.size()) + " draws");
            }
            std::sort(maps.begin(), maps.end());
            run.Report("area " + Num(k.area) + ": bounds [" + Join(bounds) + "] maps " + Join(maps));
        }
        Sweep(c);
    };
    std::string expected;
    for (const Case& k : cases) {
        // The draw's bound is the last index and not the count: area 2 has five layouts, so its
        // line reads "bounds [4] maps 56 57 60 78 79". An area without secret layouts expects
        // empty bounds and map 0.
        const std::string bound = k.layouts.empty() ? "" : std::to_string(k.layouts.size() - 1);
        expected += "area " + Num(k.area) + ": bounds [" + bound + "] maps " + (k.layouts.empty() ? "0" : Join(k.layouts)) +
                    "\n";
    }
    EXPECT_EQ(run.Go(), expected);
}

// The areas' locked layouts in their rotation order, and the three groups
// that wait for coins, keys or a spare life.
std::vector<double> AreaLayouts(int area) {
    // Both ends are included, so 85 to 103 gives 19 layouts.
    auto range = [](std::vector<double>& out, int first, int last) {
        for (int m = first; m <= last; ++m) out.push_back(m);
    };
    std::vector<double> out;
    // The order counts, since a refilled list is compared with this one element by element. Area 0
    // has 17 after 32, and sorting the rows would break the tests.
    switch (area) {
        case 0: return {2, 4, 8, 10, 11, 12, 13, 14, 15, 18, 19, 31, 32, 17, 36, 48, 49};
        case 1: return {0, 1, 3, 9, 20, 21, 27, 37, 38, 33, 34, 35, 45, 46, 47, 50, 62, 63, 64, 65, 66, 67};
        case 2: return {5, 22, 23, 24, 25, 26, 28, 29, 30, 39, 40, 41, 42, 43, 44, 51, 68, 69, 70, 71, 72, 73};
        case 3: range(out, 85, 103); return out;
        // The gap from 117 to 120 is deliberate in the data: those four are this area's secret
        // layouts, as 156 to 159 are for area 5.
        case 4:
            range(out, 105, 116);
            range(out, 121, 131);
            return out;
        default: range(out, 133, 155); return out;
    }
}
// Each of the three groups has three layouts in each of the areas 1 to 4 and none in areas 0 and
// 5. Area 1, for example, has 33, 62 and 63 here. No layout stands in two groups, so the order in
// which they are looked up does not matter.
const std::vector<double> kCoinLayouts = {33, 41, 62, 63, 68, 69, 93, 94, 95, 121, 122, 123};
const std::vector<double> kKeyLayouts = {35, 43, 66, 67, 72, 73, 99, 100, 101, 124, 125, 126};
const std::vector<double> kLifeLayouts = {34, 42, 64, 65, 70, 71, 96, 97, 98, 127, 128, 129};

bool Has(const std::vector<double>& list, double v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Holdings per player: keys, coins, lives.
struct Holding {
    // The default describes a player who is not in the game, with -1 lives and nothing held.
    double keys = 0, coins = 0, lives = -1;
};

// Writes all four player slots, and those beyond the given list get the default. Without that, the
// second player's coins from one case would still count in the next.
void Hold(const std::vector<Holding>& players, double runMode, double challenge) {
    using namespace script;
    for (int32_t i = 0; i < 4; ++i) {
        const Holding p = i < int32_t(players.size()) ? players[size_t(i)] : Holding{};
        SetGlobal(var::inv_keys, p.keys, i);
        SetGlobal(var::inv_coins, p.coins, i);
        SetGlobal(var::p_lives, p.lives, i);
    }
    // The two values work together: in run 3 a challenge of 1 or 2 makes the spare life count for
    // nothing, while challenge 0 leaves it usable.
    SetGlobal(var::run, runMode);
    SetGlobal(var::challenge, challenge);
}

// Copies the game's list into a vector. The choice changes that list in place, so comparing before
// with after needs a copy.
std::vector<double> ListOf(CInstance* gen, double list) {
    std::vector<double> out;
    const int32_t size = int32_t(script::BuiltinReal(gen, gen, game::builtin::ds_list_size, list));
    for (int32_t i = 0; i < size; ++i)
        out.push_back(script::BuiltinReal(gen, gen, game::builtin::ds_list_find_value, list, double(i)));
    return out;
}

// Takes its own copy, removes the first match and keeps the order of the rest. When the value is
// absent the list comes back whole.
std::vector<double> Without(std::vector<double> list, double v) {
    const auto at = std::find(list.begin(), list.end(), v);
    if (at != list.end()) list.erase(at);
    return list;
}

TEST(MapChoice, LockedLevelsTakeOnlyTheLayoutsThePlayersCanUseAndUseThemUp) {
    struct Case {
        const char* name;
        int area;
        std::vector<Holding> players;
        double runMode, challenge;
        // Stated by hand for each row and not worked out from the holdings, so the rule for who
        // can use what is tested and not repeated.
        bool coins, keys, life;  // which groups the players can use
    };
    // Coins count when any living player has them, so the second player's 3 coins open the group,
    // but not when that player has 0 lives. A spare life needs at least 2, as 1 life opens
    // nothing.
    const std::vector<Case> cases = {
        {"area 0, nothing held", 0, {{0, 0, 1}}, 0, 0, false, false, false},
        {"area 1, nothing held", 1, {{0, 0, 1}}, 0, 0, false, false, false},
        {"area 1, coins with the second player", 1, {{0, 0, 1}, {0, 3, 1}}, 0, 0, true, false, false},
        {"area 1, coins with a dead player", 1, {{0, 0, 1}, {0, 3, 0}}, 0, 0, false, false, false},
        {"area 1, keys", 1, {{2, 0, 1}}, 0, 0, false, true, false},
        {"area 1, a spare life", 1, {{0, 0, 2}}, 0, 0, false, false, true},
        {"area 1, a spare life in a challenge run", 1, {{0, 0, 2}}, 3, 2, false, false, false},
        {"area 1, a spare life in run 3 without challenge", 1, {{0, 0, 2}}, 3, 0, false, false, true},
        {"area 2, everything", 2, {{1, 1, 3}}, 0, 0, true, true, true},
        {"area 3, keys and coins on two players", 3, {{1, 0, 1}, {0, 1, 1}}, 0, 0, true, true, false},
        {"area 4, a spare life in challenge 1", 4, {{0, 0, 2}, {0, 0, 1}}, 3, 1, false, false, false},
        {"area 5, nothing held", 5, {{0, 0, 1}}, 0, 0, false, false, false},
    };
    GeneratorRun run;
    auto draws = std::make_shared<Draws>();
    WatchDraws(run, draws);
    // A layout outside the three groups is open to everybody. The same function judges each pick
    // during the run and builds the expected lists afterwards.
    auto usable = [](const Case& k, double m) {
        if (Has(kCoinLayouts, m)) return k.coins;
        if (Has(kKeyLayouts, m)) return k.keys;
        if (Has(kLifeLayouts, m)) return k.life;
        return true;
    };
    run.body = [&run, &cases, draws, usable](CInstance* c) {
        using namespace script;
        CInstance* gen = Build(c, Spec(9, 1, 0, 0));
        if (!gen) return run.Report("no generator");
        Value r;
        for (const Case& k : cases) {
            // Puts back what earlier cases used up, so a case does not depend on its place in the
            // table.
            Script(gen, gen, r, game::row::ResetCustomMaps, -1);
            Hold(k.players, k.runMode, k.challenge);
            const std::vector<double> full = AreaLayouts(k.area);
            // Holds the list's id and not its contents. It is read after the reset, so that it
            // names the list now in use.
            const double list = GetGlobal(var::custom_maps, k.area);
            // Three rounds' worth of locked levels: each takes one usable
            // layout out of what is left, or out of the refilled list, with
            // one draw over the list it found (refilled first when empty).
            std::vector<double> chosen;
            std::string fault;
            // Three times the length of the list, so 66 levels for area 1. A refill can come
            // before the last usable layout has gone, and a single round might then miss one.
            for (size_t n = 0; n < 3 * full.size(); ++n) {
                const std::vector<double> before = ListOf(gen, list);
                ResetMapGlobals(k.area, 3, 0, 0, 0);
                ChooseOnce(gen, *draws);
                const double m = Get(gen, var::map_number);
                const std::vector<double> after = ListOf(gen, list);
                // The bound is the last index of the list the draw ran over. With 17 layouts left
                // it is 16, and an empty list is refilled first, so it then counts the full list.
                const double bound = double(before.empty() ? full.size() : before.size()) - 1;
                // The list lost exactly the layout taken and the rest stayed in order. An empty
                // list cannot meet this, as there was nothing to take from.
                const bool kept = !before.empty() && Has(before, m) && after == Without(before, m);
                // The other permitted result is the full list in rotation order less the layout
                // taken. On a full list both tests hold, and either is enough.
                const bool refilled = after == Without(full, m);
                std::string wrong;
                if (!usable(k, m) || !Has(full, m)) wrong = "took " + Num(m);
                else if (!kept && !refilled) wrong = "left " + Join(after) + " after taking " + Num(m);
                else if (draws->irand.size() != 1 || draws->irand[0].a != bound) wrong = "drew wrongly";
                // The first wrong level is named with its number and later ones are dropped, since
                // one bad change to the list tends to spoil the levels after it.
                if (!wrong.empty() && fault.empty()) fault = "; level " + std::to_string(n) + " " + wrong;
                if (!Has(chosen, m)) chosen.push_back(m);
            }
            // Sorted because the order of picks depends on the draws. The comparison then demands
            // the usable layouts exactly, with none left out and none added.
            std::sort(chosen.begin(), chosen.end());
            run.Report(std::string(k.name) + ": took " + Join(chosen) + fault);
        }
        Sweep(c);
    };
    std::string expected;
    for (const Case& k : cases) {
        std::vector<double> chosen;
        // With nothing held in area 1 this leaves 13 of 22 layouts, as three from each group fall
        // away.
        for (double m : AreaLayouts(k.area))
            if (usable(k, m)) chosen.push_back(m);
        std::sort(chosen.begin(), chosen.end());
        expected += std::string(k.name) + ": took " + Join(chosen) + "\n";
    }
    EXPECT_EQ(run.Go(), expected);
}

TEST(MapChoice, TheRotationRunsOutRefillsAndSearchesOnFromThePick) {
    GeneratorRun run;
    auto draws = std::make_shared<Draws>();
    WatchDraws(run, draws);
    run.body = [&run, draws](CInstance* c) {
        using namespace script;
        CInstance* gen = Build(c, Spec(11, 1, 0, 0));
        if (!gen) return run.Report("no generator");
        Value r;
        // One player with a single life and nothing in hand: none of the three groups is usable
        // for the whole test.
        Hold({{0, 0, 1}}, 0, 0);
        // Sets the globals for a locked level, chooses once and returns the layout. Clearing the
        // record is part of ChooseOnce, so the helper below it describes the latest choice.
        auto choose = [&](int area) {
            ResetMapGlobals(area, 3, 0, 0, 0);
            ChooseOnce(gen, *draws);
            return Get(gen, var::map_number);
        };
        auto drawn = [&] { return draws->irand.size() == 1 ? Num(draws->irand[0].a) : std::string("none"); };
        // Area 0 holds no layout of the groups: one round takes each once,
        // and the level after it refills the list before drawing.
        Script(gen, gen, r, game::row::ResetCustomMaps, -1);
        std::vector<double> round;
        // 17 is the length of area 0's list. The sorted picks can equal the sorted list only if no
        // layout came twice.
        for (int n = 0; n < 17; ++n) round.push_back(choose(0));
        std::sort(round.begin(), round.end());
        const double list0 = GetGlobal(var::custom_maps, 0);
        // The last pick leaves the list empty; refilling it is left to the next choice.
        run.Report("area 0 round: " + Join(round) + "; left " + Num(Call(gen, "ds_list_size", {list0})));
        const double next = choose(0);
        // Refilled to 17 before drawing, hence a bound of 16, and 16 remain after the pick. Which
        // layout comes is up to the draw, so the text just says that it belongs to the area.
        run.Report("area 0 next: over " + drawn() + ", " + Num(Call(gen, "ds_list_size", {list0})) + " left, " +
                   (Has(AreaLayouts(0), next) ? "an area 0 layout" : Num(next)));
        // Only layouts nobody can use are left: the search runs through
        // them, refills and takes the first usable one of the full list.
        const double list1 = GetGlobal(var::custom_maps, 1);
        Call(gen, "ds_list_clear", {list1});
        // These nine are area 1's layouts from the three groups. The draw is over 8, the last
        // index, and wherever it lands nothing can be used. After the refill the search takes 0,
        // the first entry of the full list.
        for (double m : {33, 34, 35, 62, 63, 64, 65, 66, 67}) Call(gen, "ds_list_add", {list1, m});
        const double m = choose(1);
        run.Report("area 1 unusable: over " + drawn() + ", took " + Num(m) + ", " +
                   (ListOf(gen, list1) == Without(AreaLayouts(1), m) ? "refilled" : Join(ListOf(gen, list1))));
        // A usable layout at the front and unusable ones after it: a pick
        // on the front takes it; a later pick wraps to the front only as far
        // as its skips reach, so the search refills first.
        std::vector<std::string> seen;
        // The bound is 3 for this list of four. Index 0 takes layout 1 and leaves 33 34 35; from
        // index 1, 2 or 3 the search refills and takes 0. Forty tries make it very likely that
        // both results are seen.
        for (int n = 0; n < 40; ++n) {
            Call(gen, "ds_list_clear", {list1});
            for (double k : {1, 33, 34, 35}) Call(gen, "ds_list_add", {list1, k});
            const double taken = choose(1);
            const std::vector<double> left = ListOf(gen, list1);
            // The refilled list is given a name instead of its 21 numbers, so the two possible
            // lines stay readable.
            const std::string line = "took " + Num(taken) + " left " +
                                     (left == Without(AreaLayouts(1), taken) ? "the refilled list" : Join(left)) +
                                     " over " + drawn();
            // Repeats are dropped and the lines sorted below, so the report does not depend on how
            // often or in what order the two results came.
            if (std::find(seen.begin(), seen.end(), line) == seen.end()) seen.push_back(line);
        }
        std::sort(seen.begin(), seen.end());
        for (const std::string& line : seen) run.Report("area 1 front: " + line);
        Sweep(c);
    };
    std::vector<double> area0 = AreaLayouts(0);
    std::sort(area0.begin(), area0.end());
    EXPECT_EQ(run.Go(), "area 0 round: " + Join(area0) +
                            "; left 0\n"
                            "area 0 next: over 16, 16 left, an area 0 layout\n"
                            "area 1 unusable: over 8, took 0, refilled\n"
                            "area 1 front: took 0 left the refilled list over 3\n"
                            "area 1 front: took 1 left 33 34 35 over 3\n");
}

TEST(MapChoice, ALockedLevelOutsideTheSixAreasTakesNoLayoutAndLeavesTheListsAlone) {
    GeneratorRun run;
    auto draws = std::make_shared<Draws>();
    WatchDraws(run, draws);
    run.body = [&run, draws](CInstance* c) {
        using namespace script;
        CInstance* gen = Build(c, Spec(3, 1, 0, 0));
        if (!gen) return run.Report("no generator");
        Value r;
        Script(gen, gen, r, game::row::ResetCustomMaps, -1);
        // Two areas above the last one and one below zero, which would be a bad index if it were
        // used on the lists unchecked.
        for (double area : {6.0, 9.0, -1.0}) {
            ResetMapGlobals(area, 3, 0, 0, 0);
            std::string sizes;
            // The choice is made before the sizes are read, so the sizes show what it left behind.
            const std::string seen = ChooseOnce(gen, *draws);
            // Looks at ten lists, of which the first six hold the areas' 17, 22, 22, 19, 23 and 23
            // layouts and the other four are empty. The same sizes in each row show that nothing
            // was taken or refilled.
            for (int32_t k = 0; k < 10; ++k)
                sizes += " " + Num(Call(gen, "ds_list_size", {GetGlobal(var::custom_maps, k)}));
            run.Report("area " + Num(area) + ": " + seen + "; lists" + sizes);
        }
        Sweep(c);
    };
    std::string expected;
    for (const char* area : {"6", "9", "-1"})
        expected += std::string("area ") + area + ": location 3 map 0 draws []; lists 17 22 22 19 23 23 0 0 0 0\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Layout walk

// The walk's move rule: one cell in the direction, undone at the edges and
// in the middle of the top edge.
void Move(double dir, double& x, double& y) {
    // Direction 0 goes right, 1 up, 2 left and 3 down, with y growing downwards.
    const double nx = x + (dir == 0 ? 1 : dir == 2 ? -1 : 0);
    const double ny = y + (dir == 3 ? 1 : dir == 1 ? -1 : 0);
    // On the 30 by 18 grid, x = 27 and y = 14 are refused, so the walker stays within x 1-26 and y
    // 1-13. A block is three cells wide and high with the walker at its top left, so floor reaches
    // column 28 and row 15 at most.
    const bool edge = (dir == 0 && nx == kGridWidth - 3) || (dir == 1 && ny == 0) || (dir == 2 && nx == 0) ||
                      (dir == 3 && ny == kGridHeight - 4);
    // A refused move leaves the position alone, but the step still takes place. It lands on the
    // cell the walker already stands on and is counted as a repeat.
    if (edge || (nx >= 8 && nx <= 19 && ny <= 2)) return;
    x = nx;
    y = ny;
}

// Replays a watched walk: the walker's cells and directions as the draws saw
// them, stamped by the walk's counting rule into a grid of the test's own,
// which must match the generator's. Empty when every rule held.
std::string CheckWalk(CInstance* gen, const Draws& draws, double levelSize, double* revisitsOut = nullptr) {
    using namespace script;
    // Keeps the first fault. The replay goes on afterwards, and what it finds later may be no more
    // than a result of the first.
    std::string fault;
    auto fail = [&fault](const std::string& text) {
        if (fault.empty()) fault = text;
    };
    // The walk makes two ranged draws for its start cell, x from 10 to 20 and then y from 5 to 13.
    // A third one or the reverse order fails.
    if (draws.range.size() != 2 || draws.range[0].a != 10 || draws.range[0].b != 20 || draws.range[1].a != 5 ||
        draws.range[1].b != 13)
        fail("start draws");
    const double sx = Get(gen, var::player_start_x), sy = Get(gen, var::player_start_y);
    if (sx < 10 || sx > 20 || sy < 5 || sy > 13) fail("start " + Num(sx) + "," + Num(sy));
    std::vector<double> mine(kGridWidth * kGridHeight, 0);
    auto at = [&mine](double x, double y) -> double& { return mine[size_t(y) * kGridWidth + size_t(x)]; };
    // The start marks its single cell and not a 3-by-3 block. A first step refused by Move would
    // therefore already count as a repeat.
    at(sx, sy) = 1;
    double x = sx, y = sy, counted = 0, revisits = 0;
    const size_t n = draws.irand.size();
    // One plain draw belongs to one step, and its bound 3 covers the four directions. The number
    // of draws is therefore the number of steps, repeats included.
    for (size_t k = 0; k < n; ++k) {
        if (draws.irand[k].a != 3) fail("bound " + Num(draws.irand[k].a));
        if (draws.irand[k].x != x || draws.irand[k].y != y) fail("walker moved off its cell at draw " + std::to_string(k));
        // The step this draw began: its direction and cell are seen by the
        // next draw, or after the walk for the last one.
        const bool last = k + 1 == n;
        // The watcher sees a draw's arguments and not its result, so the direction has to be read
        // from the state found by the next draw. After the last draw there is none, and the
        // generator's own fields give it.
        const double dir = last ? Get(gen, var::gen_dir) : draws.irand[k + 1].dir;
        const double cx = last ? Get(gen, var::current_tile_x) : draws.irand[k + 1].x;
        const double cy = last ? Get(gen, var::current_tile_y) : draws.irand[k + 1].y;
        Move(dir, x, y);
        // The direction comes from the generator but the position from Move, so a step that broke
        // the edge rules shows up as a difference here.
        if (cx != x || cy != y) fail("step " + std::to_string(k) + " to " + Num(cx) + "," + Num(cy));
        if (x >= 8 && x <= 19 && y <= 2) fail("reserved zone at step " + std::to_string(k));
        if (x < 1 || x > kGridWidth - 4 || y < 1 || y > kGridHeight - 5) fail("walker out of bounds");
        // A step onto floor is a repeat and adds nothing, up to 10000 times. From then on a step
        // counts wherever it lands, which is what lets a walk end on a full grid.
        if (at(x, y) == 1 && revisits < 10000) {
            revisits += 1;
            continue;
        }
        // The block has the walker at its top left corner, so standing at 5,7 fills x 5-7 and y
        // 7-9. Cells that are already floor are simply written again.
        for (double j = y; j <= y + 2 && j < kGridHeight; ++j)
            for (double i = x; i <= x + 2 && i < kGridWidth; ++i) at(i, j) = 1;
        counted += 1;
    }
    // The level size is a number of counted steps and not of floor cells, since blocks overlap.
    if (counted != levelSize) fail("counted " + Num(counted) + " of " + Num(levelSize));
    for (int32_t j = 0; j < kGridHeight; ++j)
        for (int32_t i = 0; i < kGridWidth; ++i) {
            const double cell = Cell(gen, i, j);
            if (cell != at(i, j)) fail("cell " + std::to_string(i) + "," + std::to_string(j) + " is " + Num(cell));
            // The replay and the generator could agree on a wrong cell, so the border is checked
            // by itself: column 0, column 29, row 0 and rows 16 and 17 must stay empty.
            if (cell != 0 && (i == 0 || i == kGridWidth - 1 || j == 0 || j >= kGridHeight - 2))
                fail("floor on the border");
        }
    if (revisitsOut) *revisitsOut = revisits;
    return fault;
}

// The level's grid emptied and the generator reseeded, as a fresh level
// would have them, with the level size drawn for the area.
void FreshLevel(CInstance* gen, double area, double stream) {
    using namespace script;
    // The order matters: the area is set first because it decides the size range, the reseeding
    // comes before the draws, and the size is drawn before the layout as in a real level. The
    // caller sets the run seed beforehand. The grid is emptied because CheckWalk starts from an
    // empty one and compares all cells.
    Value r;
    SetGlobal(var::world_number, area);
    Script(gen, gen, r, game::row::InitiateGenerator, stream);
    generator::GenLocals locals;
    generator::DrawSizeAndDefaults(gen, gen, locals);
    Call(gen, "ds_grid_clear", {Get(gen, var::grid), 0});
}

TEST(LayoutWalk, EveryStepMovesStampsAndRepeatsByTheWalksRules) {
    GeneratorRun run;
    auto draws = std::make_shared<Draws>();
    WatchDraws(run, draws);
    const std::vector<double> seeds = {0, 42, 1234, 99999};
    run.body = [&run, &seeds, draws](CInstance* c) {
        using namespace script;
        CInstance* gen = Build(c, Spec(0, 1, 0, 0));
        if (!gen) return run.Report("no generator");
        generator::GenLocals locals;
        for (double seed : seeds)
            for (double area = 0; area < 6; ++area) {
                SetGlobal(var::seed, seed);
                SetGlobal(var::level_location, 0);
                // The same stream formula as a level in loop 1 with level number 3: area 2 gives
                // 10203. The six areas therefore walk differently under one seed.
                FreshLevel(gen, area, 10000 + area * 100 + 3);
                const double size = Get(gen, var::level_size);
                draws->Clear();
                // Switched on after the size was drawn, so the two ranged draws on record are the
                // start cell's.
                draws->on = true;
                generator::LayOutLevel(gen, gen, locals);
                draws->on = false;
                const std::string fault = CheckWalk(gen, *draws, size);
                run.Report("seed " + Num(seed) + " area " + Num(area) + ": " + (fault.empty() ? "ok" : fault));
            }
        // A walk far longer than the grid holds: after 10000 repeated steps
        // every step counts, so the walk still ends.
        SetGlobal(var::seed, 7);
        FreshLevel(gen, 0, 5);
        // Set after FreshLevel, which draws a size of its own and would overwrite it.
        Set(gen, var::level_size, 3000);
        draws->Clear();
        draws->on = true;
        generator::LayOutLevel(gen, gen, locals);
        draws->on = false;
        double revisits = 0;
        // The walker has 26 x 13 cells less the 24 kept free, so 314. Before the limit a counted
        // step needs an empty cell, so fewer than 314 can count. The rest of the 3000 must come
        // after 10000 repeats, which makes 13000 steps in all.
        const std::string fault = CheckWalk(gen, *draws, 3000, &revisits);
        run.Report("long walk: " + std::to_string(draws->irand.size()) + " steps, " + Num(revisits) + " repeated" +
                   (fault.empty() ? "" : ", " + fault));
        Sweep(c);
    };
    std::string expected;
    for (double seed : seeds)
        for (int area = 0; area < 6; ++area) expected += "seed " + Num(seed) + " area " + std::to_string(area) + ": ok\n";
    expected += "long walk: 13000 steps, 10000 repeated\n";
    EXPECT_EQ(run.Go(), expected);
}

TEST(LayoutWalk, TheShopsRectangleAndTheLayoutLevelsFloor) {
    struct Case {
        double area, location, map;
        const char* expected;
    };
    // The shop's floor is 14 columns by 8 rows, 112 cells, with no draws and the same in any area,
    // even 8. Locations 1 and 3 hand the chosen layout and a 0 to SwitchMaps. Locations 4 and -1
    // have neither walk nor layout and leave the grid empty.
    const std::vector<Case> cases = {
        {0, 2, 0, "floor 112 in x 8-21 y 5-12, draws 0, layouts []"},
        {3, 2, 0, "floor 112 in x 8-21 y 5-12, draws 0, layouts []"},
        {8, 2, 0, "floor 112 in x 8-21 y 5-12, draws 0, layouts []"},
        {1, 1, 7, "layouts [7 0]"},
        {4, 3, 113, "layouts [113 0]"},
        {2, 4, 0, "floor 0, draws 0, layouts []"},
        {2, -1, 0, "floor 0, draws 0, layouts []"},
    };
    GeneratorRun run;
    auto draws = std::make_shared<Draws>();
    WatchDraws(run, draws);
    auto layouts = std::make_shared<std::vector<double>>();
    // Shares the recording switch with the draws, so layouts loaded while the generator was built
    // are ignored. All arguments are appended to one list, and a second call would make it longer
    // than the two numbers expected.
    run.harness.WatchScript(game::row::SwitchMaps, [draws, layouts](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (!draws->on) return;
        for (int i = 0; i < argc; ++i) layouts->push_back(Arg(argc, args, i));
    });
    run.body = [&run, &cases, draws, layouts](CInstance* c) {
        using namespace script;
        CInstance* gen = Build(c, Spec(0, 1, 0, 0));
        if (!gen) return run.Report("no generator");
        generator::GenLocals locals;
        for (const Case& k : cases) {
            SetGlobal(var::world_number, k.area);
            SetGlobal(var::level_location, k.location);
            Set(gen, var::map_number, k.map);
            Call(gen, "ds_grid_clear", {Get(gen, var::grid), 0});
            draws->Clear();
            layouts->clear();
            draws->on = true;
            generator::LayOutLevel(gen, gen, locals);
            draws->on = false;
            // The edges start outside the grid on the wrong side, so the first cell found sets all
            // four.
            int floor = 0, left = kGridWidth, right = -1, top = kGridHeight, bottom = -1;
            for (int32_t y = 0; y < kGridHeight; ++y)
                for (int32_t x = 0; x < kGridWidth; ++x) {
                    const double cell = Cell(gen, x, y);
                    if (cell == 0) continue;
                    // Just code 1 counts as floor, but any cell that is not empty widens the
                    // bounds. A stray cell with another code therefore shows in the x and y ranges
                    // though not in the count.
                    if (cell == 1) ++floor;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            std::string seen;
            // The layouts' floors and draws come from their loader; only the
            // shop and the levels without a layout have a floor of this
            // step's own.
            if (!Eq(k.location, 1) && !Eq(k.location, 3)) {
                seen = "floor " + std::to_string(floor);
                if (floor)
                    seen += " in x " + std::to_string(left) + "-" + std::to_string(right) + " y " +
                            std::to_string(top) + "-" + std::to_string(bottom);
                // Both kinds of draws are added up, so 0 means that the step used no chance at
                // all.
                seen += ", draws " + std::to_string(draws->irand.size() + draws->range.size()) + ", ";
            }
            seen += "layouts [" + Join(*layouts) + "]";
            run.Report(seen);
        }
        Sweep(c);
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.expected) + "\n";
    EXPECT_EQ(run.Go(), expected);
}

TEST(LayoutWalk, GridsStartEmptyAtTheLevelsSize) {
    GeneratorRun run;
    run.body = [&run](CInstance* c) {
        using namespace script;
        CInstance* gen = Build(c, Spec(0, 1, 2, 1));
        if (!gen) return run.Report("no generator");
        generator::GenLocals locals;
        // The step below overwrites both fields with new grids. The old ids are kept here so that
        // the generator can have its own grids back at the end.
        const double oldGrid = Get(gen, var::grid), oldFree = Get(gen, var::free_grid);
        generator::MakeGrids(gen, gen, locals);
        generator::MakeDoorGrid(gen, gen, locals);
        // The door grid is kept in the steps' shared locals and not in a field of the generator.
        for (double g : {Get(gen, var::grid), Get(gen, var::free_grid), locals.doorGrid}) {
            const double w = Call(gen, "ds_grid_width", {g}), h = Call(gen, "ds_grid_height", {g});
            // The region includes its end cells, hence the width and height less one. A lowest and
            // highest value of 0 together prove that no cell holds anything else.
            run.Report(Num(w) + "x" + Num(h) + " min " + Num(Call(gen, "ds_grid_get_min", {g, 0, 0, w - 1, h - 1})) +
                       " max " + Num(Call(gen, "ds_grid_get_max", {g, 0, 0, w - 1, h - 1})));
        }
        // The new grids are destroyed while their ids are still at hand. Once the old ids are back
        // in the fields, nothing would lead to the new ones.
        for (double g : {Get(gen, var::grid), Get(gen, var::free_grid), locals.doorGrid}) Call(gen, "ds_grid_destroy", {g});
        Set(gen, var::grid, oldGrid);
        Set(gen, var::free_grid, oldFree);
        Sweep(c);
    };
    EXPECT_EQ(run.Go(), "30x18 min 0 max 0\n30x18 min 0 max 0\n30x18 min 0 max 0\n");
}

// ---------------------------------------------------------------------------
// Free grid and arena

TEST(LayoutWalk, TheArenaIsBoundedByTheLinesThatHoldFloor) {
    // Corner cells, both included: 5, 3, 20, 12 covers 16 columns and 10 rows.
    struct Rect {
        int x1, y1, x2, y2;
    };
    struct Case {
        const char* name;
        std::vector<Rect> floor;
        double tOn, tournament;
        const char* expected;
    };
    // The centre is the middle of the bounds with halves rounded to even: 5 and 20 give 12.5, so
    // 12, while 3 and 12 give 7.5, so 8. Floor in row 0 and column 0 does not move the bounds, but
    // the last row and column do. Without floor they keep their starting values 30, -1, 18, -1,
    // and the centre is still worked out from them as 14, 8.
    const std::vector<Case> cases = {
        {"one room, mode 3", {{5, 3, 20, 12}}, 1, 3, "bounds 5 20 3 12, centre 12 8"},
        {"one room, mode 1", {{5, 3, 20, 12}}, 1, 1, "bounds 5 20 3 12, centre -7 -7"},
        {"outside tournament play", {{5, 3, 20, 12}}, 0, 3, "bounds -7 -7 -7 -7, centre -7 -7"},
        {"two rooms", {{2, 9, 4, 10}, {22, 2, 27, 5}}, 1, 3, "bounds 2 27 2 10, centre 14 6"},
        {"floor on the first line and column", {{0, 0, 0, 0}, {3, 4, 3, 4}}, 1, 3, "bounds 3 3 4 4, centre 3 4"},
        {"floor on the last line and column", {{29, 17, 29, 17}}, 1, 3, "bounds 29 29 17 17, centre 29 17"},
        {"no floor", {}, 1, 3, "bounds 30 -1 18 -1, centre 14 8"},
    };
    GeneratorRun run;
    run.body = [&run, &cases](CInstance* c) {
        using namespace script;
        CInstance* gen = Build(c, Spec(0, 1, 0, 0));
        if (!gen) return run.Report("no generator");
        generator::GenLocals locals;
        const double grid = Get(gen, var::grid), freeGrid = Get(gen, var::free_grid);
        for (const Case& k : cases) {
            Call(gen, "ds_grid_clear", {grid, 0});
            // Filled with 5, which the main grid does not hold here, so a cell that was not copied
            // stands out from both 0 and 1.
            Call(gen, "ds_grid_clear", {freeGrid, 5});
            for (const Rect& r : k.floor)
                Call(gen, "ds_grid_set_region", {grid, double(r.x1), double(r.y1), double(r.x2), double(r.y2), 1});
            // A value of -7 in the report means that the step left the field alone: all six
            // outside tournament play, and the two centre fields in mode 1.
            for (const VariableRefEntry* v : {&var::t_left, &var::t_right, &var::t_top, &var::t_bottom,
                                              &var::map_center_x, &var::map_center_y})
                Set(gen, *v, -7);
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::tournament, k.tournament);
            // Taken before the step, because the step itself may write floor around the centre.
            std::vector<double> before(kGridWidth * kGridHeight);
            for (int32_t y = 0; y < kGridHeight; ++y)
                for (int32_t x = 0; x < kGridWidth; ++x) before[size_t(y * kGridWidth + x)] = Cell(gen, x, y);
            generator::CopyFreeGridAndArena(gen, gen, locals);
            const double cx = Get(gen, var::map_center_x), cy = Get(gen, var::map_center_y);
            // Inside the centre's 3-by-3 the grid is floor and the free grid
            // taken; everywhere else the free grid is the grid's copy.
            std::string fault;
            for (int32_t y = 0; y < kGridHeight; ++y)
                for (int32_t x = 0; x < kGridWidth; ++x) {
                    // The -7 check leaves out the cases without a centre. At the grid's edge the
                    // block is cut off: a centre of 29,17 covers x 28-29 and y 16-17, four cells.
                    const bool centre = cx != -7 && std::abs(x - cx) <= 1 && std::abs(y - cy) <= 1;
                    const double g = Cell(gen, x, y);
                    const double f = Call(gen, "ds_grid_get", {freeGrid, double(x), double(y)});
                    const double was = before[size_t(y * kGridWidth + x)];
                    // Around the centre the two grids must differ, with floor in one and 0 in the
                    // other. Elsewhere both must equal the earlier copy, which also shows that the
                    // step changed no other cell of the main grid.
                    const bool ok = centre ? g == 1 && f == 0 : g == was && f == was;
                    if (!ok && fault.empty())
                        fault = "; cell " + std::to_string(x) + "," + std::to_string(y) + " " + Num(g) + "/" + Num(f);
                }
            run.Report(std::string(k.name) + ": bounds " + Num(Get(gen, var::t_left)) + " " +
                       Num(Get(gen, var::t_right)) + " " + Num(Get(gen, var::t_top)) + " " +
                       Num(Get(gen, var::t_bottom)) + ", centre " + Num(cx) + " " + Num(cy) + fault);
        }
        Sweep(c);
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

}  // namespace generator_layout
