// The end of a run through the real start-up: the item challenge's scan, the
// records a story run's end takes, the result screens' keys, the end
// credits' skip and the daily run's boards with their requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/steam/Steam.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"
#include "host/http/CurlHttpTransport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/engine/steam/SteamFakeSupport.h"
#include "tests/engine/steam/SteamIdFileSupport.h"
#include "tests/host/http/LocalHttpServer.h"

namespace run_results {

using runstatetest::LevelRun;
using runstatetest::Num;
namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kUnlockLock = game::object::o_unlock_lock;
constexpr int32_t kUnlockLockText = game::object::o_unlock_lock_text;
constexpr int32_t kEndCredits = game::object::o_end_credits;
// WatchSounds drops this sound only up to frame 1. The same number played later is still reported,
// so a chime during a result screen would show up in the comparison.
constexpr int32_t kTitleChime = 174;

// Gives back the instance's id, not a pointer. Callers that need the instance look the id up with
// InstanceHash::Find and handle a null result.
double NewInstance(CInstance* c, int32_t object) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, object);
}
// Hands an object index to instance_destroy, which takes in every instance of that object. The
// test of the taken artefact passes one instance's id to the same builtin instead.
void DestroyAll(CInstance* c, int32_t object) {
    script::Value r;
    script::Builtin(c, c, r, builtin::instance_destroy, object);
}
size_t Count(int32_t object) { return gameharness::LiveInstances(object).size(); }

// Leaving element out writes a plain variable. An index writes one cell of an array variable, as
// the daily rows need.
void SetText(CInstance* instance, const VariableRefEntry& v, const char* text, int32_t element = NoArrayIndex) {
    const script::Value value(text);
    script::Write(instance, v.slot, value.Get(), element);
}
// The quotes make an empty text show as two quote marks, distinct from "not a text" for a value
// that holds none. Rows relies on that form when it looks for cleared names.
std::string Text(CInstance* instance, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value value;
    script::Read(instance, v.slot, *value, element);
    const char* text = value->GetStringText();
    return text ? std::string("\"") + text + "\"" : "not a text";
}
using gametest::SetSeed;
// Checks the kind as well as the number: a seed that had turned into a real 123 would read "not
// int64 123" and fail the comparison, although the number is the same.
std::string Seed() {
    script::Value v;
    script::ReadGlobal(var::seed.slot, *v);
    if (v->Kind() != kKindInt64) return "not int64 " + Num(v.Real());
    return std::to_string(v->i64);
}
// ds_map_replace sets the key whether or not the loaded language already has it, so a test's
// marked text wins over a real translation.
void SetLanText(CInstance* c, const char* key, const char* text) {
    script::Value texts, r;
    script::ReadGlobal(var::lan_map.slot, *texts);
    script::Builtin(c, c, r, builtin::ds_map_replace, texts, key, text);
}
// Empties the list first, so the size is exactly the asked number whatever the start-up put there.
// The entries share one text, since the reports look only at how many are left.
void SetUnlocked(CInstance* c, int32_t entries) {
    script::Value list, r;
    script::ReadGlobal(var::end_unlocked.slot, *list);
    script::Builtin(c, c, r, builtin::ds_list_clear, list);
    for (int32_t i = 0; i < entries; ++i) script::Builtin(c, c, r, builtin::ds_list_add, list, "an unlock");
}
double UnlockedCount(CInstance* c) {
    script::Value list;
    script::ReadGlobal(var::end_unlocked.slot, *list);
    return script::BuiltinReal(c, c, builtin::ds_list_size, list);
}

// Reports each PlaySound with its frame (the title chime left out).
void WatchSounds(LevelRun& run) {
    // The callback keeps a reference to the run, so the run must outlive its own Run call. Sounds
    // are reported as they are played, hence ahead of anything an afterStep of the same frame
    // reports.
    run.harness.WatchScript(game::row::PlaySound, [&run](CInstance*, CInstance*, int argc, ScriptValue** args) {
        // Less one, the count of started frames matches the frame number the step callbacks get: a
        // press set for frame 4 is expected as "4: sound".
        const int32_t frame = run.harness.FramesStarted() - 1;
        // The count is tested first because the chime check reads args[0].
        if (argc < 1 || (frame <= 1 && ScriptValue_ToReal(*args[0]) == kTitleChime)) return;
        std::string line = std::to_string(frame) + ": sound";
        for (int i = 0; i < argc; ++i) line += (i ? ", " : " ") + Num(ScriptValue_ToReal(*args[i]));
        run.harness.Report(line);
    });
}

// ---------------------------------------------------------------------------
// The item challenge's scan. The level's clear check calls it; here it is
// called straight from the test before the controller's step, with a living
// enemy left so that the state's own check never reaches it.

struct ScanCase {
    const char* name;
    std::vector<double> items;  // item_number of each o_item lying in the level
    // The timer is the value before the call. dt is how much one call counts off, so 10 with dt
    // 2.5 ends at 7.5.
    double timer, dt;
    std::string expected;  // cleared flag, timer after
};

TEST(GameRunResults, TheChallengeScanKeepsTheDoorsShutWhileAnArtefactPickupLies) {
    // Item numbers from 1000 up count as artefacts: 999.5 lets the doors open, 1000 does not. A
    // timer still running is only counted down, so 30 goes to 29 with cleared 0 although nothing
    // lies there. A timer at or below zero, or as close to it as 0.000001, lets the scan happen:
    // it ends at 0 when clear and at 60 when an artefact is found.
    const std::vector<ScanCase> cases = {
        {"nothing lies", {}, 0, 1, "cleared 1, timer 0"},
        {"items only", {0, 999, 999.5}, 0, 1, "cleared 1, timer 0"},
        {"an artefact", {5, 1000}, -2, 1, "cleared 0, timer 60"},
        {"the last one an artefact", {1, 2, 3, 1700}, 0, 1, "cleared 0, timer 60"},
        {"waiting", {}, 30, 1, "cleared 0, timer 29"},
        {"waiting at dtr 2.5", {1000}, 10, 2.5, "cleared 0, timer 7.5"},
        {"run down within the tolerance", {}, 0.000001, 1, "cleared 1, timer 0"},
    };
    LevelRun run;
    run.setUp = [](int32_t, CInstance*) {
        script::SetGlobal(var::enemies_count, 1);
        script::SetGlobal(var::enemies_dead, 0);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        // All cases share one run, one case per frame from frame 4 on. Case 0 runs at frame 4 and
        // case 6 at frame 10, and the frames on either side do nothing.
        const int32_t k = frame - 4;
        if (k < 0 || size_t(k) >= cases.size()) return;
        const ScanCase& sc = cases[size_t(k)];
        // Takes away the previous case's items. The last case expects a clear level, and the 1000
        // left by the case before it would turn its result into cleared 0, timer 60.
        DestroyAll(c, game::object::o_item);
        for (double number : sc.items) {
            CInstance* item = InstanceHash::Find(int32_t(NewInstance(c, game::object::o_item)));
            if (item) script::Set(item, var::item_number, number);
        }
        // The timer lives on the controller and carries over between frames, so each case must set
        // its own.
        script::Set(c, var::challenge_check_timer, sc.timer);
        // Fresh locals for each call, so the cleared flag reported is this call's own answer.
        runstate::GameStateLocals locals;
        locals.dt = sc.dt;
        runstate::ChallengeItemCheck(c, c, locals);
        run.harness.Report(std::string(sc.name) + ": cleared " + Num(locals.cleared) + ", timer " +
                           Num(script::Get(c, var::challenge_check_timer)));
    };
    std::string expected;
    for (const ScanCase& sc : cases) expected += std::string(sc.name) + ": " + sc.expected + "\n";
    EXPECT_EQ(run.Run(int32_t(4 + cases.size())), expected);
}

// Once the last artefact pickup is taken the doors open at the next scan,
// after the 60 units the previous scan set have been counted off.
TEST(GameRunResults, TheDoorsOpenAtTheScanAfterTheLastArtefactIsTaken) {
    // With dt 20 the 60 units last exactly three calls. Frame 4 finds the artefact and sets 60;
    // frames 5, 6 and 7 count to 40, 20 and 0. The call that reaches 0 still reports cleared 0,
    // and only frame 8 scans again and finds nothing.
    LevelRun run;
    // Declared outside the callbacks because setUp stores the id and beforeStep uses it later in
    // the same run.
    double artefact = -1;
    run.setUp = [&](int32_t, CInstance* c) {
        script::SetGlobal(var::enemies_count, 1);
        script::SetGlobal(var::enemies_dead, 0);
        script::Set(c, var::challenge_check_timer, 0);
        artefact = NewInstance(c, game::object::o_item);
        if (CInstance* item = InstanceHash::Find(int32_t(artefact))) script::Set(item, var::item_number, 1003);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame < 4) return;
        // The artefact goes before frame 5's call, so that call and the next two show that an
        // early pickup does not shorten the wait.
        if (frame == 5) {
            script::Value r;
            script::Builtin(c, c, r, builtin::instance_destroy, artefact);
        }
        runstate::GameStateLocals locals;
        locals.dt = 20;
        runstate::ChallengeItemCheck(c, c, locals);
        run.harness.Report(std::to_string(frame) + ": cleared " + Num(locals.cleared) + ", timer " +
                           Num(script::Get(c, var::challenge_check_timer)));
    };
    EXPECT_EQ(run.Run(9),
              "4: cleared 0, timer 60\n5: cleared 0, timer 40\n6: cleared 0, timer 20\n7: cleared 0, timer 0\n"
              "8: cleared 1, timer 0\n9: cleared 1, timer 0\n");
}

// ---------------------------------------------------------------------------
// The run end records. The level end calls them once per story run end;
// here they are called straight from the test before the controller's step,
// with every player alive so that the state's own level end never does.

double Grid(CInstance* c, double grid, int32_t x, int32_t y) {
    return script::BuiltinReal(c, c, builtin::ds_grid_get, grid, x, y);
}
void SetGrid(CInstance* c, double grid, int32_t x, int32_t y, double v) {
    script::Value r;
    script::Builtin(c, c, r, builtin::ds_grid_set, grid, x, y, v);
}

// Puts the whole outcome of RunEndRecords on one line. A listed id with a living instance is shown
// by its player number, since ids depend on what was created before; an id without one is shown as
// it is.
std::string Records(CInstance* c) {
    std::string line = "param " + Num(script::Get(c, var::story_ui_param)) + ", players " +
                       Num(script::Get(c, var::story_end_player_number)) + ":";
    for (int32_t k = 0; k < 2; ++k) {
        const double id = script::Get(c, var::story_end_player, k);
        CInstance* p = InstanceHash::Find(int32_t(id));
        line += p ? " slot " + Num(script::Get(p, var::player_number)) : " " + Num(id);
    }
    line += ", items";
    // Each entry is player, column and row. Item slot 12 of player 2 gives column 3 and row 1 (12
    // = 1 * 9 + 3), slot 13 gives column 4 and row 1, and slot 35 of player 3 gives column 8 and
    // row 3. The test puts nothing into player 1's first cell, which is expected to read -1.
    const double cells[][3] = {{0, 0, 0}, {1, 0, 0}, {2, 3, 1}, {2, 4, 1}, {3, 8, 3}};
    for (const auto& cell : cells) {
        const double grid = script::GetGlobal(var::list_items, int32_t(cell[0]));
        line += " " + Num(Grid(c, grid, int32_t(cell[1]), int32_t(cell[2])));
    }
    return line + ", fade " + Num(script::GetGlobal(var::music_fade_out)) + ", end " +
           Num(script::GetGlobal(var::the_end));
}

// Players in slots 1 and 3 are listed at 0 and 1; item slot j of player i
// lands in column j mod 9 of row j div 9 of that player's end grid as the
// item's picture (items 3, 7 and 8: 2422, 2434, 2438; 1200 is no item: 0),
// an empty slot leaves its cell alone. A second end keeps the list (story_ui_param is
// 1 by then) but takes the items and the fade again.
TEST(GameRunResults, TheRunEndRecordsListThePlayersOnceAndMapTheItemsEachTime) {
    LevelRun run;
    // Two players in slots that are neither 0 nor next to each other, so the list's places 0 and 1
    // cannot be mistaken for the slot numbers.
    run.level.players = 2;
    run.level.slots = {1, 3};
    int32_t shown = 0;
    // Counts the picture lookups. Three are expected per end, for the items 3, 7 (later 8) and
    // 1200: the unknown item is looked up and gives 0, while the empty slot holding -1 is not
    // looked up.
    run.harness.WatchScript(game::row::SwitchItemsForEnd, [&shown](CInstance*, CInstance*, int, ScriptValue**) { ++shown; });
    run.setUp = [](int32_t, CInstance* c) {
        // 0 says that the players are still to be listed. The first call sets it to 1, and the
        // second call then leaves the list as it is.
        script::Set(c, var::story_ui_param, 0);
        script::Set(c, var::story_end_player_number, 0);
        const double held = script::GetGlobal(var::list_items_grid);
        SetGrid(c, held, 0, 0, 3);
        SetGrid(c, held, 2, 12, 7);
        SetGrid(c, held, 2, 13, -1);
        SetGrid(c, held, 3, 35, 1200);
        // A mark in the end cell that belongs to the empty slot 13. It still reads 55 after both
        // calls, which shows that an empty slot writes nothing, not even a 0 or -1.
        SetGrid(c, script::GetGlobal(var::list_items, 2), 4, 1, 55);
        // A seeded run, because a daily run would set the_end and change the end of the expected
        // line.
        script::SetGlobal(var::run, 1);
        SetSeed(5);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4 && frame != 5) return;
        // Both flags are cleared before each call, so the report shows what this call did. The
        // second "fade 1" therefore means that the fade was asked for again.
        script::SetGlobal(var::music_fade_out, 0);
        script::SetGlobal(var::the_end, 0);
        // Swaps item 7 for 8 between the two ends. The picture goes from 2434 to 2438, which shows
        // that the items are read anew although the list is kept.
        if (frame == 5) SetGrid(c, script::GetGlobal(var::list_items_grid), 2, 12, 8);
        // Reset for each call, so the second line gives its own 3 and not a running total of 6.
        shown = 0;
        runstate::GameStateLocals locals;
        runstate::RunEndRecords(c, c, locals);
        run.harness.Report(std::to_string(frame) + ": " + Records(c) + ", looked up " + std::to_string(shown));
    };
    EXPECT_EQ(run.Run(5),
              "4: param 1, players 2: slot 1 slot 3, items 2422 -1 2434 55 0, fade 1, end 0, looked up 3\n"
              "5: param 1, players 2: slot 1 slot 3, items 2422 -1 2438 55 0, fade 1, end 0, looked up 3\n");
}

// Input and outcome of one description line. The date matters only to the daily run and the
// challenge number only to the challenge run.
struct BannerCase {
    double run, challenge;
    int64_t seed;
    const char* date;
    std::string expected;  // the line, then the_end
};

// The description line by kind of run, from the language's texts (marked
// here so each key shows); only a daily run is finished for good by it.
TEST(GameRunResults, TheRunsDescriptionLineNamesItsKindAndSeed) {
    // The seed is padded to nine digits: 123 gives 000000123, and 999999999 just fills the width.
    // The daily line shows the date and not the seed 77. The challenge's text key is built from
    // its number, so 7 reads "challenge7". Kind 5, which is none of the special ones, falls back
    // to the normal line.
    const std::vector<BannerCase> cases = {
        {0, 0, 123, "", "\"Normal / Seed: 000000123\", end 0"},
        {1, 0, 123, "", "\"Seeded / Seed: 000000123\", end 0"},
        {1, 0, 999999999, "", "\"Seeded / Seed: 999999999\", end 0"},
        {0, 0, 0, "", "\"Normal / Seed: 000000000\", end 0"},
        {2, 0, 77, "19.12.2026", "\"Daily 19.12.2026\", end 1"},
        {3, 7, 77, "", "\"Challenge: Seventh\", end 0"},
        {3, 2, 77, "", "\"Challenge: Second\", end 0"},
        {5, 0, 42, "", "\"Normal / Seed: 000000042\", end 0"},
    };
    LevelRun run;
    run.setUp = [](int32_t, CInstance* c) {
        const std::pair<const char*, const char*> texts[] = {
            {"normal_run", "Normal"}, {"seeded_run", "Seeded"}, {"seed", "Seed"}, {"daily_run", "Daily"},
            {"challenge", "Challenge"}, {"challenge7", "Seventh"}, {"challenge2", "Second"}};
        for (const auto& t : texts) SetLanText(c, t.first, t.second);
        // With 1 the players count as listed already, so each call leaves the list alone and the
        // cases stay independent of it.
        script::Set(c, var::story_ui_param, 1);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = frame - 4;
        if (k < 0 || size_t(k) >= cases.size()) return;
        const BannerCase& bc = cases[size_t(k)];
        script::SetGlobal(var::run, bc.run);
        script::SetGlobal(var::challenge, bc.challenge);
        // The daily case sets the_end, so each case starts from 0 and reports only its own effect.
        script::SetGlobal(var::the_end, 0);
        SetSeed(bc.seed);
        SetText(c, var::server_seed_date_text, bc.date);
        // Emptied first, so a case in which no line was written would show an empty text and not
        // the previous case's line.
        SetText(c, var::menu_banner_seed, "");
        runstate::GameStateLocals locals;
        runstate::RunEndRecords(c, c, locals);
        run.harness.Report(Text(c, var::menu_banner_seed) + ", end " + Num(script::GetGlobal(var::the_end)));
        // The daily run's finished end is left for the next case only in what it reports.
        script::SetGlobal(var::the_end, 0);
    };
    std::string expected;
    for (const BannerCase& bc : cases) expected += bc.expected + "\n";
    // Run takes in the frame it is given. With eight cases from frame 4 the last one falls on
    // frame 11, which is 4 + 8 - 1.
    EXPECT_EQ(run.Run(int32_t(4 + cases.size() - 1)), expected);
}

// ---------------------------------------------------------------------------
// The result screens' keys, through the running state: the panel is set up
// when the level is entered, the press comes one step later.

using Press = std::pair<int32_t, const VariableRefEntry*>;  // slot, key flag

// The defaults describe a lost normal run standing on its scores with one player in slot 0. A case
// names only what differs from that, and starts from an empty value so that nothing carries over
// from the case before.
struct ResultCase {
    const char* name;
    double tOn = 0, rounds = 0, run = 0, theEnd = 0, unlocks = 0, scores = 1, dailyShow = 0;
    // How many entries the list of new unlocks holds, apart from whether its panel is shown: a
    // panel that is up over an empty list is a case of its own.
    int32_t unlocked = 0;
    std::vector<Press> presses;
    double draw = -1;  // what irandom draws for a new seed
    std::string expected;
    std::vector<int32_t> slots = {0};
    double levelend = 1;
};

// The retry's draw: irandom gives the case's number and notes what it was asked.
double g_draw = 0;
// Kept at file level because Draw is put in as a plain function and cannot capture anything.
// RunResultCase clears it before the step it watches.
std::vector<double> g_drawBounds;
void Draw(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_drawBounds.push_back(argc > 0 ? ScriptValue_ToReal(args[0]) : -1);
    result.SetReal(g_draw);
}

// The names here, the numbers in kPositionBefore and the two texts below go by the same order and
// must be changed together.
const VariableRefEntry* const kPosition[] = {&var::level_number,   &var::level_location, &var::world_number_new,
                                             &var::level_number_new, &var::level_location_new, &var::boss_doors,
                                             &var::workshop_doors,  &var::secret_doors,    &var::player_to_revive};
// Each number differs from the one a reset gives (0 or -1), so a variable that the retry left out
// would show in the "pos" part.
const double kPositionBefore[] = {3, 2, 4, 5, 1, 1, 1, 1, 2};
const char* const kKept = "pos 3 2 4 5 1 1 1 1 2";
const char* const kReset = "pos 0 0 -1 0 0 0 0 0 -1";

// The order of the parts is fixed, because the test puts its expected lines together from pieces
// in this same order. "locks" gives the lock instances and then the lock texts.
std::string Outcome(CInstance* c) {
    std::string line = "state " + Num(script::Get(c, var::state)) + " load " + Num(script::Get(c, var::load_type)) +
                       " start " + Num(script::Get(c, var::start_loading)) + ", unlocks " +
                       Num(script::GetGlobal(var::show_unlocks)) + " scores " + Num(script::GetGlobal(var::show_scores)) +
                       " list " + Num(UnlockedCount(c)) + " locks " + std::to_string(Count(kUnlockLock)) + "/" +
                       std::to_string(Count(kUnlockLockText)) + ", shake " + Num(script::GetGlobal(var::ss_amp)) + " " +
                       Num(script::GetGlobal(var::ss_f)) + ", alarm6 " + Num(script::Get(c, var::delta_alarm, 6)) +
                       ", hints " + Num(script::Get(c, var::ui_hints)) + ", daily " +
                       Num(script::Get(c, var::daily_score_show)) + ", pos";
    for (const VariableRefEntry* v : kPosition) line += " " + Num(script::GetGlobal(*v));
    return line + ", seed " + Seed();
}

// Runs one case in a level of its own and returns its report: the sounds of the step, then the
// draws, then the outcome. A fresh run per case is needed because a press may leave the running
// state, after which no further case could start from it.
std::string RunResultCase(const ResultCase& rc) {
    LevelRun run;
    run.level.players = int32_t(rc.slots.size());
    run.level.slots = rc.slots;
    run.level.tOn = rc.tOn;
    run.level.run = rc.run;
    run.level.countdown = 0;
    // Watched from the start, so a sound made when the panel is set up would appear too, with an
    // earlier frame number.
    WatchSounds(run);
    run.setUp = [&rc](int32_t, CInstance* c) {
        script::SetGlobal(var::levelend, rc.levelend);
        script::SetGlobal(var::levelend_start, 1);
        script::SetGlobal(var::rounds, rc.rounds);
        script::SetGlobal(var::the_end, rc.theEnd);
        script::SetGlobal(var::show_unlocks, rc.unlocks);
        script::SetGlobal(var::show_scores, rc.scores);
        script::Set(c, var::daily_score_show, rc.dailyShow);
        SetUnlocked(c, rc.unlocked);
        // Two locks and one text, so that the counts 2/1 tell the two objects apart. They go to
        // 0/0 once the unlock panel is closed.
        for (int32_t object : {kUnlockLock, kUnlockLock, kUnlockLockText}) NewInstance(c, object);
        for (size_t i = 0; i < std::size(kPosition); ++i) script::SetGlobal(*kPosition[i], kPositionBefore[i]);
        SetSeed(123);
    };
    for (const Press& p : rc.presses) run.Press(4, p.first, *p.second);
    BuiltinRoutine original = nullptr;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        // Everything below is reset just before the step with the press. What the start-up and the
        // panel's set-up wrote earlier is wiped, and the outcome shows only what frame 4 did.
        if (frame != 4) return;
        script::Set(c, var::start_loading, 0);
        // Leaving for the menu writes 0 and going to a level writes 1, so -1 is needed to
        // recognise a step that left it untouched.
        script::Set(c, var::load_type, -1);
        script::Set(c, var::ui_hints, 0);
        script::Set(c, var::delta_alarm, 0, 6);
        script::SetGlobal(var::ss_amp, 0);
        script::SetGlobal(var::ss_f, 0);
        g_draw = rc.draw;
        g_drawBounds.clear();
        // irandom is replaced for this single step. Draws made while the level starts keep the
        // real function and do not get into g_drawBounds.
        controllerstep::Replace("irandom", Draw, &original);
    };
    run.afterStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        // Puts the real function back before the run goes on to its next frame, using the pointer
        // that beforeStep stored in the shared variable.
        controllerstep::Replace("irandom", original);
        for (double bound : g_drawBounds) run.harness.Report("draw " + Num(bound));
        run.harness.Report(Outcome(c));
    };
    return run.Run(5);
}

TEST(GameRunResults, TheResultScreensKeysLeadOnByPanelAndKindOfRun) {
    const Press action{0, &var::key_action};
    const Press action2{0, &var::key_action2};
    const Press back{0, &var::key_back};
    // The sound goes with the closing of the unlock panel: only the cases that close it expect
    // this line.
    const std::string sound = "4: sound 405, 10, 0, -1\n";
    // State 1210 is the running one, and 1211 means the controller is leaving it. The load type
    // tells the target apart: 0 for the menu, 1 for a level.
    const std::string none = "state 1210 load -1 start 0";
    const std::string toMenu = "state 1211 load 0 start 1";
    const std::string toLevel = "state 1211 load 1 start 1";
    const std::string shown = ", unlocks 0 scores 1 list 0 locks 2/1, shake 0 0, alarm6 0";
    // What closing the unlock panel leaves: scores up, the list emptied, locks and lock text gone
    // and a shake set. The piece above is the same screen with the locks and the shake untouched.
    const std::string opened = ", unlocks 0 scores 1 list 0 locks 0/0, shake 4 0.2, alarm6 0";
    std::vector<ResultCase> cases;
    auto add = [&cases](ResultCase rc) { cases.push_back(std::move(rc)); };
    ResultCase c;
    c = {};
    c.name = "the unlock panel gives way to the scores";
    c.unlocks = 1, c.scores = 0, c.unlocked = 2, c.presses = {action};
    c.expected = sound + none + opened + ", hints 160, daily 0, " + kKept + ", seed 123";
    add(c);
    c = {};
    c.name = "a daily run's board goes first while unlocks wait";
    // With an unlock waiting, one press takes away only the daily board: the unlock panel and its
    // list stay, no sound is played and alarm 6 is set to 12. Without an unlock, as in the next
    // case, the same press closes both and leaves the alarm at 0.
    c.run = 2, c.theEnd = 1, c.unlocks = 1, c.scores = 0, c.dailyShow = 1, c.unlocked = 1, c.presses = {action};
    c.expected = none + ", unlocks 1 scores 0 list 1 locks 2/1, shake 0 0, alarm6 12, hints 240, daily 0, " + kKept +
                 ", seed 123";
    add(c);
    c = {};
    c.name = "a daily run's board and the empty panel go together";
    c.run = 2, c.theEnd = 1, c.unlocks = 1, c.scores = 0, c.dailyShow = 1, c.presses = {action2};
    c.expected = sound + none + opened + ", hints 240, daily 0, " + kKept + ", seed 123";
    add(c);
    c = {};
    c.name = "a daily run's board over the unlocks, no press";
    c.run = 2, c.theEnd = 1, c.unlocks = 1, c.scores = 0, c.dailyShow = 1, c.unlocked = 1;
    c.expected = none + ", unlocks 1 scores 0 list 1 locks 2/1, shake 0 0, alarm6 0, hints 160, daily 1, " + kKept +
                 ", seed 123";
    add(c);
    c = {};
    c.name = "a finished run leaves for the main menu";
    c.run = 1, c.theEnd = 1, c.presses = {action};
    c.expected = toMenu + ", unlocks 0 scores 1 list 0 locks 2/1, shake 0 0, alarm6 0, hints 240, daily 0, " +
                 kKept + ", seed 123";
    add(c);
    c = {};
    c.name = "a daily run offers no retry";
    // This case and "a daily run's retry keeps its seed" press the same key on the same kind of
    // run. theEnd decides between them: 1 leads to the menu with the position kept, 0 to a level
    // with the position reset.
    c.run = 2, c.theEnd = 1, c.presses = {action2};
    c.expected = toMenu + shown + ", hints 240, daily 0, " + kKept + ", seed 123";
    add(c);
    c = {};
    c.name = "a normal run's retry draws a new seed";
    // The lowest and, in the next case, the highest number the draw can give. Both must arrive as
    // the seed unchanged, and irandom must be asked for 999999999, which it includes in its range.
    c.run = 0, c.presses = {action}, c.draw = 0;
    c.expected = "draw 999999999\n" + toLevel + shown + ", hints 160, daily 0, " + kReset + ", seed 0";
    add(c);
    c = {};
    c.name = "a challenge run's retry draws a new seed";
    c.run = 3, c.presses = {action}, c.draw = 999999999;
    c.expected = "draw 999999999\n" + toLevel + shown + ", hints 160, daily 0, " + kReset + ", seed 999999999";
    add(c);
    c = {};
    c.name = "a seeded run's retry keeps its seed";
    // Had the retry drawn, the line "draw 999999999" and seed 5 would show. Neither is expected
    // here nor for the daily run.
    c.run = 1, c.presses = {action}, c.draw = 5;
    c.expected = toLevel + shown + ", hints 160, daily 0, " + kReset + ", seed 123";
    add(c);
    c = {};
    c.name = "a daily run's retry keeps its seed";
    c.run = 2, c.presses = {action2}, c.draw = 5;
    c.expected = toLevel + shown + ", hints 160, daily 0, " + kReset + ", seed 123";
    add(c);
    c = {};
    c.name = "back on a lost run's scores";
    c.presses = {back};
    c.expected = toMenu + shown + ", hints 160, daily 0, " + kKept + ", seed 123";
    add(c);
    c = {};
    c.name = "action and back in one step: the retry, then back";
    // Both keys take effect in one step, the retry first: the position is reset and seed 4242
    // drawn, then back changes the load type from 1 to 0. The run therefore ends up at the menu
    // with the retry's values.
    c.presses = {action, back}, c.draw = 4242;
    c.expected = "draw 999999999\n" + toMenu + shown + ", hints 160, daily 0, " + kReset + ", seed 4242";
    add(c);
    c = {};
    c.name = "back on a lost run's unlock panel";
    c.unlocks = 1, c.scores = 0, c.unlocked = 1, c.presses = {back};
    c.expected = none + ", unlocks 1 scores 0 list 1 locks 2/1, shake 0 0, alarm6 0, hints 240, daily 0, " + kKept +
                 ", seed 123";
    add(c);
    c = {};
    c.name = "action and back on a lost run's unlock panel";
    // Back alone does nothing on the unlock panel, as the case above shows. Together with action
    // it works, because action closes the panel first and back then finds the scores up. The
    // presses are listed the other way round, so the order comes from the game and not from the
    // list.
    c.unlocks = 1, c.scores = 0, c.unlocked = 1, c.presses = {back, action};
    c.expected = sound + toMenu + opened + ", hints 160, daily 0, " + kKept + ", seed 123";
    add(c);
    c = {};
    c.name = "back on a finished run's scores";
    c.run = 1, c.theEnd = 1, c.presses = {back};
    c.expected = none + shown + ", hints 240, daily 0, " + kKept + ", seed 123";
    add(c);
    c = {};
    c.name = "the player of slot 3 leads on";
    c.run = 1, c.theEnd = 1, c.slots = {1, 3}, c.presses = {{3, &var::key_action}};
    c.expected = toMenu + shown + ", hints 240, daily 0, " + kKept + ", seed 123";
    add(c);
    c = {};
    c.name = "a tournament's last round";
    c.tOn = 1, c.rounds = 0, c.slots = {0, 1}, c.presses = {{1, &var::key_action}};
    c.expected = toMenu + shown + ", hints 240, daily 0, " + kKept + ", seed 123";
    add(c);
    c = {};
    c.name = "a tournament with rounds to play";
    // Unlike a retry, the next round keeps the position and the seed, and irandom is not asked.
    c.tOn = 1, c.rounds = 2, c.slots = {0, 1}, c.presses = {action};
    c.expected = toLevel + shown + ", hints 240, daily 0, " + kKept + ", seed 123";
    add(c);
    c = {};
    c.name = "a tournament's results, back";
    c.tOn = 1, c.rounds = 2, c.slots = {0, 1}, c.presses = {back};
    c.expected = none + shown + ", hints 240, daily 0, " + kKept + ", seed 123";
    add(c);
    c = {};
    c.name = "no result screen before the level's end";
    c.levelend = 0, c.presses = {action, back};
    c.expected = none + shown + ", hints 0, daily 0, " + kKept + ", seed 123";
    add(c);
    c = {};
    c.name = "no result screen while neither panel is up";
    c.unlocks = 0, c.scores = 0, c.presses = {action};
    c.expected = none + ", unlocks 0 scores 0 list 0 locks 2/1, shake 0 0, alarm6 0, hints 0, daily 0, " + kKept +
                 ", seed 123";
    add(c);
    for (const ResultCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        EXPECT_EQ(RunResultCase(rc), rc.expected + "\n");
    }
}

// ---------------------------------------------------------------------------
// The end credits' skip while a run is finished for good: the running timer
// of each credits instance, or else its second one, runs out next step.

struct CreditsCase {
    const char* name;
    double theEnd, levelend;
    bool press, credits;
    std::string expected;
};

TEST(GameRunResults, ActionSkipsTheEndCreditsOfAFinishedRun) {
    // The first instance has timers 5 and 9: the first one is running and is cut to 1, while 9
    // stays. The second has 0 and 7: its first timer is not running, so the second is cut to 1. On
    // the scores the same press both skips the credits and leaves the state.
    const std::vector<CreditsCase> cases = {
        {"a press", 1, 0, true, true, "state 1210, credits show 1 alarms 1 9, show 1 alarms 0 1"},
        {"no press", 1, 0, false, true, "state 1210, credits show 0 alarms 5 9, show 0 alarms 0 7"},
        {"a run not finished", 0, 0, true, true, "state 1210, credits show 0 alarms 5 9, show 0 alarms 0 7"},
        {"a press on the scores", 1, 1, true, true, "state 1211, credits show 1 alarms 1 9, show 1 alarms 0 1"},
        {"no credits", 1, 0, true, false, "state 1210, credits"},
    };
    for (const CreditsCase& cc : cases) {
        SCOPED_TRACE(cc.name);
        LevelRun run;
        // Filled by setUp and read after the step, in order of creation, so that the report
        // matches the order of the two timer pairs.
        std::vector<double> credits;
        run.setUp = [&](int32_t, CInstance* c) {
            script::SetGlobal(var::the_end, cc.theEnd);
            script::SetGlobal(var::levelend, cc.levelend);
            script::SetGlobal(var::levelend_start, 1);
            script::SetGlobal(var::show_scores, 1);
            script::SetGlobal(var::show_unlocks, 0);
            script::Set(c, var::daily_score_show, 0);
            if (!cc.credits) return;
            const double alarms[2][2] = {{5, 9}, {0, 7}};
            for (const auto& a : alarms) {
                const double id = NewInstance(c, kEndCredits);
                CInstance* e = InstanceHash::Find(int32_t(id));
                if (!e) continue;
                // Held: no End Step counts its timers, so the read shows
                // what the key wrote.
                script::Set(e, var::delta_alarms, 0);
                script::Set(e, var::show, 0);
                script::Set(e, var::delta_alarm, a[0], 0);
                script::Set(e, var::delta_alarm, a[1], 1);
                credits.push_back(id);
            }
        };
        if (cc.press) run.Press(4, 0, var::key_action);
        run.afterStep = [&](int32_t frame, CInstance* c) {
            if (frame != 4) return;
            std::string line = "state " + Num(script::Get(c, var::state)) + ", credits";
            for (double id : credits) {
                CInstance* e = InstanceHash::Find(int32_t(id));
                if (!e) continue;
                // Before the first instance the line ends in the "s" of "credits" and takes a
                // space. Later it ends in a timer's number and takes a comma.
                line += (line.back() == 's' ? " show " : ", show ") + Num(script::Get(e, var::show)) + " alarms " +
                        Num(script::Get(e, var::delta_alarm, 0)) + " " + Num(script::Get(e, var::delta_alarm, 1));
            }
            run.harness.Report(line);
        };
        EXPECT_EQ(run.Run(5), cc.expected + "\n");
    }
}

// ---------------------------------------------------------------------------
// The daily run's boards: a dismiss press clears the shown rows, moves to the
// next board, sets its title and asks for its rows, of a local score server
// here in the build without Steam.

constexpr const char* kScoreServerSetting = "QUILLFRAY_SCORE_SERVER";

// Each http_post_string the game starts, with the id it got back.
BuiltinRoutine g_post = nullptr;
std::vector<std::string> g_posts;
// Starts at a number no case uses for an id, so it is not mistaken for the -7 the runs put into
// the id variables.
double g_lastPost = -99;
// Calls the real function first, so the request does go out and the game gets its true id. Only
// then is the call noted, with "?" for an argument that is no text.
void RecordPost(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    g_post(result, self, other, argc, args);
    std::string line = "post";
    for (int i = 0; i < argc; ++i) {
        const char* text = args[i].GetStringText();
        line += std::string(" ") + (text ? text : "?");
    }
    g_lastPost = ScriptValue_ToReal(result);
    g_posts.push_back(line);
}

// One run with its presses. The two fields with defaults stand last, so most cases can leave them
// out and still meet the conditions for changing the board.
struct BoardCase {
    const char* name;
    double drmFree, board;
    const char* user;  // df_user_id as a text; null: the number 77
    std::vector<int32_t> presses;  // frames with a dismiss press
    std::string expected;          // after each press; `SERVER` stands for the server's address
    double theEnd = 1, dailyShow = 1;
};

// Cleared means all ten rows have an empty name and zeros. One row left over is enough to report
// "rows kept".
std::string Rows(CInstance* c) {
    bool cleared = true;
    for (int32_t i = 0; i < 10; ++i)
        cleared = cleared && Text(c, var::daily_name, i) == "\"\"" && script::Get(c, var::daily_points, i) == 0 &&
                  script::Get(c, var::daily_rank, i) == 0;
    return std::string(cleared ? "rows cleared" : "rows kept") + " size " + Num(script::Get(c, var::daily_size, 0)) +
           " ready " + Num(script::Get(c, var::daily_results_ready));
}

// Gives each test a score server on this machine and a real transport to reach it, so the requests
// are checked as they arrive and not only as the game makes them.
class GameRunDailyBoards : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        httptest::ScriptedResponse ok;
        // An empty list as the answer, so no reply brings rows into the boards.
        ok.body = "[]";
        server_.Respond("/", ok);
        HTTP_SetTransport(&transport_);
    }
    void TearDown() override {
        // The transport is a member of this object, so the global pointer to it must be taken back
        // before the object goes.
        HTTP_SetTransport(nullptr);
        server_.Stop();
    }

    // The report of the case's presses, and the bodies the server got.
    std::string RunBoards(const BoardCase& bc, std::vector<httptest::ReceivedRequest>& requests, size_t sent) {
        // Plays one case and returns the text reported at its presses. The requests argument gets
        // only what arrived during this case. sent is the number of posts to wait for, and 0 means
        // no waiting.
        LevelRun run;
        run.setUp = [&bc](int32_t, CInstance* c) {
            script::SetGlobal(var::the_end, bc.theEnd);
            script::SetGlobal(var::levelend, 0);
            script::SetGlobal(var::drm_free, bc.drmFree);
            script::Set(c, var::daily_score_show, bc.dailyShow);
            script::Set(c, var::daily_board_type, bc.board);
            // -7 marks both ids as untouched, so the report shows which of the two ways, if any, a
            // press has used.
            script::Set(c, var::lb_score_id, -7);
            script::Set(c, var::steam_lb_score_id, -7);
            SetText(c, var::server_seed_date, "2026-12-19");
            // The user id may be a number or a text. Both must end up in the request: 77 as it is,
            // a text with its special characters escaped.
            if (bc.user)
                SetText(c, var::df_user_id, bc.user);
            else
                script::Set(c, var::df_user_id, 77);
            SetLanText(c, "global_leaderboard", "World");
            SetLanText(c, "top_10", "Best ten");
            SetLanText(c, "friends_leaderboard", "Friends");
            SetText(c, var::daily_board_text, "none");
            g_posts.clear();
            controllerstep::Replace("http_post_string", RecordPost, &g_post);
        };
        for (int32_t frame : bc.presses) run.Press(frame, 0, var::key_dismis);
        // Fills the rows again before every step. Each press then has something to clear, and
        // "rows cleared" cannot come from an earlier press.
        run.beforeStep = [](int32_t, CInstance* c) {
            for (int32_t i = 0; i < 10; ++i) {
                SetText(c, var::daily_name, "someone", i);
                script::Set(c, var::daily_points, 5, i);
                script::Set(c, var::daily_rank, i + 1, i);
            }
            script::Set(c, var::daily_size, 10, 0);
            script::Set(c, var::daily_results_ready, 1);
        };
        int32_t last = 0;
        for (int32_t frame : bc.presses) last = std::max(last, frame);
        run.afterStep = [&](int32_t frame, CInstance* c) {
            if (std::find(bc.presses.begin(), bc.presses.end(), frame) == bc.presses.end()) return;
            for (const std::string& post : g_posts) run.harness.Report(post);
            const double id = script::Get(c, var::lb_score_id);
            // The id differs from run to run, so it is compared with the one recorded and reported
            // in words. The list of posts is asked as well, because g_lastPost outlives a press
            // that posted nothing.
            const std::string idText = !g_posts.empty() && id == g_lastPost ? "the post's" : Num(id);
            // Cleared only after the id check above has used it, so that the next press reports
            // its own posts alone.
            g_posts.clear();
            run.harness.Report("board " + Num(script::Get(c, var::daily_board_type)) + " " +
                               Text(c, var::daily_board_text) + ", " + Rows(c) + ", id " + idText + ", steam id " +
                               Num(script::Get(c, var::steam_lb_score_id)));
        };
        // The server counts on through all cases of a test, so this case's requests are those from
        // this number on.
        const size_t before = server_.RequestCount();
        const std::string report = run.Run(last + 1);
        // The run can end before the server has taken in the posts. The wait ends early once they
        // have all come, and the number of requests is checked by the caller.
        if (sent > 0) server_.WaitForRequests(before + sent, 2000);
        requests.clear();
        const std::vector<httptest::ReceivedRequest> all = server_.Requests();
        for (size_t i = before; i < all.size(); ++i) requests.push_back(all[i]);
        return report;
    }

    httptest::LocalHttpServer server_;
    CurlHttpTransport transport_;
};

std::string WithServer(std::string text, const std::string& server) {
    // The search goes on behind the inserted address, so a "SERVER" inside the address itself
    // would not be replaced again and again.
    for (size_t at = text.find("SERVER"); at != std::string::npos; at = text.find("SERVER", at + server.size()))
        text.replace(at, 6, server);
    return text;
}

TEST_F(GameRunDailyBoards, ADismissPressMovesToTheNextBoardAndAsksTheScoreServerForItsRows) {
    const std::string top = "post SERVER/getScore.php type=top10&uid=";
    const std::string global = "post SERVER/getScore.php type=global&uid=";
    const std::string cleared = "rows cleared size 0 ready 0";
    // With drm_free 1 the friends board is left out: 0, 1, 0, 1. With the other values the board
    // is counted up by one and goes from 2 back to 0, so -3 gives -2. In the text id "a&b=c d" the
    // three special characters become %26, %3D and %20, while "k-9_x.~" needs no escape. The
    // friends board has no post, and with drm_free 0 and Steam not running nothing is asked at
    // all.
    const std::vector<BoardCase> cases = {
        {"without Steam: global and top ten by turns", 1, 0, nullptr, {4, 5, 6},
         top + "77\nboard 1 \" / Best ten\", " + cleared + ", id the post's, steam id -7\n" + global +
             "77\nboard 0 \" / World\", " + cleared + ", id the post's, steam id -7\n" + top +
             "77\nboard 1 \" / Best ten\", " + cleared + ", id the post's, steam id -7\n"},
        {"a friends board left over", 1, 2, "a&b=c d", {4},
         global + "a%26b%3Dc%20d\nboard 0 \" / World\", " + cleared + ", id the post's, steam id -7\n"},
        {"another build without Steam reaches the friends board", 2, 1, "k-9_x.~", {4, 6},
         "board 2 \" / Friends\", " + cleared + ", id -7, steam id -7\n" + global +
             "k-9_x.~\nboard 0 \" / World\", " + cleared + ", id the post's, steam id -7\n"},
        {"a board out of range counts as the global one", 5, -3, nullptr, {4},
         global + "77\nboard -2 \" / World\", " + cleared + ", id the post's, steam id -7\n"},
        {"with Steam not running", 0, 0, nullptr, {4, 5, 6},
         "board 1 \" / Best ten\", " + cleared + ", id -7, steam id -7\nboard 2 \" / Friends\", " + cleared +
             ", id -7, steam id -7\nboard 0 \" / World\", " + cleared + ", id -7, steam id -7\n"},
    };
    gametest::EnvSetting address(kScoreServerSetting, server_.Url("").c_str());
    for (const BoardCase& bc : cases) {
        SCOPED_TRACE(bc.name);
        const std::string expected = WithServer(bc.expected, server_.Url(""));
        size_t sent = 0;
        // Counts the expected requests. The blank after "post" matters: "the post's" in the id
        // part must not be counted.
        for (size_t at = expected.find("post "); at != std::string::npos; at = expected.find("post ", at + 1)) ++sent;
        std::vector<httptest::ReceivedRequest> requests;
        EXPECT_EQ(RunBoards(bc, requests, sent), expected);
        // Stops here when the number is wrong, before the bodies are compared.
        ASSERT_EQ(requests.size(), sent);
        std::vector<std::string> bodies;
        for (const httptest::ReceivedRequest& r : requests) {
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.target, "/getScore.php");
            EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
            bodies.push_back(r.body);
        }
        // Each press's post reaches the server. The posts of presses one step
        // apart run at once, so they arrive in any order: the order of the
        // presses is the recorded calls' above.
        std::vector<std::string> want;
        for (size_t at = expected.find("getScore.php "); at != std::string::npos;
             at = expected.find("getScore.php ", at + 1)) {
            // 13 is the length of "getScore.php " with its blank. The rest up to the line's end is
            // the body, for example "type=top10&uid=77".
            const size_t from = at + 13;
            want.push_back(expected.substr(from, expected.find('\n', from) - from));
        }
        std::sort(bodies.begin(), bodies.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(bodies, want);
    }
}

// Without the press's conditions the board stays; without the server's
// address the title changes and nothing is asked.
TEST_F(GameRunDailyBoards, TheBoardStaysWithoutTheDailyPanelAndNothingIsAskedWithoutAServer) {
    // In the first two cases one condition is not met, so the rows stay as beforeStep filled them:
    // size 10 and ready 1. In the last one the board still moves from 0 to 1 and the rows are
    // cleared, but the id stays -7 because no post was started.
    const std::vector<BoardCase> cases = {
        {"the run not finished", 1, 0, nullptr, {4}, "board 0 \"none\", rows kept size 10 ready 1, id -7, steam id -7\n", 0, 1},
        {"the daily panel not shown", 1, 0, nullptr, {4}, "board 0 \"none\", rows kept size 10 ready 1, id -7, steam id -7\n", 1, 0},
        {"no server", 1, 0, nullptr, {4}, "board 1 \" / Best ten\", rows cleared size 0 ready 0, id -7, steam id -7\n"},
    };
    for (const BoardCase& bc : cases) {
        SCOPED_TRACE(bc.name);
        gametest::EnvSetting address(kScoreServerSetting, std::string(bc.name) == "no server" ? nullptr : server_.Url("").c_str());
        std::vector<httptest::ReceivedRequest> requests;
        EXPECT_EQ(RunBoards(bc, requests, 0), bc.expected);
        EXPECT_TRUE(requests.empty());
    }
}

// With Steam running (over the tests' fake client library) and drm_free 0,
// each board is a download of the leaderboard named by the run's date: the
// window around the player, ranks 1 to 10, the friends; the download's id is
// kept for the answer.
TEST(GameRunResults, WithSteamEachBoardIsADownloadOfTheDaysLeaderboard) {
    Steam_Reset();
    steamtest::UseOwnIdFile();
    steamfake::Library& library = steamfake::Library::Get("../engine/steam");
    library.Reset();
    // The name is the run's date with "_daily" behind it, and the game must ask for exactly that.
    // The handle 0x777 comes back as 1911 in the logged downloads.
    library.Control().boards.push_back(fakesteam::Board{"2026-12-19_daily", 0x777, {}, std::nullopt});
    Steam_SetLibrary(&library.Back(), library.Path().c_str());
    Steam_SetAppIdOverride(4321);
    LevelRun run;
    run.setUp = [](int32_t, CInstance* c) {
        script::SetGlobal(var::the_end, 1);
        script::SetGlobal(var::levelend, 0);
        script::SetGlobal(var::drm_free, 0);
        script::Set(c, var::daily_score_show, 1);
        // Starts on the friends board, so the three presses pass through 0, 1 and 2 and each kind
        // of download is asked once.
        script::Set(c, var::daily_board_type, 2);
        script::Set(c, var::steam_lb_score_id, -7);
        script::Set(c, var::lb_score_id, -7);
        SetText(c, var::server_seed_date, "2026-12-19");
        SetLanText(c, "global_leaderboard", "World");
        SetLanText(c, "top_10", "Best ten");
        SetLanText(c, "friends_leaderboard", "Friends");
    };
    for (int32_t frame : {4, 7, 10}) run.Press(frame, 0, var::key_dismis);
    // A download's id is not fixed, so the report says "new" when it is not negative and differs
    // from the last one seen. It starts at -7, the mark set above, so a first press that asked
    // nothing would show -7.
    double lastId = -7;
    run.afterStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4 && frame != 7 && frame != 10) return;
        const double id = script::Get(c, var::steam_lb_score_id);
        run.harness.Report("board " + Num(script::Get(c, var::daily_board_type)) + " " +
                           Text(c, var::daily_board_text) + ", steam id " + (id != lastId && id >= 0 ? "new" : Num(id)) +
                           ", id " + Num(script::Get(c, var::lb_score_id)));
        lastId = id;
    };
    // Steam's shut-down waits a second on the clock, which stands still in
    // a harness run: the run lets Steam go before the game ends, and first
    // reports what the game asked of the client library.
    run.harness.At(13, [&run, &library] {
        run.harness.Report(std::string("steam ") + (Steam_Initialised() ? "on" : "off"));
        // Keeps the lines that start with one of the two leaderboard calls; other calls to the
        // client library are no part of this test. One find serves all three downloads. The first
        // asks for 4 places above to 5 below the player, which is ten rows like ranks 1 to 10.
        for (const std::string& line : library.Control().log)
            if (line.rfind("FindLeaderboard", 0) == 0 || line.rfind("DownloadLeaderboard", 0) == 0)
                run.harness.Report(line);
        Steam_Reset();
    });
    const std::string report = run.Run(13);
    // Takes back the library, the app id and the id file, so that tests run later in the same
    // process do not meet the fake client.
    Steam_SetLibrary(nullptr, nullptr);
    Steam_SetAppIdOverride(0);
    Steam_Reset();
    steamtest::DropOwnIdFile();
    // 0x777 is the board's handle; the download kinds are 1 around the
    // player, 0 by rank and 2 the friends.
    EXPECT_EQ(report,
              "board 0 \" / World\", steam id new, id -7\nboard 1 \" / Best ten\", steam id new, id -7\n"
              "board 2 \" / Friends\", steam id new, id -7\nsteam on\nFindLeaderboard 2026-12-19_daily\n"
              "DownloadLeaderboardEntries 1911 1 -4 5\nDownloadLeaderboardEntries 1911 0 1 10\n"
              "DownloadLeaderboardEntries 1911 2 0 0\n");
}

}  // namespace run_results
