// The unlock rule chain and its rules: the guard of the deed rules, each rule
// at and below its bound and with its number already listed, the guns that
// come with the egg, the penguin and the seagull, the messages of every
// language, the collection rules and achievements, a missing text, and the
// chain where the controller runs it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

// Named, so that the test files built together with this one keep their own helpers apart.
namespace unlockrulestest {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Call;
using controllerstep::Num;

// A category number does three jobs here: the x column of the lock grid, the key ListOf switches
// on, and the prefix Lists prints. Lists and Apply walk the range from kItems to kCharacters, so
// the values must stay consecutive.
constexpr int32_t kItems = 0, kArtefacts = 1, kAbilities = 2, kWeapons = 3, kCharacters = 4;
constexpr int32_t kGameState = game::row::GameState;
// A NaN compares false with any bound, so the cases that use it expect a rule to stay silent
// however the count got there.
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// Steam as the test wants it, and the achievements it was asked to set.
double g_steam = 1;
// Holds the names in the order they were asked for, repeats included. Apply empties it and Chain
// does not, so several chains after one Apply add up.
std::vector<std::string> g_achievements;
// Stands in for steam_initialised and reads g_steam at each call, so a test can take Steam down
// between two chains of the same run.
void SteamUp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.Free();
    result.InitUnset();
    result.SetReal(g_steam);
}
// Stands in for steam_set_achievement: it notes a name given as a string and answers 1, so nothing
// reaches Steam itself.
void SetAchievement(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc > 0 && args[0].Kind() == kKindString) g_achievements.push_back(args[0].GetStringText());
    result.Free();
    result.InitUnset();
    result.SetReal(1);
}

// Serves both as a cell of the lock grid and as a (category, number) entry of a list, since the
// grid's x is the category and its y the entry's number.
struct Cell {
    int32_t x, y;
};
// One element of a two-dimensional counter. When a case gives the same row and entry twice the
// later value wins, because Apply writes them in order.
struct Counter {
    int32_t row, entry;
    double value;
};

// What a case sets before the chain runs. Every cell of the lock grid holds
// 0 but those in `locked` (and artefact 42's, unless `collectorOpen`); the
// lists hold only `listed`; every counter is 0 but those given.
struct State {
    // The defaults open the guard of the deed rules (run 0, dont_unlock 0) but meet none of their
    // bounds: loop 1 is too early for the egg, item 65 and artefact 36, which ask for a later
    // loop.
    double run = 0, dontUnlock = 0, loop = 1, lan = 0;
    // An areaCrow of -1 means the crow has not been met in this run; with loopCrow at 1 it gives
    // ability 10 no reason to unlock until the world passes 3.
    double chests = 0, trails = 0, world = -1, areaCrow = -1, loopCrow = 1;
    double drmFree = 0, stat3 = 0;
    // Artefact 42 starts locked because its open cell alone is enough for the chain to ask for
    // ach_collector, which would then end the line of every unrelated case.
    bool collectorOpen = false;
    std::vector<Cell> locked;
    // Deed keys for the unlock_now list, each a string such as "thistle" that one rule or a few
    // look for.
    std::vector<const char*> pending;
    std::vector<Cell> listed;  // (category, number)
    std::vector<Counter> counts;  // col_count
    std::vector<Counter> enemies; // col_enm
};

// The default branch stands for kCharacters, so a number outside the five categories would also
// get the characters' list.
const VariableRefEntry& ListOf(int32_t category) {
    switch (category) {
    case kItems: return var::log_unlocked_items;
    case kArtefacts: return var::log_unlocked_artefacts;
    case kAbilities: return var::log_unlocked_abilities;
    case kWeapons: return var::log_unlocked_weapons;
    default: return var::log_unlocked_characters;
    }
}

// Two overloads keep the kinds apart: deed keys go in as strings and entry numbers as reals, and
// the rules search the lists for exactly those.
void Add(CInstance* c, double list, const char* text) {
    script::Value r;
    script::Builtin(c, c, r, builtin::ds_list_add, list, text);
}
void Add(CInstance* c, double list, double n) {
    script::Value r;
    script::Builtin(c, c, r, builtin::ds_list_add, list, n);
}
// Reads the live grid: 1 means the entry is locked, 0 that it is open.
double CellOf(CInstance* c, int32_t x, int32_t y) {
    return Call(c, "ds_grid_get", {script::GetGlobal(var::log_locked), double(x), double(y)});
}
void SetCell(CInstance* c, int32_t x, int32_t y, double v) {
    Call(c, "ds_grid_set", {script::GetGlobal(var::log_locked), double(x), double(y), v});
}

// Resets what the chain reads before it applies the case, so cases can share one run of the game
// in any order. A new input to the chain needs a field in State and a reset here, or one case
// would leak into the next.
void Apply(CInstance* c, const State& s) {
    using namespace script;
    // An open cell keeps its rule quiet, so with the grid at 0 a shared condition fires just the
    // entries under test. Loop 2, for example, would otherwise unlock the egg, item 65 and
    // artefact 36 together.
    Call(c, "ds_grid_clear", {GetGlobal(var::log_locked), 0});
    // Must follow the clear, which would wipe it.
    if (!s.collectorOpen) SetCell(c, kArtefacts, 42, 1);
    for (const Cell& cell : s.locked) SetCell(c, cell.x, cell.y, 1);
    // A number left in one of these lists would stop its rule from firing again, so all five are
    // emptied before the case's own entries go in.
    for (int32_t k = kItems; k <= kCharacters; ++k) Call(c, "ds_list_clear", {GetGlobal(ListOf(k))});
    Call(c, "ds_list_clear", {GetGlobal(var::end_unlocked)});
    Call(c, "ds_list_clear", {GetGlobal(var::unlock_now)});
    // Keys go in after the clear and in the order given; the "all four" case relies on that to
    // show that the order of the keys does not set the order of the messages.
    for (const char* key : s.pending) Add(c, GetGlobal(var::unlock_now), key);
    for (const Cell& e : s.listed) Add(c, GetGlobal(ListOf(e.x)), e.y);
    SetGlobal(var::run, s.run);
    SetGlobal(var::dont_unlock, s.dontUnlock);
    SetGlobal(var::loop_number, s.loop);
    SetGlobal(var::lan_number, s.lan);
    SetGlobal(var::unopened_chests, s.chests);
    SetGlobal(var::target_trails_completed, s.trails);
    SetGlobal(var::world_number, s.world);
    SetGlobal(var::first_area_crow, s.areaCrow);
    SetGlobal(var::first_loop_crow, s.loopCrow);
    SetGlobal(var::drm_free, s.drmFree);
    // Four rows of 80 entries cover the elements the cases write, the highest being entry 57 of
    // row 3, which lies just past the 57 weapons.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t i = 0; i < 80; ++i) {
            Set(c, var::col_count, 0, Element(row, i));
            Set(c, var::col_enm, 0, Element(row, i));
        }
    // Runs after the zeroing and in list order, so a later counter overrides an earlier one: {3,
    // 30, 1} followed by {3, 30, 0} leaves weapon 30 uncollected.
    for (const Counter& n : s.counts) Set(c, var::col_count, n.value, Element(n.row, n.entry));
    for (const Counter& n : s.enemies) Set(c, var::col_enm, n.value, Element(n.row, n.entry));
    for (int32_t i = 0; i < 4; ++i) Set(c, var::other_stat, 0, i);
    // Comes after the loop, which has just set element 3 to 0 with the others.
    Set(c, var::other_stat, s.stat3, 3);
    // The record belongs to one case; without this the achievements of the case before would end
    // this case's line as well.
    g_achievements.clear();
}

// Calls the script directly with the controller as both self and other. Its return value is
// dropped, as the tests judge it by the lists, cells and achievements it leaves.
void Chain(CInstance* c) {
    script::Value r;
    script::Script(c, c, r, game::row::UnlockItems);
}

// A string comes back as it is and a number goes through Num, so one helper prints both the
// message queue and the unlock lists.
std::string Entry(CInstance* c, double list, int32_t i) {
    script::Value v;
    controllerstep::CallValue(c, "ds_list_find_value", {list, double(i)}, v);
    if (v->Kind() == kKindString) return v->GetStringText();
    return Num(v.Real());
}

// The queued messages, " | " between them.
std::string Messages(CInstance* c) {
    // With nothing queued the result is the empty string, which is why a case that unlocks nothing
    // has a line starting with " / ".
    const double list = script::GetGlobal(var::end_unlocked);
    std::string text;
    for (int32_t i = 0; i < int32_t(Call(c, "ds_list_size", {list})); ++i) text += (i ? " | " : "") + Entry(c, list, i);
    return text;
}

// The unlock lists that hold anything, by category: "4: 7 5; 3: 27".
std::string Lists(CInstance* c) {
    std::string text;
    // Goes from characters down to items, so the expected strings read "4: ...; 3: ...; 0: ...".
    // Within a category the numbers keep the order they were added, which shows the order in which
    // the rules ran.
    for (int32_t k = kCharacters; k >= kItems; --k) {
        const double list = script::GetGlobal(ListOf(k));
        const int32_t n = int32_t(Call(c, "ds_list_size", {list}));
        // Leaves empty categories out, so a case need not spell out the lists it does not touch.
        if (n == 0) continue;
        text += (text.empty() ? "" : "; ") + std::to_string(k) + ":";
        for (int32_t i = 0; i < n; ++i) text += " " + Entry(c, list, i);
    }
    return text;
}

// Names are joined by spaces in call order, so a swapped order or a repeated request shows up as a
// different string.
std::string Achievements() {
    std::string text;
    for (const std::string& a : g_achievements) text += (text.empty() ? "" : " ") + a;
    return text;
}

// A language text by key, as the chain finds it.
std::string Text(CInstance* c, const char* key) {
    script::Value v;
    script::Builtin(c, c, v, builtin::ds_map_find_value, script::GetGlobal(var::lan_map), key);
    return v->Kind() == kKindString ? v->GetStringText() : "<none>";
}

// A run of the generated game through the real start-up whose body runs on
// the controller after its second Step; Steam is up unless `realSteam`.
struct ChainRun : controllerstep::StepRun {
    // Set by each test before Go. It runs inside the game, so it reports lines through the harness
    // and leaves the comparing to the code after Go.
    std::function<void(CInstance*)> body;
    // Read when the first room is about to start, not in the constructor, so a test may still set
    // it after creating the run.
    bool realSteam = false;
    // Both hooks capture this, so the object must stay where it was built; a copy's hooks would
    // still use the original's body and flag.
    ChainRun() {
        harness.beforeFirstRoom = [this] {
            if (!realSteam) controllerstep::Replace("steam_initialised", SteamUp);
            // Replaced even with realSteam, so that a request the chain should not have made would
            // still be recorded.
            controllerstep::Replace("steam_set_achievement", SetAchievement);
        };
        // The frame test makes the body run once, after the second Step, when the controller's own
        // start-up is over.
        afterStep = [this](int32_t frame, CInstance* c) {
            if (frame == 2 && body) body(c);
        };
    }
    // Three frames are enough to reach the second Step. The report comes back as a map from name
    // to text, so each reported name must be unique within a run.
    std::map<std::string, std::string> Go() { return controllerstep::Lines(Run(3)); }
};

// One case: the state, the chain, then what it left.
void Case(ChainRun& run, CInstance* c, const std::string& name, const State& s, std::vector<Cell> cells = {}) {
    // The parts come in a fixed order: messages, lists, the cells asked for, then achievements.
    // The egg at loop 2 gives "Character Egg##Unlocked | Weapon Toaster##Unlocked / 4: 7; 3: 27 /
    // (4,7) 0 / (3,27) 0".
    Apply(c, s);
    Chain(c);
    std::string line = Messages(c) + " / " + Lists(c);
    for (const Cell& cell : cells)
        line += " / (" + std::to_string(cell.x) + "," + std::to_string(cell.y) + ") " + Num(CellOf(c, cell.x, cell.y));
    // The last part is left out when nothing was asked for, so an expected line without it also
    // checks that no achievement was requested.
    if (!g_achievements.empty()) line += " / " + Achievements();
    run.harness.Report(name + " = " + line);
}

// --- The guard ---------------------------------------------------------------

// The deed rules run only in ordinary and challenge runs that may unlock; the
// counter rules and the achievements run in every run.
TEST(UnlockRules, TheDeedRulesRunOnlyInRunsThatMayUnlockTheCounterRulesAlways) {
    // deeds tells whether the guard should let the deed rules through for this pair of values.
    struct GuardCase {
        double run, dontUnlock;
        bool deeds;
    };
    // Runs 0 and 3 pass the guard while 1 and 2 do not. The 0.5 in the last case blocks just as 1
    // does, so the flag need not be exactly 1.
    const GuardCase cases[] = {{0, 0, true},  {1, 0, false}, {2, 0, false}, {3, 0, true},
                               {0, 1, false}, {3, 1, false}, {1, 1, false}, {3, 0.5, false}};
    ChainRun run;
    run.body = [&](CInstance* c) {
        for (const GuardCase& g : cases) {
            State s;
            s.run = g.run;
            s.dontUnlock = g.dontUnlock;
            // Loop 2 earns the egg, and with it weapon 27, although that gun's cell is not among
            // the locked ones.
            s.loop = 2;
            // Earns the collector's achievement by the open cell of artefact 42, so no weapon has
            // to be counted.
            s.collectorOpen = true;
            s.locked = {{kCharacters, 7}, {kWeapons, 47}, {kItems, 57}};
            s.pending = {"thistle"};
            // 200 is item 57's bound, a counter rule, so this unlock has to appear on both sides
            // of the guard.
            s.enemies = {{1, 1, 200}};
            Case(run, c, "run " + Num(g.run) + " dont " + Num(g.dontUnlock), s);
        }
    };
    const auto lines = run.Go();
    for (const GuardCase& g : cases) {
        const std::string name = "run " + Num(g.run) + " dont " + Num(g.dontUnlock);
        // Messages follow the order of the rules: egg, its gun, thistle, then the sponge from the
        // counter rules. With the guard shut only the sponge and the achievement are left.
        const std::string expected =
            g.deeds ? "Character Egg##Unlocked | Weapon Toaster##Unlocked | Weapon Thistle##Unlocked | "
                      "Item Sponge##Unlocked / 4: 7; 3: 27 47; 0: 57 / ach_collector"
                    : "Item Sponge##Unlocked / 0: 57 / ach_collector";
        // Asserted before lines.at, which would throw on a missing name; the game's output is
        // printed to show why the line never came.
        ASSERT_TRUE(lines.count(name)) << run.harness.output;
        EXPECT_EQ(lines.at(name), expected) << name;
    }
}

// --- Each rule on its own ----------------------------------------------------

// A rule whose test is its cell, one condition and its list.
struct RuleCase {
    // Used for names and failure messages alone; it does not choose which rule runs, as the whole
    // chain runs for each case.
    int32_t rule;
    Cell entry;                            // (category, number)
    // A key and not the text itself: the expected message is built from what the game's own
    // language map holds.
    const char* title;                     // the category's title key
    const char* name;                      // the entry's name key
    // Some bounds are tried a hair off, since the script's comparisons allow a small tolerance:
    // 2.999999 chests count as 3 but 2.9999 do not, and loop 1.000001 still counts as 1 while 1.5
    // is past it.
    std::function<void(State&)> passes;    // the condition at its bound
    // Where it can, it sets a near miss: one less than the bound, another rule's key, or a large
    // count in the wrong row, such as 500 in row 0 where row 1 is read.
    std::function<void(State&)> fails;     // just below it, or the key absent
};

// Replaces the whole pending list, so the case holds this one key. The pointer is kept and not the
// text, so pass a string literal.
std::function<void(State&)> Key(const char* key) {
    return [key](State& s) { s.pending = {key}; };
}
// Leaves the state as it is, with no key pending.
std::function<void(State&)> NoKey() {
    return [](State&) {};
}

// Rule 38 adds up the weapon counts of row 3 to a bound of 100: 60 + 40 passes and 60 + 39 fails.
// A negative count is left out of the sum, so 60 + 45 with a -10 beside them still passes, and
// entry 57 lies past the 57 weapons, so its 50 does not lift 60 + 39. Built once, so an index
// means the same case in both loops of the test.
const std::vector<RuleCase>& RuleCases() {
    static const std::vector<RuleCase> cases = {
        {8, {kCharacters, 9}, "character", "slacker", Key("slacker"), NoKey()},
        {9, {kItems, 65}, "item", "item_name_65", [](State& s) { s.loop = 2; }, [](State& s) { s.loop = 1; }},
        {10, {kArtefacts, 36}, "artefact", "artefact_name_36", [](State& s) { s.loop = 1.5; },
         [](State& s) { s.loop = 1.000001; }},
        {11, {kArtefacts, 39}, "artefact", "artefact_name_39", Key("hot_coin"), Key("chain")},
        {12, {kWeapons, 33}, "weapon", "weapon_name_33", Key("chain"), Key("hot_coin")},
        {13, {kWeapons, 34}, "weapon", "weapon_name_34", [](State& s) { s.chests = 3; },
         [](State& s) { s.chests = 2; }},
        {13, {kWeapons, 34}, "weapon", "weapon_name_34", [](State& s) { s.chests = 2.999999; },
         [](State& s) { s.chests = 2.9999; }},
        {14, {kWeapons, 39}, "weapon", "weapon_name_39", [](State& s) { s.trails = 2; },
         [](State& s) { s.trails = 1; }},
        {15, {kItems, 73}, "item", "item_name_73", Key("basket"), Key("scrap")},
        {16, {kItems, 75}, "item", "item_name_75", Key("frozen_mirror"), NoKey()},
        {17, {kArtefacts, 60}, "artefact", "artefact_name_60", Key("grease"), NoKey()},
        {18, {kArtefacts, 64}, "artefact", "artefact_name_64", Key("reaper"), NoKey()},
        {19, {kArtefacts, 69}, "artefact", "artefact_name_69", Key("barbed_wire"), NoKey()},
        {20, {kArtefacts, 70}, "artefact", "artefact_name_70", Key("greed"), NoKey()},
        {21, {kArtefacts, 73}, "artefact", "artefact_name_73", Key("scrap"), Key("basket")},
        {22, {kAbilities, 9}, "ability", "ability_name_9", Key("trigger"), NoKey()},
        {23, {kAbilities, 10}, "ability", "ability_name_10",
         [](State& s) {
             // World 4 is past the third area, and -1 says the crow was not met at all, so the
             // rule fires.
             s.world = 4;
             s.areaCrow = -1;
         },
         [](State& s) {
             // The same world, but the crow was already met in area 3, which is not late enough.
             s.world = 4;
             s.areaCrow = 3;
         }},
        {24, {kAbilities, 11}, "ability", "ability_name_11", Key("absorber"), NoKey()},
        {25, {kAbilities, 12}, "ability", "ability_name_12", Key("assist"), NoKey()},
        {26, {kAbilities, 13}, "ability", "ability_name_13", Key("switch_ab"), NoKey()},
        {27, {kArtefacts, 74}, "artefact", "artefact_name_74", Key("slag"), NoKey()},
        {28, {kWeapons, 47}, "weapon", "weapon_name_47", Key("thistle"), NoKey()},
        {29, {kWeapons, 49}, "weapon", "weapon_name_49", Key("crag"), Key("thistle")},
        {30, {kWeapons, 50}, "weapon", "weapon_name_50", Key("wane"), NoKey()},
        {31, {kWeapons, 52}, "weapon", "weapon_name_52", Key("vengeance_gun"), NoKey()},
        {32, {kWeapons, 53}, "weapon", "weapon_name_53", Key("iceberg"), NoKey()},
        {33, {kWeapons, 54}, "weapon", "weapon_name_54", Key("banana"), NoKey()},
        {34, {kWeapons, 55}, "weapon", "weapon_name_55", Key("ice_stick"), NoKey()},
        {35, {kItems, 57}, "item", "item_name_57", [](State& s) { s.enemies = {{1, 1, 200}}; },
         [](State& s) { s.enemies = {{1, 1, 199}, {0, 1, 500}}; }},
        {36, {kArtefacts, 58}, "artefact", "artefact_name_58", [](State& s) { s.counts = {{1, 51, 30}}; },
         [](State& s) { s.counts = {{1, 51, 29}, {0, 51, 90}}; }},
        {37, {kArtefacts, 66}, "artefact", "artefact_name_66", [](State& s) { s.enemies = {{1, 26, 50}}; },
         [](State& s) { s.enemies = {{1, 26, 49}}; }},
        {38, {kItems, 61}, "item", "item_name_61", [](State& s) { s.counts = {{3, 2, 60}, {3, 40, 40}}; },
         [](State& s) { s.counts = {{3, 2, 60}, {3, 40, 39}}; }},
        {38, {kItems, 61}, "item", "item_name_61", [](State& s) { s.counts = {{3, 2, 60}, {3, 40, 45}, {3, 7, -10}}; },
         [](State& s) { s.counts = {{3, 2, 60}, {3, 56, 39}, {3, 57, 50}}; }},
        {39, {kWeapons, 42}, "weapon", "weapon_name_42", [](State& s) { s.stat3 = 20; },
         [](State& s) { s.stat3 = 19.99; }},
        // A count that is no number (a save's "NaN") has reached no bound.
        {35, {kItems, 57}, "item", "item_name_57", [](State& s) { s.enemies = {{1, 1, 200}}; },
         [](State& s) { s.enemies = {{1, 1, kNoNumber}}; }},
        {36, {kArtefacts, 58}, "artefact", "artefact_name_58", [](State& s) { s.counts = {{1, 51, 30}}; },
         [](State& s) { s.counts = {{1, 51, kNoNumber}}; }},
        {37, {kArtefacts, 66}, "artefact", "artefact_name_66", [](State& s) { s.enemies = {{1, 26, 50}}; },
         [](State& s) { s.enemies = {{1, 26, kNoNumber}}; }},
        {39, {kWeapons, 42}, "weapon", "weapon_name_42", [](State& s) { s.stat3 = 20; },
         [](State& s) { s.stat3 = kNoNumber; }},
    };
    return cases;
}

// The index is part of the name because some rules have more than one case, rule 13 for instance;
// the rule number alone would make their lines collide.
std::string CaseName(const RuleCase& rc, size_t k, const char* what) {
    return "rule " + std::to_string(rc.rule) + " #" + std::to_string(k) + " " + what;
}

// At its bound a rule lists its number, opens its cell and queues its one
// message; below it, with its number already listed, or with its cell open,
// it changes nothing (a listed number keeps its cell locked).
TEST(UnlockRules, EachRuleFiresAtItsBoundAndNotBelowItNorWhenListedOrOpen) {
    ChainRun run;
    std::vector<std::string> expected(RuleCases().size());
    run.body = [&](CInstance* c) {
        for (size_t k = 0; k < RuleCases().size(); ++k) {
            const RuleCase& rc = RuleCases()[k];
            // The expected message is put together inside the game, where the language map lives,
            // and reported as a line of its own for the checks after the run.
            run.harness.Report(CaseName(rc, k, "text") + " = " + Text(c, rc.title) + " " + Text(c, rc.name) +
                               "##" + Text(c, "unlocked"));
            State s;
            // Locks this entry's cell alone, next to artefact 42's, so another rule that shares
            // the condition has nothing to open.
            s.locked = {rc.entry};
            rc.passes(s);
            Case(run, c, CaseName(rc, k, "at"), s, {rc.entry});
            State below;
            below.locked = {rc.entry};
            rc.fails(below);
            Case(run, c, CaseName(rc, k, "below"), below, {rc.entry});
            // Starts from the passing state, so the number already in the list is the one thing
            // that can hold the rule back.
            State listed = s;
            listed.listed = {rc.entry};
            Case(run, c, CaseName(rc, k, "listed"), listed, {rc.entry});
            State open = s;
            // Keeps the condition met and the list empty, so here it is the open cell that holds
            // the rule back.
            open.locked = {};
            Case(run, c, CaseName(rc, k, "open"), open, {rc.entry});
        }
    };
    const auto lines = run.Go();
    for (size_t k = 0; k < RuleCases().size(); ++k) {
        const RuleCase& rc = RuleCases()[k];
        const std::string cell = " / (" + std::to_string(rc.entry.x) + "," + std::to_string(rc.entry.y) + ") ";
        // The form Lists gives a single entry, for example "0: 65".
        const std::string listed = std::to_string(rc.entry.x) + ": " + std::to_string(rc.entry.y);
        ASSERT_TRUE(lines.count(CaseName(rc, k, "text"))) << run.harness.output;
        const std::string& text = lines.at(CaseName(rc, k, "text"));
        // Without this check a missing text could appear on both sides of a comparison and pass.
        EXPECT_EQ(text.find("<none>"), std::string::npos) << text;
        // For rule 9 this reads "Item Shovel##Unlocked / 0: 65 / (0,65) 0".
        EXPECT_EQ(lines.at(CaseName(rc, k, "at")), text + " / " + listed + cell + "0") << rc.rule;
        // Both messages and lists are empty, so the line starts with two separators in a row: " /
        // / (0,65) 1" for rule 9.
        EXPECT_EQ(lines.at(CaseName(rc, k, "below")), " / " + cell + "1") << rc.rule;
        // The number appears once, so the rule has not added it a second time.
        EXPECT_EQ(lines.at(CaseName(rc, k, "listed")), " / " + listed + cell + "1") << rc.rule;
        EXPECT_EQ(lines.at(CaseName(rc, k, "open")), " / " + cell + "0") << rc.rule;
    }
}

// Ability 10's crow: past the third area when met there late or not at all,
// or anywhere when first met beyond the first loop.
TEST(UnlockRules, AbilityTenAsksForTheCrowLateInTheRun) {
    // world is where the run stands now; area and loop are where the crow was first met.
    struct Crow {
        double world, area, loop;
        bool unlocks;
    };
    // The last three cases sit within the comparison tolerance: a world or area of 3.000005 still
    // counts as 3, and a loop of 1.000001 as 1. The case with world -1 shows that loop 2 is enough
    // by itself.
    const Crow cases[] = {{4, -1, 1, true},  {4, 3, 1, false}, {5, 4, 1, true},  {3, -1, 1, false},
                          {1, 2, 2, true},   {-1, -1, 2, true}, {3.000005, -1, 1, false}, {4, 3.000005, 1, false},
                          {4, 3, 1.000001, false}};
    ChainRun run;
    run.body = [&](CInstance* c) {
        for (const Crow& k : cases) {
            State s;
            s.locked = {{kAbilities, 10}};
            s.world = k.world;
            s.areaCrow = k.area;
            s.loopCrow = k.loop;
            Case(run, c, "crow " + Num(k.world) + " " + Num(k.area) + " " + Num(k.loop), s);
        }
    };
    const auto lines = run.Go();
    for (const Crow& k : cases) {
        // Built by the same expression as in the body, so the two names match exactly.
        const std::string name = "crow " + Num(k.world) + " " + Num(k.area) + " " + Num(k.loop);
        ASSERT_TRUE(lines.count(name)) << run.harness.output;
        EXPECT_EQ(lines.at(name), k.unlocks ? "Ability Fuser##Unlocked / 2: 10" : " / ") << name;
    }
}

// --- The guns inside the character rules -------------------------------------

// A gun that comes with a character follows the character's own step, read
// from one test of the character's cell and deed: whether or not the
// character was listed, and whatever the gun's own cell holds.
TEST(UnlockRules, TheGunsOfTheEggPenguinAndSeagullFollowTheirCharactersConditions) {
    // outcome is the whole line Case should report, cells included.
    struct Nesting {
        const char* name;
        State state;
        const char* outcome;
    };
    // Keeps the table short. Fields it does not take keep the defaults of State, so the guard is
    // open in each case.
    const auto with = [](std::vector<Cell> locked, std::vector<const char*> pending, double loop,
                         std::vector<Cell> listed = {}) {
        State s;
        s.locked = std::move(locked);
        s.pending = std::move(pending);
        s.loop = loop;
        s.listed = std::move(listed);
        return s;
    };
    // "egg listed" still gives the gun, because the egg's cell is locked and its loop is met; "egg
    // open" gives none, because the cell test fails first. "gun 27 already open" is still listed
    // and announced, so the gun's cell is not asked; its list is, as "gun 27 listed" shows. In
    // "all four" the keys are pending in reverse, yet the messages keep the order of the rules.
    const Nesting cases[] = {
        {"egg loop 1", with({{kCharacters, 7}, {kWeapons, 27}}, {}, 1), " /  / (4,7) 1 / (3,27) 1"},
        {"egg loop 2", with({{kCharacters, 7}, {kWeapons, 27}}, {}, 2),
         "Character Egg##Unlocked | Weapon Toaster##Unlocked / 4: 7; 3: 27 / (4,7) 0 / (3,27) 0"},
        {"egg listed", with({{kCharacters, 7}, {kWeapons, 27}}, {}, 2, {{kCharacters, 7}}),
         "Weapon Toaster##Unlocked / 4: 7; 3: 27 / (4,7) 1 / (3,27) 0"},
        {"egg open", with({{kWeapons, 27}}, {}, 2), " /  / (4,7) 0 / (3,27) 1"},
        {"gun 27 already open", with({{kCharacters, 7}}, {}, 2),
         "Character Egg##Unlocked | Weapon Toaster##Unlocked / 4: 7; 3: 27 / (4,7) 0 / (3,27) 0"},
        {"gun 27 listed", with({{kCharacters, 7}, {kWeapons, 27}}, {}, 2, {{kWeapons, 27}}),
         "Character Egg##Unlocked / 4: 7; 3: 27 / (4,7) 0 / (3,27) 1"},
        {"penguin", with({{kCharacters, 5}, {kWeapons, 29}}, {"penguin"}, 1),
         "Character Penguin##Unlocked | Weapon Snowball cannon##Unlocked / 4: 5; 3: 29 / (4,5) 0 / (3,29) 0"},
        {"penguin listed", with({{kCharacters, 5}, {kWeapons, 29}}, {"penguin"}, 1, {{kCharacters, 5}}),
         "Weapon Snowball cannon##Unlocked / 4: 5; 3: 29 / (4,5) 1 / (3,29) 0"},
        {"penguin open", with({{kWeapons, 29}}, {"penguin"}, 1), " /  / (4,5) 0 / (3,29) 1"},
        {"penguin not earned", with({{kCharacters, 5}, {kWeapons, 29}}, {"seagull"}, 1),
         " /  / (4,5) 1 / (3,29) 1 / (4,6) 0 / (3,28) 0"},
        {"seagull", with({{kCharacters, 6}, {kWeapons, 28}}, {"seagull"}, 1),
         "Character Seagull##Unlocked | Weapon Harpoon##Unlocked / 4: 6; 3: 28 / (4,6) 0 / (3,28) 0"},
        {"seagull not earned", with({{kCharacters, 6}, {kWeapons, 28}}, {"penguin"}, 1),
         " /  / (4,5) 0 / (3,29) 0 / (4,6) 1 / (3,28) 1"},
        {"enigma", with({{kCharacters, 8}}, {"enigma"}, 1), "Character Enigma##Unlocked / 4: 8 / (4,8) 0"},
        {"all four",
         with({{kCharacters, 7}, {kCharacters, 5}, {kCharacters, 6}, {kCharacters, 8}}, {"enigma", "seagull", "penguin"},
              2),
         "Character Egg##Unlocked | Weapon Toaster##Unlocked | Character Penguin##Unlocked | "
         "Weapon Snowball cannon##Unlocked | Character Seagull##Unlocked | Weapon Harpoon##Unlocked | "
         "Character Enigma##Unlocked / 4: 7 5 6 8; 3: 27 29 28"},
    };
    ChainRun run;
    run.body = [&](CInstance* c) {
        for (const Nesting& n : cases) {
            std::vector<Cell> cells;
            const std::string name = n.name;
            // rfind with position 0 tests for a prefix. The cells chosen here must match, in
            // order, those written in the case's outcome.
            if (name.rfind("egg", 0) == 0 || name.rfind("gun 27", 0) == 0) cells = {{4, 7}, {3, 27}};
            if (name.rfind("penguin", 0) == 0) cells = {{4, 5}, {3, 29}};
            if (name.rfind("seagull", 0) == 0) cells = {{4, 6}, {3, 28}};
            // Has to come after the prefix tests, since it replaces their choice: the "not earned"
            // cases look at both birds, to show that the other one's pending key does nothing
            // while its cell is open.
            if (name.find("not earned") != std::string::npos) cells = {{4, 5}, {3, 29}, {4, 6}, {3, 28}};
            if (name == "enigma") cells = {{4, 8}};
            Case(run, c, n.name, n.state, cells);
        }
        // Once the characters are open a second pass, with the same keys and
        // loop, reaches none of their guns.
        Call(c, "ds_list_clear", {script::GetGlobal(var::end_unlocked)});
        // With the lists empty, a listed number can no longer explain the silence; the characters'
        // open cells must. This needs "all four" to be the last case, as its keys, loop and opened
        // cells are what the second pass meets.
        for (int32_t k = kItems; k <= kCharacters; ++k) Call(c, "ds_list_clear", {script::GetGlobal(ListOf(k))});
        Chain(c);
        run.harness.Report("second pass = " + Messages(c) + " / " + Lists(c));
    };
    const auto lines = run.Go();
    for (const Nesting& n : cases) {
        ASSERT_TRUE(lines.count(n.name)) << run.harness.output;
        EXPECT_EQ(lines.at(n.name), n.outcome) << n.name;
    }
    // No messages and no lists: the guns hang on their characters' cells, so they are not given
    // again although their own lists were just emptied.
    EXPECT_EQ(lines.at("second pass"), " / ");
}

// --- Messages ------------------------------------------------------------------

// The forms each language picks, told apart by texts of the test's own (the
// game's English writes them alike).
void MarkForms(CInstance* c) {
    // The plain "unlocked" text is left alone, so an expected word without a suffix shows that the
    // plain form was picked.
    static const std::pair<const char*, const char*> kForms[] = {
        {"unlocked_m", "Unlocked m"},       {"unlocked_f", "Unlocked f"},   {"unlocked_m_s", "Unlocked m s"},
        {"unlocked_f_s", "Unlocked f s"},   {"character_end", "Character end"}, {"item_end", "Item end"},
        {"weapon_end", "Weapon end"},
    };
    // Overwrites the texts in the game's live language map. Apply does not touch that map, so one
    // call before the loop is enough for the cases that follow.
    for (const auto& [key, text] : kForms) {
        script::Value r;
        script::Builtin(c, c, r, builtin::ds_map_set, script::GetGlobal(var::lan_map), key, text);
    }
}

// Every language's word order and joiners, and each rule's unlocked word:
// the egg (a character), its gun, item 65 and ability 9.
TEST(UnlockRules, EachLanguageJoinsTitleNameAndWordInItsOwnOrder) {
    // The four messages are kept apart because a language may choose another form for each:
    // language 1 uses the masculine form for the egg, the plain one for the gun and the feminine
    // one for the ability.
    struct Language {
        double lan;
        const char* egg;
        const char* gun;
        const char* item;
        const char* ability;
    };
    // Language 3 puts the name first and adds an end word, except for abilities; 6 and 10 join
    // without any separator. 11, -1 and 1.5 match no language and give the same form as 0, while
    // 1.000001 is close enough to count as 1.
    const Language cases[] = {
        {0, "Character Egg##Unlocked", "Weapon Toaster##Unlocked", "Item Shovel##Unlocked", "Ability Trigger##Unlocked"},
        {1, "Character Egg##Unlocked m", "Weapon Toaster##Unlocked", "Item Shovel##Unlocked m",
         "Ability Trigger##Unlocked f"},
        {2, "Character Unlocked:##Egg", "Weapon Unlocked:##Toaster", "Item Unlocked:##Shovel",
         "Ability Unlocked:##Trigger"},
        {3, "Egg Character end##unlocked", "Toaster Weapon end##unlocked", "Shovel Item end##unlocked",
         "Trigger Ability##unlocked"},
        {4, "Character Egg##Unlocked m", "Weapon Toaster##Unlocked f", "Item Shovel##Unlocked m",
         "Ability Trigger##Unlocked f"},
        {5, "Character Egg##Unlocked f", "Weapon Toaster##Unlocked f", "Item Shovel##Unlocked m",
         "Ability Trigger##Unlocked f"},
        {6, "CharacterEggunlocked", "WeaponToasterunlocked", "ItemShovelunlocked", "AbilityTriggerunlocked"},
        {7, "Character Egg##Unlocked m s", "Weapon Toaster##Unlocked f s", "Item Shovel##Unlocked m s",
         "Ability Trigger##Unlocked f s"},
        {8, "Character Egg##Unlocked", "Weapon Toaster##Unlocked", "Item Shovel##Unlocked", "Ability Trigger##Unlocked"},
        {9, "Character Egg Unlocked", "Weapon Toaster Unlocked", "Item Shovel Unlocked", "Ability Trigger Unlocked"},
        {10, "CharacterEggUnlocked", "WeaponToasterUnlocked", "ItemShovelUnlocked", "AbilityTriggerUnlocked"},
        {11, "Character Egg##Unlocked", "Weapon Toaster##Unlocked", "Item Shovel##Unlocked",
         "Ability Trigger##Unlocked"},
        {-1, "Character Egg##Unlocked", "Weapon Toaster##Unlocked", "Item Shovel##Unlocked",
         "Ability Trigger##Unlocked"},
        {1.000001, "Character Egg##Unlocked m", "Weapon Toaster##Unlocked", "Item Shovel##Unlocked m",
         "Ability Trigger##Unlocked f"},
        {1.5, "Character Egg##Unlocked", "Weapon Toaster##Unlocked", "Item Shovel##Unlocked",
         "Ability Trigger##Unlocked"},
    };
    ChainRun run;
    run.body = [&](CInstance* c) {
        MarkForms(c);
        for (const Language& l : cases) {
            State s;
            s.lan = l.lan;
            // Meets the bound of both the egg and item 65. Artefact 36 shares it, but its cell is
            // open, so it adds no fifth message.
            s.loop = 2;
            // Weapon 27 need not be locked here: the egg brings it whatever its cell holds.
            s.locked = {{kCharacters, 7}, {kItems, 65}, {kAbilities, 9}};
            s.pending = {"trigger"};
            // Calls Apply and Chain without Case, as the lists and cells do not matter here and
            // the line should hold the messages alone.
            Apply(c, s);
            Chain(c);
            run.harness.Report("lan " + Num(l.lan) + " = " + Messages(c));
        }
    };
    const auto lines = run.Go();
    for (const Language& l : cases) {
        const std::string name = "lan " + Num(l.lan);
        ASSERT_TRUE(lines.count(name)) << run.harness.output;
        // The order is that of the rules: the egg, its gun, item 65, then ability 9.
        EXPECT_EQ(lines.at(name), std::string(l.egg) + " | " + l.gun + " | " + l.item + " | " + l.ability) << name;
    }
}

// A text the language lacks stops the game with the join's runtime error,
// naming the rule that met it.
TEST(UnlockRules, AMissingTextStopsTheGameWithTheJoinsError) {
    ChainRun run;
    run.body = [&](CInstance* c) {
        State s;
        s.loop = 2;
        // The egg is the one rule that can fire, so the error has to come from joining its
        // message.
        s.locked = {{kCharacters, 7}};
        Apply(c, s);
        // The egg's name goes from the language's texts.
        script::Value r, key("egg");
        // The builtin is looked up by name at run time, and the call below needs the index this
        // fills in.
        int index = -1;
        ASSERT_TRUE(Function_FindIndex("ds_map_delete", &index));
        ScriptValue args[2];
        args[0].InitUnset();
        args[0].SetReal(script::GetGlobal(var::lan_map));
        args[1].InitUnset();
        // The argument gets its own copy of the key, which is why it is freed after the call; the
        // real in the other argument holds nothing to release.
        args[1].CopyFrom(key.Get());
        // The builtin takes an array of pointers to its arguments, not the arguments themselves.
        ScriptValue* pointers[2] = {&args[0], &args[1]};
        CallBuiltinByIndex(c, c, *r, 2, index, pointers);
        args[1].Free();
        // Proves that the text is gone before the chain runs, so the error cannot come from a
        // delete that did nothing.
        run.harness.Report("egg = " + Text(c, "egg"));
        Chain(c);
        // Must never be reached; if the chain returned, this line would join the report and break
        // the exact comparison below.
        run.harness.Report("after = still running");
    };
    // Run in a child process because the runtime error ends the game; the 1 expected here is how
    // that end shows in the result.
    EXPECT_EQ(run.harness.RunInChild(gametest::GeneratedDataFile(), 3), 1) << run.harness.output;
    // Compares the whole report, so it checks both that the text was deleted and that nothing was
    // reported after the chain.
    EXPECT_EQ(run.harness.report, "egg = <none>\n");
    EXPECT_NE(run.harness.output.find("unable to add a number to string"), std::string::npos) << run.harness.output;
    EXPECT_NE(run.harness.output.find("tsl_Script_UnlockItems (line 1)"), std::string::npos) << run.harness.output;
}

// --- The collection rule and the achievements ----------------------------------

// Artefact 42 once every weapon is collected and open; the starting and
// unlock-given guns need only be open. The collector's achievement follows
// the weapons (or artefact 42 already open), every call; the hunter's every
// enemy killed; both only while Steam is up and the game is not DRM-free.
TEST(UnlockRules, ArtefactFortyTwoAndTheAchievementsFollowTheCollectionLog) {
    // set fills a default State, in which artefact 42 is locked and nothing is collected or
    // killed.
    struct Collection {
        const char* name;
        std::function<void(State&)> set;
        const char* outcome;
    };
    // Checked further down against the game's own counts, so a change in the number of entries
    // fails there with a clear message.
    constexpr int32_t kWeaponEntries = 57;  // collectibles_count[3] as the controller's creation sets it
    constexpr int32_t kEnemyEntries = 34;   // collectibles_count[5]
    // Gives a count of 1 to 49 of the 57 weapons. The other eight (0, 12, 23 and 25 to 29) stay at
    // 0, so the case passes only if the rule takes an open cell as enough for them.
    const auto everyWeapon = [](State& s) {
        for (int32_t i = 0; i < kWeaponEntries; ++i) {
            const bool openSuffices = i == 0 || i == 12 || i == 23 || (i >= 25 && i <= 29);
            if (!openSuffices) s.counts.push_back({3, i, 1});
        }
    };
    // One kill each is far below the bounds of the counter rules, such as 200 for item 57, so just
    // the hunter's achievement can follow.
    const auto everyEnemy = [](State& s) {
        for (int32_t i = 0; i < kEnemyEntries; ++i) s.enemies.push_back({1, i, 1});
    };
    const Collection cases[] = {
        {"every weapon", everyWeapon, "Artefact Shadow##Unlocked / 1: 42 / (1,42) 0 / ach_collector"},
        {"listed guns collected too",
         [&](State& s) {
             everyWeapon(s);
             // A count on a gun that needs none does no harm.
             s.counts.push_back({3, 12, 3});
         },
         "Artefact Shadow##Unlocked / 1: 42 / (1,42) 0 / ach_collector"},
        {"one weapon never collected",
         [&](State& s) {
             everyWeapon(s);
             // Overrides the 1 everyWeapon gave this entry, because Apply writes the counters in
             // order.
             s.counts.push_back({3, 30, 0});
         },
         " /  / (1,42) 1"},
        {"one weapon locked",
         [&](State& s) {
             everyWeapon(s);
             // Weapon 40 is collected, so this shows that a count does not make up for a locked
             // cell.
             s.locked.push_back({3, 40});
         },
         " /  / (1,42) 1"},
        {"a starting gun locked",
         [&](State& s) {
             everyWeapon(s);
             // Weapon 12 needs no count, but its cell still has to be open.
             s.locked.push_back({3, 12});
         },
         " /  / (1,42) 1"},
        {"negative pickups",
         [&](State& s) {
             everyWeapon(s);
             // Even for a gun that needs no count, a negative one holds the rule back: 0 passes
             // and -1 does not.
             s.counts.push_back({3, 12, -1});
         },
         " /  / (1,42) 1"},
        {"listed, cell locked",
         [&](State& s) {
             everyWeapon(s);
             // The listed number stops the unlock, so there is no message and the cell stays 1,
             // yet the achievement is still asked for because the weapons are complete.
             s.listed = {{kArtefacts, 42}};
         },
         " / 1: 42 / (1,42) 1 / ach_collector"},
        {"already open", [](State& s) { s.collectorOpen = true; }, " /  / (1,42) 0 / ach_collector"},
        {"every enemy killed", everyEnemy, " /  / (1,42) 1 / ach_hunter"},
        {"one enemy unkilled",
         [&](State& s) {
             everyEnemy(s);
             // Entry 33 is the last of the 34, so this also checks that the rule looks at the
             // whole range.
             s.enemies.push_back({1, 33, 0});
         },
         " /  / (1,42) 1"},
        {"both",
         [&](State& s) {
             everyEnemy(s);
             // No weapon is counted here, so the collector's achievement rests on the open cell of
             // artefact 42 alone.
             s.collectorOpen = true;
         },
         " /  / (1,42) 0 / ach_collector ach_hunter"},
        {"both, drm-free",
         [&](State& s) {
             everyEnemy(s);
             s.collectorOpen = true;
             // The same state as the case before but for this flag, so the missing achievements
             // are its doing.
             s.drmFree = 1;
         },
         " /  / (1,42) 0"},
        {"both, outside the guard",
         [&](State& s) {
             everyEnemy(s);
             everyWeapon(s);
             // Shuts the guard of the deed rules twice over; the collection rule and both
             // achievements must still come through.
             s.run = 2;
             s.dontUnlock = 1;
         },
         "Artefact Shadow##Unlocked / 1: 42 / (1,42) 0 / ach_collector ach_hunter"},
    };
    ChainRun run;
    run.body = [&](CInstance* c) {
        // Reads the two counts from the controller itself before any case runs.
        run.harness.Report("counts = " + Num(script::Get(c, var::collectibles_count, 3)) + " " +
                           Num(script::Get(c, var::collectibles_count, 5)));
        for (const Collection& k : cases) {
            State s;
            k.set(s);
            Case(run, c, k.name, s, {{1, 42}});
        }
        // The collector's call repeats on every pass while artefact 42 is
        // open; with Steam down neither achievement is asked for.
        State s;
        s.collectorOpen = true;
        everyEnemy(s);
        // Applied once for all three passes, so the record of achievements grows from one pass to
        // the next.
        Apply(c, s);
        Chain(c);
        Chain(c);
        // Seen by the next chain through SteamUp, with the rest of the state unchanged.
        g_steam = 0;
        Chain(c);
        run.harness.Report("three passes = " + Achievements());
    };
    const auto lines = run.Go();
    ASSERT_TRUE(lines.count("counts")) << run.harness.output;
    // everyWeapon and everyEnemy fill exactly this many entries; with other counts their cases
    // would no longer mean "every".
    EXPECT_EQ(lines.at("counts"), "57 34");
    for (const Collection& k : cases) {
        ASSERT_TRUE(lines.count(k.name)) << run.harness.output;
        EXPECT_EQ(lines.at(k.name), k.outcome) << k.name;
    }
    // The first two passes give a pair of names each and the third adds none.
    EXPECT_EQ(lines.at("three passes"), "ach_collector ach_hunter ach_collector ach_hunter");
}

// Without Steam (the game as it runs here) the guard blocks both
// achievements, and nothing else changes.
TEST(UnlockRules, WithoutSteamNoAchievementIsAskedFor) {
    ChainRun run;
    // Leaves the game's own steam_initialised in place; the recorder for achievements is still
    // installed and would show a request.
    run.realSteam = true;
    run.body = [&](CInstance* c) {
        State s;
        s.collectorOpen = true;
        // Meets the hunter's condition, so with Steam up both achievements would be asked for.
        for (int32_t i = 0; i < 34; ++i) s.enemies.push_back({1, i, 2});
        s.locked = {{kItems, 57}};
        // Overrides the 2 written for entry 1 and passes item 57's bound of 200, which shows that
        // the chain ran and that its other rules do not depend on Steam.
        s.enemies.push_back({1, 1, 250});
        Case(run, c, "no steam", s, {{1, 42}});
    };
    const auto lines = run.Go();
    ASSERT_TRUE(lines.count("no steam")) << run.harness.output;
    // The line ends at the cell, with no achievements after it.
    EXPECT_EQ(lines.at("no steam"), "Item Sponge##Unlocked / 0: 57 / (1,42) 0");
}

// --- Where the controller runs the chain -----------------------------------------

// The first start (no save) runs the chain once in the controller's
// creation and it unlocks nothing: every lockable entry stays locked and no
// message waits.
TEST(UnlockRules, TheFirstStartRunsTheChainOnceAndUnlocksNothing) {
    ChainRun run;
    run.realSteam = true;
    int32_t calls = 0;
    // Registered before Go, because the call it must see happens during start-up, before the body
    // runs.
    run.harness.WatchScript(game::row::UnlockItems, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        // Captured by reference, so the body later reads the number of calls made up to that
        // point.
        ++calls;
        run.harness.Report("chain by " + Num(self ? self->objectIndex : -1));
    });
    run.body = [&](CInstance* c) {
        // The body does not call the chain itself; what it reports is the state the start-up left.
        run.harness.Report("calls = " + Num(calls));
        run.harness.Report("messages = " + Messages(c));
        run.harness.Report("lists = " + Lists(c));
        std::string locks;
        const Cell lockable[] = {{0, 57}, {0, 61}, {0, 65}, {0, 73}, {0, 75}, {1, 36}, {1, 39}, {1, 42}, {1, 58},
                                 {1, 60}, {1, 64}, {1, 66}, {1, 69}, {1, 70}, {1, 73}, {1, 74}, {2, 9},  {2, 10},
                                 {2, 11}, {2, 12}, {2, 13}, {3, 27}, {3, 28}, {3, 29}, {3, 33}, {3, 34}, {3, 39},
                                 {3, 42}, {3, 47}, {3, 49}, {3, 50}, {3, 52}, {3, 53}, {3, 54}, {3, 55}, {4, 5},
                                 {4, 6},  {4, 7},  {4, 8},  {4, 9}};
        // Builds one digit per cell, so an entry that opened shows as a 0 at its place in the
        // table.
        for (const Cell& cell : lockable) locks += Num(CellOf(c, cell.x, cell.y));
        run.harness.Report("locks = " + locks);
    };
    const auto lines = run.Go();
    ASSERT_TRUE(lines.count("calls")) << run.harness.output;
    EXPECT_EQ(lines.at("calls"), "1");
    // Searched for in the raw report. The newline ends the number, so a longer index that begins
    // with the same digits would not match.
    EXPECT_NE(run.harness.report.find("chain by 861\n"), std::string::npos) << run.harness.report;
    EXPECT_EQ(lines.at("messages"), "");
    // One digit for each of the 40 cells in the table, which must grow together with it.
    EXPECT_EQ(lines.at("locks"), std::string(40, '1'));
}

// What play has earned before the controller's creation runs the chain
// (a deed's key and counters as a loaded save holds them) is unlocked there
// and its messages wait; at the end of a run the controller's alarm runs the
// chain again, queues the new unlocks and calls for the ceremony.
TEST(UnlockRules, TheControllerUnlocksAtStartAndAtTheEndOfARun) {
    ChainRun run;
    run.realSteam = true;
    // The watcher also fires for the chain that the alarm runs later. Without this flag it would
    // put the statistic back to 19 just before that pass and weapon 42 would stay locked.
    bool seeded = false;
    run.harness.WatchScript(game::row::UnlockItems, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (seeded || !self) return;
        seeded = true;
        // Opens the guard, since the thistle is a deed rule.
        script::SetGlobal(var::run, 0);
        script::SetGlobal(var::dont_unlock, 0);
        Add(self, script::GetGlobal(var::unlock_now), "thistle");
        // Exactly artefact 66's bound, so it unlocks at the start.
        script::Set(self, var::col_enm, 50, script::Element(1, 26));
        // One below weapon 42's bound of 20, which keeps that gun locked until the end of the run.
        script::Set(self, var::other_stat, 19, 3);
    });
    run.body = [&](CInstance* c) {
        // The three digits are weapon 47 and artefact 66, both opened by now, and weapon 42, still
        // locked.
        run.harness.Report("start = " + Messages(c) + " / " + Lists(c) + " / " + Num(CellOf(c, 3, 47)) + " " +
                           Num(CellOf(c, 1, 66)) + " " + Num(CellOf(c, 3, 42)));
        // The run ends: the penguin's deed and one more statistic.
        using namespace script;
        // Empties the message queue but not the unlock lists, so the end line shows new messages
        // only, while its lists still hold 47 and 66 from the start.
        Call(c, "ds_list_clear", {GetGlobal(var::end_unlocked)});
        Add(c, GetGlobal(var::unlock_now), "penguin");
        // Raises the statistic from 19 to 20, the bound of weapon 42.
        Set(c, var::other_stat, 20, 3);
        SetGlobal(var::run, 0);
        SetGlobal(var::dont_unlock, 0);
        SetGlobal(var::t_on, 0);
        // Starts at 0 so that the 1 reported below can only come from the alarm.
        SetGlobal(var::show_unlocks, 0);
        Set(c, var::state, kGameState);
        // Sets element 6 to 0 first, so the 6 reported afterwards is a value the alarm wrote.
        Set(c, var::delta_alarm, 0, 6);
        Value r;
        // Runs the alarm's script at once instead of waiting for its timer; the chain is called
        // from inside it.
        Script(c, c, r, game::row::MainControllerAlarm4);
        run.harness.Report("end = " + Messages(c) + " / " + Lists(c) + " / alarm " + Num(Get(c, var::delta_alarm, 6)) +
                           " shows " + Num(GetGlobal(var::show_unlocks)));
    };
    const auto lines = run.Go();
    ASSERT_TRUE(lines.count("start")) << run.harness.output;
    EXPECT_EQ(lines.at("start"), "Weapon Thistle##Unlocked | Artefact Slime##Unlocked / 3: 47; 1: 66 / 0 0 1");
    ASSERT_TRUE(lines.count("end")) << run.harness.output;
    // Weapons read 47 29 42: the thistle from the start, then the penguin's gun, then the gun
    // earned by the statistic, since deed rules come before counter rules.
    EXPECT_EQ(lines.at("end"),
              "Character Penguin##Unlocked | Weapon Snowball cannon##Unlocked | Weapon Swarm gun##Unlocked / "
              "4: 5; 3: 47 29 42; 1: 66 / alarm 6 shows 1");
}

}  // namespace unlockrulestest
