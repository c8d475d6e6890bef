// The run's pools and the weighted pick, on the generated game: the pools as a
// new run leaves them for each number of players, challenge and hero; the
// collection log's starting locks; the per-id tables; each test of the pick
// refusing a candidate; the pick's seeded draws checked draw by draw against
// the rules; the weight's odds; the -1 of a pool no id of which could pass,
// without a draw; and the pools and tables through the real start-up and the
// loading of a new run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "tests/game/items/ItemSupport.h"
#include "tests/game/run/NewRunSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace pools_test {

namespace var = game::var;
namespace row = game::row;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr int32_t kInert = game::object::o_swamp_roots_shadow;  // an object with no events: the picker and its twin
// Baseline writes this count to rows 0 to 299 of items_limit, so no item counts as used up until a
// case lowers its own row with Limit.
constexpr double kNoLimit = 99999;
// The kinds double as indexes: into the table arrays of Pick, the pools of the seeded draw test,
// and the columns of both kLocks and the log_locked grid. Their order must stay in step with all
// of these.
constexpr double kItems = 0, kArtefacts = 1, kAbilities = 2;

using Ids = std::vector<int32_t>;

// What the pools leave out, by reason.
const Ids kCoopItems = {9, 29, 36, 63, 64, 69, 73, 76};
// This list serves twice: as what a one-player run loses from its pool, and as the ids for which
// the CoopArtefacts table answers 1.
const Ids kCoopArtefacts = {1008, 1017, 1019, 1025, 1028, 1032, 1043, 1045, 1056, 1062, 1065};
// The enigma's six items are all in this list, and its two artefacts are in the next one. That is
// why the case of an enigma in challenge 0 expects nothing beyond the challenge's own lists.
const Ids kChallenge0Items = {0, 12, 23, 55, 61, 68, 70, 71};
const Ids kChallenge0Artefacts = {1026, 1073, 1074};
const Ids kChallenge1Items = {13, 22, 45, 58, 72};
const Ids kChallenge2Items = {72};
const Ids kChallenge2Artefacts = {1021, 1029, 1033, 1035, 1038, 1048, 1057, 1059, 1060, 1063, 1066, 1070};
// Kept apart from kChallenge2Artefacts because the one-player case leaves it out: 1062 is already
// among the co-op artefacts there. Expected unites its lists, so an id named twice would still
// count once.
const Ids kPoop = {1062};
const Ids kChallenge4Artefacts = {1038};
const Ids kEnigmaItems = {0, 12, 23, 55, 61, 71};
const Ids kEnigmaArtefacts = {1026, 1073};

// The collection log's starting locks, by column (items, artefacts,
// abilities, guns, heroes), by row.
const Ids kLocks[5] = {
    {57, 61, 65, 73, 75},
    {36, 39, 42, 58, 60, 64, 66, 69, 70, 73, 74},
    {9, 10, 11, 12, 13},
    {27, 28, 29, 33, 34, 39, 42, 47, 49, 50, 52, 53, 54, 55},
    {5, 6, 7, 8, 9},
};

// The item weights: each list holds the items of that weight.
const Ids kWeights[5] = {
    {1,  9,  10, 19, 21, 22, 23, 24, 27, 28, 29, 31, 32, 33, 36, 39, 40, 41,
     43, 44, 47, 49, 50, 52, 57, 60, 63, 64, 66, 67, 68, 69, 71, 73, 74, 76},
    {0, 2, 4, 6, 11, 13, 14, 15, 17, 18, 20, 26, 37, 38, 45, 48, 56, 58, 59, 61, 62, 72, 75},
    {3, 7, 12, 16, 25, 30, 34, 35, 46, 53, 55, 65, 70},
    {42, 54},
    {5, 8, 51},
};

// The id is cut toward zero before the search, so 5.9 would match 5. The table test therefore
// sends its fractional probes through near first, which rounds them or turns them into an id of no
// list.
bool Has(const Ids& ids, double id) { return std::find(ids.begin(), ids.end(), int32_t(id)) != ids.end(); }

// The weight is the index of the list that holds the item, so 5 gives 4 and 42 gives 3. The lists
// must not overlap: an id in two of them would get the lower weight. An id in none gives -1, which
// is no weight at all.
double WeightOf(double item) {
    for (int32_t w = 0; w < 5; ++w)
        if (Has(kWeights[w], item)) return w;
    return -1;
}

// The one area of an id, -1 for any; its first loop.
double AreaOf(double id) {
    // Items and artefacts share one map because their id ranges do not meet. The value is a
    // world_number: 66 answers 3, so it passes only at the lake, while 1046 answers 0, which is
    // the swamp and not the same as the -1 for any area.
    const std::map<int32_t, double> areas = {{54, 2}, {60, 2}, {66, 3}, {67, 2}, {1031, 2}, {1046, 0}};
    const auto it = areas.find(int32_t(id));
    return it == areas.end() ? -1 : it->second;
}
double FirstLoopOf(double id) { return id == 1052 ? 2 : 1; }

// ---------------------------------------------------------------------------
// In the game's process

using gametest::Find;

// The built-in answers with an instance id, which Find turns into the pointer the tests work with.
// Callers check the result for null before using it.
CInstance* Make(CInstance* c, int32_t object) {
    return Find(script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, object));
}

// Copies the list out, so what a caller compares later is the state at this moment, even if the
// game's list changes afterwards.
std::vector<double> Values(CInstance* c, double list) {
    std::vector<double> values;
    const double size = script::BuiltinReal(c, c, builtin::ds_list_size, list);
    for (double i = 0; i < size; ++i) values.push_back(script::BuiltinReal(c, c, builtin::ds_list_find_value, list, i));
    return values;
}

// The list is emptied before the ids go in, so one list can serve a whole series of cases without
// ids left over from the case before. Order and duplicates are kept as given.
void Fill(CInstance* c, double list, const Ids& ids) {
    script::Value r;
    script::Builtin(c, c, r, builtin::ds_list_clear, list);
    for (int32_t id : ids) script::Builtin(c, c, r, builtin::ds_list_add, list, id);
}

// No numbers give an empty text, which is why an empty set reads as "[]" in the reports.
std::string Join(const std::vector<double>& numbers) {
    std::string text;
    for (double n : numbers) text += (text.empty() ? "" : " ") + Num(n);
    return text;
}

// A pool of ids first..last as "<size> <order> missing [<ids not in it>]".
std::string PoolLine(CInstance* c, const VariableRefEntry& pool, int32_t first, int32_t last) {
    const std::vector<double> ids = Values(c, script::GetGlobal(pool));
    // Sorting alone would let equal neighbours through, so the second search rules out an id that
    // was added twice. An empty pool counts as ascending.
    const bool ascending = std::is_sorted(ids.begin(), ids.end()) &&
                           std::adjacent_find(ids.begin(), ids.end()) == ids.end();
    std::vector<double> missing;
    // Only ids inside the range are looked for, so a stray id from outside would not be listed
    // here. It still shows, because the size no longer fits: 77 items with 8 missing must report
    // 69, and a stray one would make it 70.
    for (int32_t id = first; id <= last; ++id)
        if (std::find(ids.begin(), ids.end(), double(id)) == ids.end()) missing.push_back(id);
    return Num(double(ids.size())) + (ascending ? " ascending" : " out of order") + " missing [" + Join(missing) + "]";
}

std::string PoolsLine(CInstance* c) {
    // The ranges span 77 items, 75 artefacts and 14 abilities, both ends included.
    return "items " + PoolLine(c, var::items_available, 0, 76) + ", artefacts " +
           PoolLine(c, var::artefacts_available, 1000, 1074) + ", abilities " +
           PoolLine(c, var::abilities_available, 800, 813);
}

// The rows of each column that hold 1, and how many cells hold anything but 0 or 1.
std::string LocksLine(CInstance* c, double grid) {
    std::string text;
    int32_t others = 0;
    // The bounds match a grid of 7 columns and 300 rows, the size the reset test creates for
    // itself. Columns 5 and 6 hold no starting locks but are walked too, so a write gone astray
    // there would be reported.
    for (int32_t x = 0; x < 7; ++x) {
        std::vector<double> rows;
        for (int32_t y = 0; y < 300; ++y) {
            const double v = script::BuiltinReal(c, c, builtin::ds_grid_get, grid, x, y);
            if (v == 1) rows.push_back(y);
            // The count runs over the whole grid, not per column, and so catches cells that
            // neither list of rows would show.
            if (v != 0 && v != 1) ++others;
        }
        text += "[" + Join(rows) + "] ";
    }
    return text + "others " + std::to_string(others);
}

// The pick on a pool, with the kind's own tables as its callers pass them
// (a kind that is none passes the items' tables).
double Pick(CInstance* who, double pool, double kind) {
    using script::GetGlobal;
    // Addresses are kept here, not values, so each global is read at the time of the call and only
    // for the kind that is asked for.
    const VariableRefEntry* areas[3] = {&var::area_items, &var::area_artefacts, &var::area_abilities};
    const VariableRefEntry* loops[3] = {&var::loop_items, &var::loop_artefacts, &var::loop_abilities};
    // Items alone have a table of weights. The other kinds pass -1, and the seeded draw test
    // expects their weight draw to be of 0, which lets each candidate through at once.
    const double weights = kind == kItems ? GetGlobal(var::prob_items) : -1;
    // A kind outside 0 to 2 borrows the items' tables so that the array index stays in range. The
    // script still receives the kind unchanged, so its own handling of an unknown kind is what
    // gets tested.
    const int32_t tables = kind >= 0 && kind <= 2 ? int32_t(kind) : 0;
    return script::ScriptReal(who, who, row::PickByProbability, pool, weights, GetGlobal(*areas[tables]),
                              GetGlobal(*loops[tables]), kind);
}

// The generator belongs to the instance that is seeded. Two instances given the same stream draw
// alike without disturbing each other, which the twin in the seeded draw test relies on.
void Seed(CInstance* who, double stream) { script::ScriptReal(who, who, row::InitiateGenerator, stream); }

// The irand calls of one instance: their arguments, in order.
struct Draws {
    // While this is null no call is recorded. PickRun sets it once the picker exists, so draws by
    // other instances stay out of the list.
    CInstance* who = nullptr;
    std::vector<double> args;
};
// The watch holds a reference to draws, so draws has to exist for as long as the harness may still
// run scripts.
void WatchDraws(gameharness::GameHarness& harness, Draws& draws) {
    harness.WatchScript(row::irand, [&draws](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        // A call without an argument is recorded as -99. That fits neither a pool's last position
        // nor a weight, so CheckDraws reports it as a fault instead of passing over it.
        if (self && self == draws.who) draws.args.push_back(argc > 0 && args[0] ? ScriptValue_ToReal(*args[0]) : -99);
    });
}

// What the pick's tests read, set for a case: two players (the first one
// found, and its partner), both alive and partnered, holding "switch"; no
// locks; nothing used up; the swamp of the first loop; a seeded run.
struct World {
    CInstance* c = nullptr;
    CInstance* first = nullptr;
    CInstance* second = nullptr;
    double gone = -4;  // the id of an instance that no longer exists
};

// Runs before each case to undo what the case before it changed, so a setting that a new case
// alters has to be put back here as well. It writes into entries of story_ui_text, but does not
// rebuild the array if a case has replaced it with something else.
void Baseline(World& w) {
    using namespace script;
    // This is the seeded kind of run, in which locks do not refuse a candidate. A case that tests
    // locks has to choose another kind itself.
    SetGlobal(var::run, 1);
    SetGlobal(var::players, 2);
    SetGlobal(var::world_number, 0);
    SetGlobal(var::loop_number, 1);
    Value r;
    // Both corners of the region are included, so this clears the 7 columns and 300 rows
    // completely.
    Builtin(w.c, w.c, r, builtin::ds_grid_set_region, GetGlobal(var::log_locked), 0, 0, 6, 299, 0);
    Builtin(w.c, w.c, r, builtin::ds_grid_set_region, GetGlobal(var::items_limit), 0, 0, 0, 299, kNoLimit);
    for (CInstance* p : {w.first, w.second}) {
        Set(p, var::player_lives, 1);
        // Ability 13 is id 813, which no case puts in its pool. The players therefore hold
        // something, yet nothing is refused for being held until a case changes it.
        Set(p, var::ability, 13);
    }
    // Each player names the other by instance id. The co-op test of the pick follows this link, so
    // breaking it on the first player is enough for a refusal.
    Set(w.first, var::player_coop, w.second->id);
    Set(w.second, var::player_coop, w.first->id);
    // Entries 0 and 1 are how the pick finds who holds which ability. A case can therefore hide a
    // player's ability by changing the entry while the player stays as it was.
    Set(w.c, var::story_ui_text, w.first->id, 0);
    Set(w.c, var::story_ui_text, w.second->id, 1);
}

// The column is the kind and the row is the id less the kind's offset: ability 802 is column 2,
// row 2, and artefact 1002 is column 1, row 2.
void Lock(World& w, double column, double row) {
    script::Value r;
    script::Builtin(w.c, w.c, r, builtin::ds_grid_set, script::GetGlobal(var::log_locked), column, row, 1);
}

// The count is how many of the item are left. At 1 the item can still be picked; at 0 or below it
// is refused.
void Limit(World& w, double item, double count) {
    script::Value r;
    script::Builtin(w.c, w.c, r, builtin::ds_grid_set, script::GetGlobal(var::items_limit), 0, item, count);
}

// A level of two players with the start-up's pools, grids and tables, a
// picker and the world of the pick's tests; `body` runs once in it.
struct PickRun {
    runstatetest::LevelRun run;
    Draws draws;
    std::function<void(World&, CInstance* picker)> body;

    // The callback keeps a pointer to this object, so it must stay where it was built and not be
    // copied or moved. The body has to be assigned before Run is called.
    PickRun() {
        run.level.players = 2;
        WatchDraws(run.harness, draws);
        run.setUp = [this](int32_t, CInstance* c) {
            World w;
            w.c = c;
            script::Value first;
            // The first player found need not be the one in slot 0. The loop below therefore looks
            // for the partner by comparing pointers and does not assume a slot.
            script::Builtin(c, c, first, builtin::instance_find, game::object::o_Player, 0);
            w.first = Find(first.Real());
            for (int32_t slot = 0; slot < 2; ++slot)
                if (run.PlayerIn(slot) && run.PlayerIn(slot) != w.first) w.second = run.PlayerIn(slot);
            CInstance* picker = Make(c, kInert);
            // Created only to be destroyed: its id was once real and now names nobody, which is a
            // different case from the constant -4 or from a partner of -1.
            CInstance* gone = Make(c, kInert);
            // The text goes into the report, so the comparison in the test fails with a reason and
            // body never meets a null pointer.
            if (!w.first || !w.second || !picker || !gone) return run.harness.Report("no players or picker");
            // The id has to be copied before the destruction below, since the instance should not
            // be read afterwards.
            w.gone = gone->id;
            script::Value r;
            script::Builtin(gone, gone, r, builtin::instance_destroy);
            draws.who = picker;
            // Comes after the players and the gone id are known, because it writes through both
            // player pointers.
            Baseline(w);
            body(w, picker);
        };
    }
    std::string Run() { return run.Run(5); }
};

// The line break at the end of the last line does not give an extra empty line, so a report of one
// line gives exactly one entry.
std::vector<std::string> LinesOf(const std::string& report) {
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// ---------------------------------------------------------------------------
// The pools

// The pools' line with these ids left out.
std::string Expected(std::vector<const Ids*> items, std::vector<const Ids*> artefacts) {
    const auto line = [](int32_t first, int32_t last, const std::vector<const Ids*>& removed) {
        // The set unites the lists, counting a shared id once, and hands the ids out in rising
        // order, the order in which PoolLine finds them missing. For challenge 2 with two players
        // and an enigma, the artefacts lose 12, 1 and 2 ids, so 75 becomes 60.
        std::set<int32_t> gone;
        for (const Ids* ids : removed) gone.insert(ids->begin(), ids->end());
        std::vector<double> missing(gone.begin(), gone.end());
        return Num(double(last - first + 1 - int32_t(gone.size()))) + " ascending missing [" + Join(missing) + "]";
    };
    // The abilities take no exclusions: no player count, challenge or hero in these tests removes
    // one, so their line is the same throughout.
    return "items " + line(0, 76, items) + ", artefacts " + line(1000, 1074, artefacts) + ", abilities " +
           line(800, 813, {});
}

// All cases run one after another in a single level, each refilling the pools first. A removal
// that leaked into the next case would therefore show up as a wrong line for that case.
TEST(ItemPools, ANewRunsPoolsLeaveOutWhatItsPlayersChallengeAndHeroesExclude) {
    struct Case {
        const char* name;
        double players, run, challenge;
        // One hero for each of the four slots, where 8 is the enigma and -1 an empty slot. The
        // slots are independent of players, so a run of one can still have an enigma in slot 1.
        double skins[4];
        std::vector<const Ids*> items, artefacts;
    };
    const Case cases[] = {
        {"one player", 1, 0, 0, {0, -1, -1, -1}, {&kCoopItems}, {&kCoopArtefacts}},
        {"two players", 2, 0, 0, {0, 1, -1, -1}, {}, {}},
        {"three players", 3, 0, 0, {0, 1, 2, -1}, {}, {}},
        {"four players", 4, 0, 0, {0, 1, 2, 3}, {}, {}},
        {"challenge 0, one player", 1, 3, 0, {0, -1, -1, -1}, {&kCoopItems, &kChallenge0Items},
         {&kCoopArtefacts, &kChallenge0Artefacts}},
        {"challenge 0, two players", 2, 3, 0, {0, 1, -1, -1}, {&kChallenge0Items}, {&kChallenge0Artefacts}},
        {"challenge 1", 2, 3, 1, {0, 1, -1, -1}, {&kChallenge1Items}, {}},
        // One player's poop is gone already with the co-op artefacts.
        {"challenge 2, one player", 1, 3, 2, {0, -1, -1, -1}, {&kCoopItems, &kChallenge2Items},
         {&kCoopArtefacts, &kChallenge2Artefacts}},
        {"challenge 2, two players", 2, 3, 2, {0, 1, -1, -1}, {&kChallenge2Items}, {&kChallenge2Artefacts, &kPoop}},
        {"challenge 2, four players", 4, 3, 2, {0, 1, 2, 3}, {&kChallenge2Items}, {&kChallenge2Artefacts, &kPoop}},
        {"challenge 3", 2, 3, 3, {0, 1, -1, -1}, {}, {}},
        {"challenge 4", 2, 3, 4, {0, 1, -1, -1}, {}, {&kChallenge4Artefacts}},
        {"challenge 7", 2, 3, 7, {0, 1, -1, -1}, {}, {}},
        // A challenge counts only in a challenge run.
        {"challenge 0 in a normal run", 2, 0, 0, {0, 1, -1, -1}, {}, {}},
        {"challenge 2 in a seeded run", 2, 1, 2, {0, 1, -1, -1}, {}, {}},
        {"challenge 4 in a daily run", 2, 2, 4, {0, 1, -1, -1}, {}, {}},
        {"an enigma", 2, 0, 0, {8, 1, -1, -1}, {&kEnigmaItems}, {&kEnigmaArtefacts}},
        // Every slot counts, whoever plays; a second enigma takes nothing more.
        {"two enigmas in a run of one", 1, 0, 0, {0, 8, -1, 8}, {&kCoopItems, &kEnigmaItems},
         {&kCoopArtefacts, &kEnigmaArtefacts}},
        {"an enigma in challenge 0", 2, 3, 0, {8, 8, -1, -1}, {&kChallenge0Items}, {&kChallenge0Artefacts}},
        {"an enigma in challenge 2", 2, 3, 2, {1, 8, -1, -1}, {&kChallenge2Items, &kEnigmaItems},
         {&kChallenge2Artefacts, &kPoop, &kEnigmaArtefacts}},
    };
    runstatetest::LevelRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        using namespace script;
        for (const Case& k : cases) {
            SetGlobal(var::players, k.players);
            SetGlobal(var::run, k.run);
            SetGlobal(var::challenge, k.challenge);
            // All four slots are written each time, empty ones included, so no hero of an earlier
            // case stays behind and counts in this one.
            for (int32_t i = 0; i < 4; ++i) SetGlobal(var::set_player_skin, k.skins[i], i);
            // As a new run fills its pools.
            Value r;
            // The fill has to come first, because the two scripts after it only take ids out of
            // the pools as they find them.
            Script(c, c, r, row::ItemsAvailable);
            // Leaving out the co-op ids is a step of its own, which the caller decides on by the
            // number of players. With two or more it is skipped and the pools keep those ids.
            if (Lt(k.players, 2)) Script(c, c, r, row::ItemsCoopUnavailable);
            Script(c, c, r, row::ItemsUnavailable);
            run.harness.Report(std::string(k.name) + ": " + PoolsLine(c));
        }
        // A refill puts back all that the last run took out.
        Value r;
        // The settings of the last case, challenge 2 with an enigma, are still in force here. Full
        // pools therefore show that this script alone applies no exclusion.
        Script(c, c, r, row::ItemsAvailable);
        run.harness.Report("refilled: " + PoolsLine(c));
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ": " + Expected(k.items, k.artefacts) + "\n";
    expected += "refilled: " + Expected({}, {}) + "\n";
    // The report is compared as one text, so a missing, extra or reordered line fails as surely as
    // a wrong pool.
    EXPECT_EQ(run.Run(5), expected);
    // As the game states them: one player 69, 64 and 14; more 77, 75 and 14.
    EXPECT_NE(expected.find("one player: items 69 ascending missing [9 "), std::string::npos);
    // This searches the expected text, not the report, and so guards the lists at the top of the
    // tests: 75 artefacts less the 11 co-op ones are 64.
    EXPECT_NE(expected.find(", artefacts 64 ascending"), std::string::npos);
    EXPECT_NE(expected.find("two players: items 77 ascending missing [], artefacts 75 ascending missing [], "
                            "abilities 14 ascending missing []"),
              std::string::npos);
}

// The locks are checked twice: in the grid the start-up made, and in a marked grid of the test's
// own, which shows which cells the reset writes and which it leaves alone.
TEST(ItemPools, TheCollectionLogStartsWithItsFortyLocksAndNoOtherCellTouched) {
    runstatetest::LevelRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        using namespace script;
        // The start-up's grid, as its creation left it.
        run.harness.Report("start-up: " + LocksLine(c, GetGlobal(var::log_locked)));
        std::string counts;
        // The game keeps its own count of locks for each kind. These five numbers must agree with
        // the sizes of the columns in kLocks: 5, 11, 5, 14 and 5.
        for (int32_t k = 0; k < 5; ++k) counts += " " + Num(Get(c, var::collectibles_locked, k));
        run.harness.Report("counted locked:" + counts);
        // A grid of the test's, cleared but for marks the reset must leave.
        const double grid = BuiltinReal(c, c, builtin::ds_grid_create, 7, 300);
        Value r;
        Builtin(c, c, r, builtin::ds_grid_set_region, grid, 0, 0, 6, 299, 0);
        // The marks sit on cells that no starting lock covers: the first corner, the row just
        // before the first locked ability, and the last corner. The value 7 is neither 0 nor 1, so
        // LocksLine counts them as its three others.
        Builtin(c, c, r, builtin::ds_grid_set, grid, 0, 0, 7);
        Builtin(c, c, r, builtin::ds_grid_set, grid, 2, 8, 7);
        Builtin(c, c, r, builtin::ds_grid_set, grid, 6, 299, 7);
        // A lock set outside the starting ones must survive. It is the "[10]" in the expected
        // line, and would be gone if the reset cleared the grid before writing.
        Builtin(c, c, r, builtin::ds_grid_set, grid, 5, 10, 1);
        const double kept = GetGlobal(var::log_locked);
        // The reset takes no grid as an argument but works on the one the global names, so the
        // test's grid is put in its place for one call.
        SetGlobal(var::log_locked, grid);
        Script(c, c, r, row::ResetLogLockedGrid);
        // The game's own grid goes back at once, so nothing that runs later in the level sees the
        // test's marks.
        SetGlobal(var::log_locked, kept);
        run.harness.Report("reset: " + LocksLine(c, grid) + " marks " +
                           Num(BuiltinReal(c, c, builtin::ds_grid_get, grid, 0, 0)) + " " +
                           Num(BuiltinReal(c, c, builtin::ds_grid_get, grid, 2, 8)) + " " +
                           Num(BuiltinReal(c, c, builtin::ds_grid_get, grid, 6, 299)));
    };
    std::string locks;
    size_t total = 0;
    for (const Ids& column : kLocks) {
        locks += "[" + Join(std::vector<double>(column.begin(), column.end())) + "] ";
        total += column.size();
    }
    // Counts the test's own lists, so an id dropped from kLocks by mistake is noticed here apart
    // from the comparison with the game.
    EXPECT_EQ(total, 40u);
    EXPECT_EQ(run.Run(5), "start-up: " + locks + "[] [] others 0\n"
                          "counted locked: 5 11 5 14 5\n"
                          "reset: " + locks + "[10] [] others 3 marks 7 7 7\n");
}

// ---------------------------------------------------------------------------
// The per-id tables

// The ids each table is asked for: its own family, the others' and ids of none.
std::vector<double> Probes() {
    // The fractions probe how ids are compared: 5.000001 and 53.999995 lie within 1e-5 of 5 and 54
    // and must answer as those do, while 0.5 must match nothing. Others, such as 77, 799, 814, 999
    // and 1075, stand just outside a family's range.
    std::vector<double> ids = {-1, 0.5, 5.000001, 53.999995, 77, 100, 600, 656, 799, 814, 999, 1075, 2000};
    for (int32_t id = 0; id <= 76; ++id) ids.push_back(id);
    for (int32_t id = 800; id <= 813; ++id) ids.push_back(id);
    for (int32_t id = 1000; id <= 1074; ++id) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Each table is asked for the ids of all three families, so an answer given to another family's id
// shows up as an extra entry in its line.
TEST(ItemPools, EachTableAnswersItsOwnIdsAndItsDefaultForAnyOther) {
    struct Table {
        const char* name;
        int32_t row;
        double fallback;
        std::function<double(double)> value;  // the entry of an id; fallback for none
    };
    // Mirrors the tolerance with which the game compares numbers: an id counts as whole when it is
    // no more than 1e-5 away from a whole number.
    const auto whole = [](double id) { return std::round(id) == id || std::fabs(id - std::round(id)) <= 1e-5; };
    // -1000 lies below the ids of all the tables, so a probe that is not whole ends at the
    // default. For example, 53.999995 becomes 54 with weight 3 and area 2, while 0.5 becomes -1000
    // and gets weight 0.
    const auto near = [whole](double id) { return whole(id) ? std::round(id) : -1000.0; };
    const Table tables[] = {
        {"ProbabilitiesItems", row::ProbabilitiesItems, 0,
         [near](double id) { return near(id) >= 0 && near(id) <= 76 ? WeightOf(near(id)) : 0; }},
        {"AreaSpecificItems", row::AreaSpecificItems, -1,
         [near](double id) { return near(id) <= 76 ? AreaOf(near(id)) : -1; }},
        {"AreaSpecificArtefacts", row::AreaSpecificArtefacts, -1,
         [near](double id) { return near(id) >= 1000 ? AreaOf(near(id)) : -1; }},
        {"AreaSpecificAbilities", row::AreaSpecificAbilities, -1, [](double) { return -1.0; }},
        {"LoopSpecificItems", row::LoopSpecificItems, 1, [](double) { return 1.0; }},
        {"LoopSpecificArtefacts", row::LoopSpecificArtefacts, 1, [near](double id) { return FirstLoopOf(near(id)); }},
        {"LoopSpecificAbilities", row::LoopSpecificAbilities, 1, [](double) { return 1.0; }},
        {"CoopArtefacts", row::CoopArtefacts, 0, [near](double id) { return Has(kCoopArtefacts, near(id)) ? 1.0 : 0; }},
        {"CoopAbilities", row::CoopAbilities, 0, [near](double id) { return near(id) == 812 ? 1.0 : 0; }},
    };
    const std::vector<double> probes = Probes();
    runstatetest::LevelRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        using namespace script;
        for (const Table& t : tables) {
            std::string line = std::string(t.name) + ":";
            for (double id : probes) {
                const double v = ScriptReal(c, c, t.row, id);
                // Only answers that differ from the default are printed, which keeps the lines
                // short without losing a check: an id that wrongly has an entry, or wrongly lacks
                // one, changes the line either way.
                if (v != t.fallback) line += " " + Num(id) + "=" + Num(v);
            }
            // A text is not matched with the number it spells. The number 5 has weight 4 in
            // ProbabilitiesItems, so the default of 0 for "5" shows that no conversion took place.
            Value text("5"), r;
            Script(c, c, r, t.row, text);
            line += " | text " + Num(r.Real());
            // A call with no argument at all must also end at the default.
            Script(c, c, r, t.row);
            line += " none " + Num(r.Real());
            run.harness.Report(line);
        }
    };
    std::string expected;
    for (const Table& t : tables) {
        expected += std::string(t.name) + ":";
        for (double id : probes)
            if (t.value(id) != t.fallback) expected += " " + Num(id) + "=" + Num(t.value(id));
        expected += " | text " + Num(t.fallback) + " none " + Num(t.fallback) + "\n";
    }
    EXPECT_EQ(run.Run(5), expected);
    // The weights as the game counts them: 36 items of weight 0, 23 of 1, 13 of 2, 2 of 3 and 3 of 4.
    const size_t sizes[5] = {36, 23, 13, 2, 3};
    // The sizes add up to 77, one for each item, so an item listed twice or left out of kWeights
    // changes a count.
    for (int32_t w = 0; w < 5; ++w) EXPECT_EQ(kWeights[w].size(), sizes[w]) << w;
}

// ---------------------------------------------------------------------------
// The pick's tests

TEST(PickByProbability, EachTestRefusesItsCandidateAndOnlyThen) {
    struct Case {
        const char* name;
        double kind;
        int32_t candidate, partner;  // the partner passes every test
        // A plain function pointer, so the arrangements cannot capture anything: whatever they
        // need must come through World or the globals.
        void (*arrange)(World&);
        bool refused;
    };
    // Several refusals stand beside a case that changes one setting and is allowed, such as the
    // gas mask in world 0 and in world 2. This shows that the named test is the one refusing, and
    // not another that happens to apply.
    const Case cases[] = {
        {"locked item, normal run", kItems, 10, 1, [](World& w) { script::SetGlobal(var::run, 0); Lock(w, 0, 10); },
         true},
        {"locked item, challenge run", kItems, 10, 1,
         [](World& w) { script::SetGlobal(var::run, 3); Lock(w, 0, 10); }, true},
        {"locked item, daily run", kItems, 10, 1, [](World& w) { script::SetGlobal(var::run, 2); Lock(w, 0, 10); },
         false},
        {"locked item, seeded run", kItems, 10, 1, [](World& w) { Lock(w, 0, 10); }, false},
        {"unlocked item, normal run", kItems, 10, 1, [](World&) { script::SetGlobal(var::run, 0); }, false},
        {"locked artefact, normal run", kArtefacts, 1002, 1000,
         [](World& w) { script::SetGlobal(var::run, 0); Lock(w, 1, 2); }, true},
        {"locked ability, challenge run", kAbilities, 802, 805,
         [](World& w) { script::SetGlobal(var::run, 3); Lock(w, 2, 2); }, true},
        {"a lock of another column", kItems, 10, 1,
         [](World& w) { script::SetGlobal(var::run, 0); Lock(w, 1, 10); }, false},
        {"gas mask in the swamp", kItems, 60, 1, [](World&) {}, true},
        {"gas mask in the red forest", kItems, 60, 1, [](World&) { script::SetGlobal(var::world_number, 2); }, false},
        {"rubber gloves in the red forest", kItems, 66, 1, [](World&) { script::SetGlobal(var::world_number, 2); },
         true},
        {"rubber gloves at the lake", kItems, 66, 1, [](World&) { script::SetGlobal(var::world_number, 3); }, false},
        {"deadly plant in the graveyard", kArtefacts, 1046, 1000,
         [](World&) { script::SetGlobal(var::world_number, 1); }, true},
        {"deadly plant in the swamp", kArtefacts, 1046, 1000, [](World&) {}, false},
        {"leech in the first loop", kArtefacts, 1052, 1000, [](World&) {}, true},
        {"leech in the second loop", kArtefacts, 1052, 1000, [](World&) { script::SetGlobal(var::loop_number, 2); },
         false},
        {"used up item", kItems, 10, 1, [](World& w) { Limit(w, 10, 0); }, true},
        {"item with one left", kItems, 10, 1, [](World& w) { Limit(w, 10, 1); }, false},
        {"co-op artefact, partnered", kArtefacts, 1008, 1000, [](World&) {}, false},
        {"co-op artefact, first player dead", kArtefacts, 1008, 1000,
         [](World& w) { script::Set(w.first, var::player_lives, 0); }, true},
        {"co-op artefact, no partner", kArtefacts, 1008, 1000,
         [](World& w) { script::Set(w.first, var::player_coop, -1); }, true},
        {"co-op artefact, partner dead", kArtefacts, 1008, 1000,
         [](World& w) { script::Set(w.second, var::player_lives, 0); }, true},
        {"co-op artefact, partner gone", kArtefacts, 1008, 1000,
         [](World& w) { script::Set(w.first, var::player_coop, w.gone); }, true},
        {"co-op artefact, partner noone", kArtefacts, 1008, 1000,
         [](World& w) { script::Set(w.first, var::player_coop, -4); }, true},
        {"co-op artefact, one player", kArtefacts, 1008, 1000,
         [](World& w) {
             // The co-op test refuses for lack of a partner only when there is more than one
             // player. Alone, the artefact passes the pick, and keeping it out of such a run is
             // left to the pool.
             script::SetGlobal(var::players, 1);
             script::Set(w.first, var::player_coop, -1);
         },
         false},
        {"assist, one player", kAbilities, 812, 805, [](World&) { script::SetGlobal(var::players, 1); }, true},
        {"assist, two players", kAbilities, 812, 805, [](World&) {}, false},
        {"held by the first entry", kAbilities, 803, 805,
         [](World& w) { script::Set(w.first, var::ability, 3); }, true},
        {"held by the second entry", kAbilities, 803, 805,
         [](World& w) { script::Set(w.second, var::ability, 3); }, true},
        {"held by the second entry, one player", kAbilities, 803, 805,
         [](World& w) {
             // With one player only entry 0 is looked at, so an ability held through entry 1 does
             // not stop the candidate.
             script::SetGlobal(var::players, 1);
             script::Set(w.second, var::ability, 3);
         },
         false},
        {"held by the first entry, one player", kAbilities, 803, 805,
         [](World& w) {
             script::SetGlobal(var::players, 1);
             script::Set(w.first, var::ability, 3);
         },
         true},
        // A missing entry or player holds nothing.
        {"first entry gone", kAbilities, 803, 805,
         [](World& w) {
             // The player still holds ability 3, but entry 0 now names a destroyed instance. The
             // candidate is allowed because holders are found through the entries and not by
             // searching for players.
             script::Set(w.first, var::ability, 3);
             script::Set(w.c, var::story_ui_text, w.gone, 0);
         },
         false},
        {"entries no array", kAbilities, 803, 805,
         [](World& w) {
             script::Set(w.first, var::ability, 3);
             // Replaces the whole array with a number, which Baseline cannot undo. The loop that
             // runs the cases writes the saved array back for this reason.
             script::Set(w.c, var::story_ui_text, 0);
         },
         false},
    };
    // The candidates and partners here all have weight 0, so each pick is an even choice between
    // the two. An allowed candidate would stay unpicked through 40 seeds only about once in two to
    // the fortieth.
    constexpr int32_t kSeeds = 40;
    PickRun run;
    run.body = [&](World& w, CInstance* picker) {
        using namespace script;
        const double pool = BuiltinReal(w.c, w.c, builtin::ds_list_create);
        Value entries;
        // Keeps the variable as a whole, array and all, so that it can be put back even after a
        // case has overwritten it with a plain number.
        Read(w.c, var::story_ui_text.slot, *entries);
        for (const Case& k : cases) {
            // Has to come before Baseline, which writes into entries 0 and 1 and needs the array
            // to be there.
            Write(w.c, var::story_ui_text.slot, *entries);
            Baseline(w);
            // The arrangement goes on top of the baseline. In the other order Baseline would wipe
            // it out and each candidate would be tested in the plain world.
            k.arrange(w);
            Fill(w.c, pool, {k.candidate, k.partner});
            int32_t candidate = 0;
            std::string odd;
            for (int32_t seed = 1; seed <= kSeeds; ++seed) {
                Seed(picker, seed);
                const double id = Pick(picker, pool, k.kind);
                if (id == k.candidate) ++candidate;
                // Any other answer, -1 included, is added to the case's line and makes it differ
                // from the expected text. The partner passes every test, so a pick must always
                // find something.
                if (id != k.candidate && id != k.partner) odd += " " + Num(id);
            }
            run.run.harness.Report(std::string(k.name) + (candidate == 0 ? ": refused" : ": allowed") + odd);
        }
        Write(w.c, var::story_ui_text.slot, *entries);
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + (k.refused ? ": refused" : ": allowed") + "\n";
    EXPECT_EQ(run.Run(), expected);
}

// ---------------------------------------------------------------------------
// The draws

// Whether an id passes every test but the weight draw in a normal run of
// the first loop with the starting locks, both players alive and partnered:
// the area's, and none of `out` (the items used up, the abilities held).
bool Passes(double kind, double id, double world, const Ids& out = {}) {
    // Turns the id back into its row of the lock grid: artefact 1036 becomes row 36 of column 1,
    // which is one of the starting locks.
    const double offset = kind == kArtefacts ? 1000 : kind == kAbilities ? 800 : 0;
    if (Has(kLocks[int32_t(kind)], id - offset)) return false;
    if (AreaOf(id) != -1 && AreaOf(id) != world) return false;
    // Holds for the first loop only, where it refuses 1052 and nothing else.
    if (FirstLoopOf(id) > 1) return false;
    return !Has(out, id);
}

// The golden world: the red forest, items 1 and 2 used up, the players
// holding "feather" (0) and ability 4.
const Ids kGoldenOut = {1, 2, 800, 804};

void GoldenWorld(World& w) {
    using namespace script;
    // A normal run, so that the locks count; Baseline had chosen a seeded run, which ignores them.
    SetGlobal(var::run, 0);
    SetGlobal(var::world_number, 2);
    Value r;
    // Relies on Baseline having cleared the grid just before, since the reset adds the starting
    // locks and leaves other cells as they are.
    Script(w.c, w.c, r, row::ResetLogLockedGrid);
    Limit(w, 1, 0);
    Limit(w, 2, 0);
    // The two abilities held, 0 and 4, are the ids 800 and 804 in kGoldenOut, as the two limits
    // above are its items 1 and 2. A change on either side has to be made on both, or CheckDraws
    // expects other draws than the game makes.
    Set(w.first, var::ability, 0);
    Set(w.second, var::ability, 4);
    // Only the fill is run, without any removal, so the pools are complete. Their position draws
    // are therefore of 76, 74 and 13, one less than their sizes.
    Script(w.c, w.c, r, row::ItemsAvailable);
}

// Walks the draws of one pick: each round a position draw over the pool,
// then, for a candidate that passes the tests, its weight draw; the pick
// ends at the first weight draw of 0 with that candidate. "ok" or the fault.
std::string CheckDraws(double kind, const std::vector<double>& pool, const std::vector<double>& args,
                       const std::vector<double>& results, double picked) {
    size_t i = 0;
    // For the abilities at seed 1, positions 10, 13 and 9 are locked and 0 is held, so each costs
    // one draw. Position 8 passes, its weight draw of 0 gives 0, and 808 is picked after six
    // draws.
    while (i < args.size()) {
        // The argument of a draw is the highest result it can give, so a pool of 77 is drawn with
        // 76 and each position can come up.
        if (args[i] != double(pool.size()) - 1) return "draw " + std::to_string(i) + " of " + Num(args[i]);
        if (results[i] < 0 || results[i] >= double(pool.size())) return "position " + Num(results[i]);
        const double id = pool[size_t(results[i])];
        ++i;
        // A refused candidate must cost no weight draw. The next recorded draw is then read as a
        // position again, so an extra draw by the game would be caught by its argument.
        if (!Passes(kind, id, 2, kGoldenOut)) continue;
        const double weight = kind == kItems ? WeightOf(id) : 0;
        if (i >= args.size()) return "no weight draw for " + Num(id);
        if (args[i] != weight) return "weight draw of " + Num(args[i]) + " for " + Num(id);
        // The result is consumed whatever it is. Anything but 0 rejects the candidate and starts a
        // new round over the whole pool, in which the same id may come up again.
        if (results[i++] != 0) continue;
        if (i != args.size()) return "draws after the pick";
        return picked == id ? "ok" : "picked " + Num(picked) + " for " + Num(id);
    }
    // Also the answer for a pick that made no draw at all, so an empty record cannot pass as "ok".
    return "no pick in " + std::to_string(args.size()) + " draws";
}

// The pick is not compared with a second copy of itself. Its recorded draws are replayed on a twin
// generator, and CheckDraws then walks them by the rules to see whether they lead to the id that
// came out.
TEST(PickByProbability, ItsSeededDrawsFollowTheTestsDrawByDraw) {
    constexpr int32_t kSeeds = 30;
    const VariableRefEntry* pools[3] = {&var::items_available, &var::artefacts_available, &var::abilities_available};
    PickRun run;
    run.body = [&](World& w, CInstance* picker) {
        using namespace script;
        GoldenWorld(w);
        CInstance* twin = Make(w.c, kInert);
        if (!twin) return run.run.harness.Report("no twin");
        for (double kind : {kItems, kArtefacts, kAbilities}) {
            const std::vector<double> pool = Values(w.c, GetGlobal(*pools[int32_t(kind)]));
            int32_t ok = 0;
            for (int32_t seed = 1; seed <= kSeeds; ++seed) {
                Seed(picker, seed);
                // Cleared after the seeding, so the record holds the draws of this one pick and
                // nothing from the seed before.
                run.draws.args.clear();
                const double picked = Pick(picker, GetGlobal(*pools[int32_t(kind)]), kind);
                // The twin, seeded alike, gives each draw's result.
                Seed(twin, seed);
                std::vector<double> results;
                // The arguments are replayed in their recorded order, since each draw moves the
                // generator on. The twin is not the watched instance, so these calls add nothing
                // to the list that the loop is walking.
                for (double n : run.draws.args) results.push_back(ScriptReal(twin, twin, row::irand, n));
                const std::string check = CheckDraws(kind, pool, run.draws.args, results, picked);
                if (check == "ok")
                    ++ok;
                else
                    run.run.harness.Report("kind " + Num(kind) + " seed " + std::to_string(seed) + ": " + check);
                // The first seed alone is written out in full as a fixed example. The others are
                // judged by CheckDraws and only counted.
                if (seed > 1) continue;
                std::string golden;
                for (size_t i = 0; i < results.size(); ++i)
                    golden += Num(run.draws.args[i]) + ":" + Num(results[i]) + " ";
                run.run.harness.Report("kind " + Num(kind) + " seed 1: " + golden + "-> " + Num(picked));
            }
            run.run.harness.Report("kind " + Num(kind) + ": " + std::to_string(ok) + " ok");
        }
    };
    // Seed 1 draw by draw (argument:result): the rubber gloves of the lake,
    // then the nut; the artefact at position 11; four abilities locked or
    // held before "808".
    EXPECT_EQ(run.Run(), "kind 0 seed 1: 76:66 76:76 0:0 -> 76\n"
                         "kind 0: 30 ok\n"
                         "kind 1 seed 1: 74:11 0:0 -> 1011\n"
                         "kind 1: 30 ok\n"
                         "kind 2 seed 1: 13:10 13:13 13:9 13:0 13:8 0:0 -> 808\n"
                         "kind 2: 30 ok\n");
}

TEST(PickByProbability, AWeightOfFourComesFiveTimesLessOftenThanAWeightOfNothing) {
    // In one round "red_juice" is picked with 1/2, while "compass" needs its position and then a 0
    // out of 0 to 4, which makes 1/2 times 1/5, or 1/10. Rounds repeat until a pick, so its share
    // is 1/10 out of 6/10, one in six.
    constexpr int32_t kSeeds = 600;
    PickRun run;
    run.body = [&](World& w, CInstance* picker) {
        const double pool = script::BuiltinReal(w.c, w.c, builtin::ds_list_create);
        // "red_juice" of weight 0 and "compass" of weight 4.
        Fill(w.c, pool, {1, 5});
        int32_t first = 0, second = 0;
        for (int32_t seed = 1; seed <= kSeeds; ++seed) {
            Seed(picker, seed);
            const double id = Pick(picker, pool, kItems);
            first += id == 1;
            second += id == 5;
        }
        run.run.harness.Report(std::to_string(first) + " " + std::to_string(second));
    };
    const std::vector<std::string> lines = LinesOf(run.Run());
    ASSERT_EQ(lines.size(), 1u);
    int32_t first = 0, second = 0;
    std::istringstream(lines[0]) >> first >> second;
    // The two must account for all the picks, so a -1 or any other id in between fails here before
    // the odds are judged.
    EXPECT_EQ(first + second, kSeeds);
    // 1 in 6 of 600 is 100; within three of its standard deviations (9.1).
    EXPECT_GE(second, 73) << lines[0];
    // The seeds are fixed, so the count is the same on each run; the margin allows for the spread
    // of this one sample, not for changes between runs.
    EXPECT_LE(second, 127) << lines[0];
}

// Apart from the answer, the number of draws and the state of the generator are checked. A pick
// that first drew and then gave up would shift all later draws of a seeded run.
TEST(PickByProbability, APoolNoIdOfWhichCouldPassGivesMinusOneWithoutADraw) {
    struct Case {
        const char* name;
        double kind;
        Ids pool;
        void (*arrange)(World&);
        const char* expected;
    };
    // The last case needs four draws at seed 7: two positions that fall on 1052 and are refused,
    // one on 1003, and its weight draw of 0. It shows that refused ids stay in the pool and are
    // drawn like the others.
    const Case cases[] = {
        {"empty", kItems, {}, [](World&) {}, "-1 after 0 draws, generator kept"},
        {"empty abilities", kAbilities, {}, [](World&) {}, "-1 after 0 draws, generator kept"},
        {"all locked", kItems, {57, 61, 65},
         [](World& w) {
             script::SetGlobal(var::run, 0);
             for (double row : {57, 61, 65}) Lock(w, 0, row);
         },
         "-1 after 0 draws, generator kept"},
        {"all of other areas", kItems, {54, 60, 66, 67}, [](World&) {}, "-1 after 0 draws, generator kept"},
        {"of a later loop", kArtefacts, {1052}, [](World&) {}, "-1 after 0 draws, generator kept"},
        {"all used up", kItems, {10, 11},
         [](World& w) {
             Limit(w, 10, 0);
             // A count below 0 is used up just as 0 is.
             Limit(w, 11, -1);
         },
         "-1 after 0 draws, generator kept"},
        {"co-op refused", kArtefacts, {1008, 1062}, [](World& w) { script::Set(w.second, var::player_lives, 0); },
         "-1 after 0 draws, generator kept"},
        {"all held", kAbilities, {803, 807},
         [](World& w) {
             script::Set(w.first, var::ability, 3);
             script::Set(w.second, var::ability, 7);
         },
         "-1 after 0 draws, generator kept"},
        {"assist alone", kAbilities, {812}, [](World&) { script::SetGlobal(var::players, 1); },
         "-1 after 0 draws, generator kept"},
        {"each for its own reason", kArtefacts, {1046, 1052, 1008, 1002},
         [](World& w) {
             // Here 1046 belongs to area 0, 1052 waits for the second loop, 1008 lacks a partner
             // and 1002 is locked in a challenge run. No single test refuses the whole pool, so
             // the pick has to apply all of them to each id before it gives up.
             script::SetGlobal(var::world_number, 2);
             script::SetGlobal(var::run, 3);
             Lock(w, 1, 2);
             script::Set(w.first, var::player_coop, -1);
         },
         "-1 after 0 draws, generator kept"},
        {"a kind of none", 3, {1}, [](World&) {}, "-1 after 0 draws, generator kept"},
        // One id that passes: its position draw and its weight draw of 0.
        {"one passing id", kItems, {1}, [](World&) {}, "1 after 2 draws, generator moved"},
        {"one passing id among refused", kArtefacts, {1052, 1003, 1052}, [](World&) {},
         "1003 after 4 draws, generator moved"},
    };
    PickRun run;
    run.body = [&](World& w, CInstance* picker) {
        using namespace script;
        const double pool = BuiltinReal(w.c, w.c, builtin::ds_list_create);
        for (const Case& k : cases) {
            Baseline(w);
            k.arrange(w);
            Fill(w.c, pool, k.pool);
            Seed(picker, 7);
            run.draws.args.clear();
            Value before, after;
            // The state is read after the seeding and right before the pick. If it is the same
            // afterwards, the pick left the generator alone, which is a second witness beside the
            // count of watched draws.
            Read(picker, var::rnd_set.slot, *before);
            const double id = Pick(picker, pool, k.kind);
            Read(picker, var::rnd_set.slot, *after);
            const bool kept = ScriptValue_ToInt64(*before) == ScriptValue_ToInt64(*after);
            run.run.harness.Report(std::string(k.name) + ": " + Num(id) + " after " +
                                   std::to_string(run.draws.args.size()) + " draws, generator " +
                                   (kept ? "kept" : "moved"));
        }
        // Too few arguments: nothing to pick from.
        Seed(picker, 7);
        run.draws.args.clear();
        // The pool still holds the ids of the last case, one of which passes. The -1 therefore
        // comes from the missing fifth argument and not from an empty pool.
        const double id = ScriptReal(picker, picker, row::PickByProbability, pool, -1, -1, -1);
        run.run.harness.Report("four arguments: " + Num(id) + " after " + std::to_string(run.draws.args.size()) +
                               " draws");
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    expected += "four arguments: -1 after 0 draws\n";
    EXPECT_EQ(run.Run(), expected);
}

// ---------------------------------------------------------------------------
// Through the real start-up and a new run's loading

TEST(ItemPools, TheStartUpAndANewRunsLoadingLeaveThePoolsAndTablesAsTheRulesSay) {
    struct Case {
        int32_t players;
        double run, challenge;
        bool enigma;  // in slot 1
        std::vector<const Ids*> items, artefacts;
    };
    const Case cases[] = {
        {1, 0, 0, false, {&kCoopItems}, {&kCoopArtefacts}},
        {2, 0, 0, false, {}, {}},
        {2, 3, 2, true, {&kChallenge2Items, &kEnigmaItems}, {&kChallenge2Artefacts, &kPoop, &kEnigmaArtefacts}},
    };
    // Each case gets a run of its own, because the start-up has to be seen afresh and the loading
    // of a new run changes the pools it left.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.players) + " players, run " + Num(k.run));
        newruntest::PassRun run;
        run.level.players = k.players;
        run.level.run = k.run;
        // The callbacks refer to run and k, which both live until the end of this round of the
        // loop, after Run has returned.
        run.beforeLoad = [&run, &k](int32_t, CInstance* c) {
            using namespace script;
            // What the controller's creation left, before the run.
            run.harness.Report("start-up: " + PoolsLine(c));
            run.harness.Report("locks: " + LocksLine(c, GetGlobal(var::log_locked)));
            // The side tables hold each id's own answer, in id order.
            struct Side {
                const VariableRefEntry* list;
                int32_t row, first, count;
            };
            const Side sides[] = {
                {&var::prob_items, row::ProbabilitiesItems, 0, 77},
                {&var::area_items, row::AreaSpecificItems, 0, 77},
                {&var::loop_items, row::LoopSpecificItems, 0, 77},
                {&var::area_artefacts, row::AreaSpecificArtefacts, 1000, 75},
                {&var::loop_artefacts, row::LoopSpecificArtefacts, 1000, 75},
                {&var::area_abilities, row::AreaSpecificAbilities, 800, 14},
                {&var::loop_abilities, row::LoopSpecificAbilities, 800, 14},
            };
            std::string tables = "tables";
            for (const Side& s : sides) {
                const std::vector<double> values = Values(c, GetGlobal(*s.list));
                // The size is compared first, and the loop below stops at once when it differs, so
                // a short list is reported as "differs" and never read past its end.
                bool same = int32_t(values.size()) == s.count;
                // Position i must hold the answer for the id first + i: entry 5 of prob_items is
                // the weight of item 5, which is 4, and entry 31 of area_artefacts is the area of
                // 1031, which is 2.
                for (int32_t i = 0; same && i < s.count; ++i)
                    same = values[size_t(i)] == ScriptReal(c, c, s.row, s.first + i);
                tables += std::string(" ") + s.list->name + (same ? " ok" : " differs");
            }
            run.harness.Report(tables);
            // Set after the start-up's state has been reported and before the run is loaded, since
            // the loading reads the challenge and the heroes when it takes ids out of the pools.
            SetGlobal(var::challenge, k.challenge);
            if (k.enigma) SetGlobal(var::set_player_skin, 8, 1);
        };
        run.afterPass = [&run](CInstance* c) {
            run.harness.Report("new run: " + PoolsLine(c));
            // An artefact picked in the new run comes from its pool.
            CInstance* picker = Make(c, kInert);
            if (!picker) return run.harness.Report("no picker");
            Seed(picker, 3);
            const double id = Pick(picker, script::GetGlobal(var::artefacts_available), kArtefacts);
            const std::vector<double> pool = Values(c, script::GetGlobal(var::artefacts_available));
            const bool inPool = std::find(pool.begin(), pool.end(), id) != pool.end();
            // Passes knows no co-op test. For the run of one player this is enough, because the
            // loading has already taken the co-op artefacts out of the pool that is checked beside
            // it.
            const bool passes = Passes(kArtefacts, id, script::GetGlobal(var::world_number));
            // A pick that breaks a rule is reported by its id, so the failing comparison names the
            // artefact.
            run.harness.Report(std::string("picked ") + (inPool && passes ? "from the pool" : Num(id)));
        };
        std::string locks;
        for (const Ids& column : kLocks) locks += "[" + Join(std::vector<double>(column.begin(), column.end())) + "] ";
        const std::string report = run.Run(60);
        // The start-up lines are the same for all three cases: the pools are full and the locks in
        // place before the run's players, challenge or heroes have any effect. Only the "new run"
        // line depends on the case.
        EXPECT_EQ(report, "start-up: " + Expected({}, {}) + "\n" +
                              "locks: " + locks + "[] [] others 0\n"
                              "tables prob_items ok area_items ok loop_items ok area_artefacts ok loop_artefacts ok "
                              "area_abilities ok loop_abilities ok\n"
                              "new run: " + Expected(k.items, k.artefacts) + "\n" +
                              "picked from the pool\n");
    }
}

}  // namespace pools_test
