// The pause menu's confirm press through the real start-up: which entry
// does what in a tournament, with one player and with more; the players
// entry's page and the row it opens on; continue, restart and quit, with
// the save written and the hand-over to loading, which lets the rest of the
// step run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/io/LoadSavePaths.h"
#include "game/run/GameStateBlocks.h"
#include "tests/game/run/PausePopupSupport.h"

namespace pause_confirm {

using pausetest::Fixed;
using pausetest::LevelRun;
using pausetest::RowLog;
namespace var = game::var;
namespace row = game::row;

// The popup opened by a start press in frame 4 is open from frame 28 on.
constexpr int32_t kOpenedBy = 4, kConfirm = 30;

// A level whose pause is open by frame kConfirm, with the entry highlighted
// just before it and the players' columns filled as the pause's opening
// fills them (set the level's players first).
void OpenPause(LevelRun& run, double entry) {
    // The set-up hook found in run after this call is copied into the new one, so both run, the
    // level's own first. A test that assigns run.setUp after OpenPause would drop both. Anything
    // the pause needs from run.level, above all the slots, has to be set before OpenPause is
    // called, since the start press is placed right away.
    pausetest::PausableLevel(run);
    auto pausable = run.setUp;
    run.setUp = [pausable](int32_t frame, CInstance* c) {
        pausable(frame, c);
        // Known start values, so that Outcome can tell an untouched variable from a written one.
        // The -1 is neither of the two load types the tests expect, 0 for quit and 1 for restart,
        // so a menu press that changed nothing still reads "load -1".
        script::Set(c, var::pause_index_depth, 0);
        script::Set(c, var::load_type, -1);
        script::Set(c, var::start_loading, 0);
        // The run's finds by player number, which the run's inventory keeps.
        for (int32_t p = 0; p < 4; ++p) {
            // Both counts start at zero for each of the four player numbers, which leaves the
            // players' page nothing to show unless a test fills the counts itself, as the page
            // test does at frame kConfirm.
            script::SetGlobal(var::artefacts_found, 0, p);
            script::SetGlobal(var::list_items_found, 0, p);
        }
    };
    // The first slot in use presses start. With an empty slot list that is slot 0; with slots {1,
    // 3} it is slot 1, because a press from slot 0 would come from a player who is not in the
    // level.
    run.Press(kOpenedBy, run.level.slots.empty() ? 0 : run.level.slots.front(), var::key_start);
    // A hook installed before OpenPause is kept and called last, so it can still override the
    // entry set here. A test that assigns beforeStep afterwards must call this one itself, or the
    // columns and the highlighted entry are not set.
    auto earlier = run.beforeStep;
    // The hook holds run by reference and is stored in that same run, so run must stay where it is
    // for as long as it is used. The entry and the earlier hook are held by value and outlive this
    // function's own variables.
    run.beforeStep = [&run, earlier, entry](int32_t frame, CInstance* c) {
        if (frame == kOpenedBy) {
            int32_t column = 0;
            // Columns are packed: a slot without a player has a negative id and takes no column.
            // With slots {1, 3} the player of slot 1 lands in column 0 and the one of slot 3 in
            // column 1, so a column number is not a slot number.
            for (double id : run.playerIds)
                if (id >= 0) script::Set(c, var::pause_player, id, script::Element(column++, 0));
        }
        // Written right before the confirming step rather than at the opening, so nothing the menu
        // does in the frames between can move the highlight away from the entry under test. The
        // check on the earlier hook is needed because calling an empty std::function throws.
        if (frame == kConfirm) script::SetGlobal(var::popup_index, entry);
        if (earlier) earlier(frame, c);
    };
}

// Puts everything a confirmation can change into one line, in the order kActions spells it. The
// sounds come last, so a frame without any ends in "sounds " with its trailing space, and the
// expected texts have to keep that space.
std::string Outcome(const LevelRun& run, int32_t frame, CInstance* c) {
    using script::Get;
    return "close " + Fixed(Get(c, var::popup_close), 0) + " depth " + Fixed(Get(c, var::pause_index_depth), 0) +
           " state " + Fixed(Get(c, var::state), 0) + " loading " + Fixed(Get(c, var::start_loading), 0) + " load " +
           Fixed(Get(c, var::load_type), 0) + " sounds " + pausetest::SoundsIn(run.harness, frame);
}

// The full outcome line for each action. State 1210 is the running level and 1211 the loading; 179
// is the confirm sound. Continue and page stay in 1210 and differ in close and depth, while
// restart and quit share everything but the load type.
const std::map<std::string, std::string> kActions = {
    {"none", "close 0 depth 0 state 1210 loading 0 load -1 sounds "},
    {"page", "close 0 depth 1 state 1210 loading 0 load -1 sounds 179"},
    {"continue", "close 1 depth 0 state 1210 loading 0 load -1 sounds 179"},
    {"restart", "close 0 depth 0 state 1211 loading 1 load 1 sounds 179"},
    {"quit", "close 0 depth 0 state 1211 loading 1 load 0 sounds 179"},
};

// One press situation. The meaning of an entry number depends on tOn and players together, so the
// same number stands in several cases with different actions: entry 1 restarts a tournament, does
// nothing with one player and continues with two.
struct EntryCase {
    const char* name;
    double tOn;
    int32_t players;
    std::vector<int32_t> slots;
    double entry;
    // More than one press may fall in the same frame, and an empty list means none. The keys are
    // pointers to the variable entries because the press is made through a variable, not through a
    // key code.
    std::vector<std::pair<int32_t, const VariableRefEntry*>> confirms;  // (slot, key) pressed at kConfirm
    const char* action;
};

// Continue, restart and quit are 0, 1, 2 in a tournament and 1, 2, 3 with two players. One player
// has them at 2, 3, 4, since both 0 and 1 do nothing there. The number just past each menu's last
// entry is tried for tournaments and two players, so an off-by-one shift in either direction shows
// up as a wrong action.
TEST(PauseConfirm, EachEntryDoesItsActionByTheKindOfRun) {
    const VariableRefEntry* a = &var::key_action;
    const VariableRefEntry* a2 = &var::key_action2;
    const EntryCase cases[] = {
        {"tournament: 0 continues", 1, 2, {}, 0, {{0, a}}, "continue"},
        {"tournament: 1 restarts", 1, 2, {}, 1, {{1, a}}, "restart"},
        {"tournament: 2 quits", 1, 2, {}, 2, {{0, a2}}, "quit"},
        {"tournament: 3 is no entry", 1, 2, {}, 3, {{0, a}}, "none"},
        {"one player: 0 is the players entry, which does nothing", 0, 1, {}, 0, {{0, a}}, "none"},
        {"one player: 1 is no entry", 0, 1, {}, 1, {{0, a}}, "none"},
        {"one player: 2 continues", 0, 1, {}, 2, {{0, a}}, "continue"},
        {"one player: 3 restarts", 0, 1, {}, 3, {{0, a2}}, "restart"},
        {"one player: 4 quits", 0, 1, {}, 4, {{0, a}}, "quit"},
        {"two players: 0 opens a page", 0, 2, {}, 0, {{1, a}}, "page"},
        {"two players: 1 continues", 0, 2, {}, 1, {{0, a}}, "continue"},
        {"two players: 2 restarts", 0, 2, {}, 2, {{0, a}}, "restart"},
        {"two players: 3 quits", 0, 2, {}, 3, {{1, a2}}, "quit"},
        {"two players: 4 is no entry", 0, 2, {}, 4, {{0, a}}, "none"},
        {"the last slot confirms alone", 0, 2, {1, 3}, 1, {{3, a2}}, "continue"},
        {"two presses make one action", 0, 2, {}, 1, {{0, a}, {1, a2}}, "continue"},
        {"no press, no action", 0, 2, {}, 1, {}, "none"},
        {"another key is no confirmation", 0, 2, {}, 1, {{0, &var::key_dismis}}, "none"},
    };
    // Each case gets a run of its own, so no popup, sound or state carries over from the case
    // before. The level's fields are filled before OpenPause, which reads the slots, and the
    // confirm presses are added after it.
    for (const EntryCase& k : cases) {
        SCOPED_TRACE(k.name);
        LevelRun run;
        run.level.tOn = k.tOn;
        run.level.players = k.players;
        run.level.slots = k.slots;
        OpenPause(run, k.entry);
        for (const auto& [slot, key] : k.confirms) run.Press(kConfirm, slot, *key);
        run.afterStep = [&run](int32_t frame, CInstance* c) {
            if (frame == kConfirm) run.harness.Report(Outcome(run, frame, c));
        };
        // The run goes past frame kConfirm so that its report is made. The whole output is
        // compared, so a second report would fail as well. The lookup with at() throws on a
        // misspelled action instead of comparing with an empty text.
        EXPECT_EQ(run.Run(kConfirm + 2), kActions.at(k.action) + "\n");
    }
}

// Two ways a press must be ignored although the highlighted entry would act: the menu lock during
// the opening, and a depth above 0, which means that a page is open over the menu.
TEST(PauseConfirm, APressWhileTheMenuIsLockedOrOnAPageDoesNothing) {
    {
        SCOPED_TRACE("while the panel opens");
        LevelRun run;
        OpenPause(run, 2);
        // This replaces OpenPause's hook on purpose without calling it. Frame 10 lies between the
        // start press in frame 4 and the open popup at frame 28, so entry 2, which continues with
        // one player, has to be highlighted here instead of at kConfirm. The run ends before that
        // frame.
        run.beforeStep = [](int32_t frame, CInstance*) {
            if (frame == 10) script::SetGlobal(var::popup_index, 2);
        };
        run.Press(10, 0, var::key_action);
        run.afterStep = [&run](int32_t frame, CInstance* c) {
            // The lock is reported along with the outcome to prove that the press fell in the
            // locked time. Without it the case would also pass if the popup had not opened at all.
            if (frame == 10)
                run.harness.Report(Outcome(run, frame, c) + " lock " + Fixed(script::GetGlobal(var::menu_lock), 0));
        };
        EXPECT_EQ(run.Run(12), kActions.at("none") + " lock 1\n");
    }
    {
        SCOPED_TRACE("on a player's page");
        LevelRun run;
        run.level.players = 2;
        OpenPause(run, 0);
        auto earlier = run.beforeStep;
        run.beforeStep = [earlier](int32_t frame, CInstance* c) {
            earlier(frame, c);
            // Set after the earlier hook and before the step, so the press of this frame meets
            // depth 1. With two players entry 0 would otherwise open a page.
            if (frame == kConfirm) script::Set(c, var::pause_index_depth, 1);
        };
        run.Press(kConfirm, 0, var::key_action);
        run.afterStep = [&run](int32_t frame, CInstance* c) {
            if (frame == kConfirm) run.harness.Report(Outcome(run, frame, c));
        };
        // Depth 1 is what opening a page leaves too, so the missing sound 179 is what tells an
        // ignored press from one that was acted on. The "none" line of kActions does not fit
        // because it expects depth 0.
        EXPECT_EQ(run.Run(kConfirm + 2), "close 0 depth 1 state 1210 loading 0 load -1 sounds \n");
    }
}

TEST(PauseConfirm, ContinueStartsTheClosingThatEndsThePause) {
    LevelRun run;
    OpenPause(run, 2);
    run.Press(kConfirm, 0, var::key_action);
    run.afterStep = [&run](int32_t frame, CInstance* c) {
        // Four samples: the press itself, the first closing step, the last step still closing and
        // the one that ends the pause. At 1/60 s a step the time reads 1/60 = 0.0167 in the first
        // and 23/60 = 0.3833 in the third. The 24th step completes 0.4 s and resets time, lock,
        // close and paused together.
        if (frame == kConfirm || frame == kConfirm + 1 || frame == kConfirm + 23 || frame == kConfirm + 24)
            run.harness.Report(pausetest::PopupLine(c) + " | " + pausetest::SoundsIn(run.harness, frame));
    };
    // The open popup's time is 0 and stays 0; the closing runs its full
    // length from the next step, with its own sound.
    EXPECT_EQ(run.Run(kConfirm + 26),
              "y 39.000 time 0.0000 lock 0 end 0 close 1 paused 1 | 179\n"
              "y 39.000 time 0.0167 lock 1 end 0 close 1 paused 1 | 404\n"
              "y -178.253 time 0.3833 lock 1 end 0 close 1 paused 1 | \n"
              "y -250.000 time 0.0000 lock 0 end 0 close 0 paused 0 | \n");
}

// The expected text starts with the row: v 1 is the artefacts row and v 0 the items row. The two
// flags after it say which description needs a refresh, and both stay 0 when the player has found
// nothing.
struct PageCase {
    const char* name;
    double artefacts, items;  // found by the shown player
    const char* expected;
};

// The players entry, called as the paused step calls it: the page of the
// highlighted column opens on the artefacts row or falls back to the items
// row, and says which description to refresh.
TEST(PauseConfirm, ThePlayersEntryOpensTheColumnsPageOnTheRowWithSomethingInIt) {
    const PageCase cases[] = {
        {"artefacts", 2, 0, "v 1 artefact 1 item 0 select 1 h2 0 depth 1 sounds 179"},
        {"items only", 0, 3, "v 0 artefact 0 item 1 select 1 h2 0 depth 1 sounds 179"},
        {"both", 1, 1, "v 1 artefact 1 item 0 select 1 h2 0 depth 1 sounds 179"},
        {"nothing", 0, 0, "v 1 artefact 0 item 0 select 1 h2 0 depth 1 sounds 179"},
    };
    for (const PageCase& k : cases) {
        SCOPED_TRACE(k.name);
        LevelRun run;
        run.level.players = 2;
        run.level.slots = {0, 3};
        OpenPause(run, 0);
        const double artefacts = k.artefacts, items = k.items;
        run.afterStep = [&run, artefacts, items](int32_t frame, CInstance* c) {
            if (frame != kConfirm) return;
            using namespace script;
            // Column 1 shows the player of slot 3, whose number is 3; the
            // others' counts are the opposite, so a wrong index shows.
            Set(c, var::pause_player, run.playerIds[0], Element(0, 0));
            Set(c, var::pause_player, run.playerIds[3], Element(1, 0));
            for (int32_t p = 0; p < 4; ++p) {
                // For "items only" player 3 has 0 artefacts and 3 items while the others have 1
                // and 0. Reading by column number 1 instead of player number 3 would then choose
                // row 1 instead of 0. Truth turns a count such as 2 into 1 first, so the others'
                // value is 0 or 1.
                SetGlobal(var::artefacts_found, p == 3 ? artefacts : 1 - Truth(artefacts), p);
                SetGlobal(var::list_items_found, p == 3 ? items : 1 - Truth(items), p);
            }
            // Column 1 is highlighted. Its own h2 index starts at 5 and must come back as 0, and
            // the row starts at -1, a value no case expects, so a row left unwritten is noticed.
            SetGlobal(var::popup_h_index, 1);
            SetGlobal(var::popup_h2_index, 5, 1);
            SetGlobal(var::popup_v_index, -1);
            // The key is set on the player by hand because the call is made outside the step. It
            // is cleared right after, so that the next frame does not see it as held.
            Set(run.PlayerIn(0), var::key_action, 1);
            runstate::GameStateLocals locals;
            runstate::PauseConfirm(c, c, locals);
            Set(run.PlayerIn(0), var::key_action, 0);
            run.harness.Report(
                "v " + Fixed(GetGlobal(var::popup_v_index), 0) + " artefact " +
                Fixed(locals.artefactSelectionChanged, 0) + " item " + Fixed(locals.itemSelectionChanged, 0) +
                " select " + Fixed(Get(c, var::pause_player_select), 0) + " h2 " +
                Fixed(GetGlobal(var::popup_h2_index, 1), 0) + " depth " + Fixed(Get(c, var::pause_index_depth), 0) +
                " sounds " + pausetest::SoundsIn(run.harness, frame));
        };
        EXPECT_EQ(run.Run(kConfirm + 2), std::string(k.expected) + "\n");
    }
}

// Both flags start as 1 here, so the zeros can only come from the call. Frame 10 is tried while
// the panel is still moving and kConfirm when it is fully open, because the clearing must not
// depend on the animation.
TEST(PauseConfirm, EveryPausedStepClearsTheSelectionFlagsAsThePanelOpens) {
    LevelRun run;
    OpenPause(run, 2);
    run.afterStep = [&run](int32_t frame, CInstance* c) {
        if (frame != 10 && frame != kConfirm) return;
        runstate::GameStateLocals locals;
        locals.itemSelectionChanged = 1;
        locals.artefactSelectionChanged = 1;
        // The extra call must not push the animation ahead of the run's own steps, so the time is
        // taken before it and put back after it.
        const double time = script::Get(c, var::popup_time);
        runstate::PopupOpening(c, c, locals);
        script::Set(c, var::popup_time, time);
        run.harness.Report(Fixed(locals.itemSelectionChanged, 0) + " " + Fixed(locals.artefactSelectionChanged, 0));
    };
    EXPECT_EQ(run.Run(kConfirm + 1), "0 0\n0 0\n");
}

}  // namespace pause_confirm

namespace pause_confirm {

// Builds the path from the controller's own working directory and resolves it with the game's
// function, so the tests look for the very file the save writes. It needs the controller of a
// started run. A null folder text counts as an empty one.
std::string SavePath(CInstance* c) {
    script::Value folder;
    script::Read(c, var::working_directory.slot, *folder);
    const std::string name = std::string(folder->GetStringText() ? folder->GetStringText() : "") + "gamedata.sav";
    char path[4096];
    LoadSave_ResolveSavePath(path, sizeof path, name.c_str());
    return path;
}

// Restart and quit hand over to loading in the confirming step, and the
// blocks after the confirmation still run in it: the rows of the paused
// branch's end are called and the hint spacing is set. The controller runs
// the loading state from the next step on.
TEST(RunningLevelOrder, AHandOverToLoadingLetsTheRestOfTheStepRun) {
    for (const double entry : {3.0, 4.0}) {
        SCOPED_TRACE(entry == 3 ? "restart" : "quit");
        LevelRun run;
        OpenPause(run, entry);
        RowLog log;
        // The log lists the watched calls of a frame in the order they happen. LoadingState is
        // watched to show that it is absent in the confirming frame, and GameState to show that it
        // is absent in the next.
        log.Watch(run, {{row::GameState, "GameState"},
                        {row::LoadingState, "LoadingState"},
                        {row::UnlockItems, "UnlockItems"},
                        {row::SaveNow, "SaveNow"},
                        {row::InputUsage, "InputUsage"}});
        auto earlier = run.beforeStep;
        run.beforeStep = [earlier](int32_t frame, CInstance* c) {
            earlier(frame, c);
            // A marker the game does not use in this test: reading 160 after the step proves that
            // the block setting the hint spacing ran after the state had already changed to 1211.
            if (frame == kConfirm) script::Set(c, var::ui_hints, 999);
        };
        run.Press(kConfirm, 0, var::key_action);
        run.afterStep = [&run, &log](int32_t frame, CInstance* c) {
            if (frame < kConfirm || frame > kConfirm + 1) return;
            run.harness.Report(log.In(frame) + " | state " + Fixed(script::Get(c, var::state), 0) + " hints " +
                               Fixed(script::Get(c, var::ui_hints), 0));
        };
        EXPECT_EQ(run.Run(kConfirm + 3),
                  "GameState UnlockItems SaveNow InputUsage | state 1211 hints 160\n"
                  "LoadingState | state 1211 hints 160\n");
    }
}

struct LeaveCase {
    const char* name;
    double run;  // kind of run
    double tOn;
    double settingsRounds;  // tournament length setting
    double entry;           // with one player 3 restarts and 4 quits; in a tournament 1 and 2
    const char* expected;
};

// Restart and quit: the unlocks then the save, all sounds stopped, the
// confirm sound, and the loading state with what it needs to know.
TEST(PauseConfirm, RestartAndQuitSaveResetWhatTheyResetAndGoToLoading) {
    const char* kSaved = "saved UnlockItems SaveNow stopped";
    const char* kKeptRun = " | level 4 2 -1 3 1 doors 1 1 1 revive 2";
    const char* kResetRun = " | level 0 0 -1 0 0 doors 0 0 0 revive -1";
    const LeaveCase cases[] = {
        {"restart a normal run", 0, 0, 2, 3, "load 1 seed new"},
        {"restart a seeded run", 1, 0, 2, 3, "load 1 seed kept"},
        {"restart a daily run", 2, 0, 2, 3, "load 1 seed kept"},
        {"restart a challenge run", 3, 0, 2, 3, "load 1 seed new"},
        {"quit a normal run", 0, 0, 2, 4, "load 0 seed kept"},
        {"restart a tournament of setting 0", 0, 1, 0, 1, "load 1 seed kept rounds 1"},
        {"restart a tournament of setting 1", 0, 1, 1, 1, "load 1 seed kept rounds 2"},
        {"restart a tournament of setting 2", 0, 1, 2, 1, "load 1 seed kept rounds 3"},
        {"restart a tournament of setting 3", 0, 1, 3, 1, "load 1 seed kept rounds 5"},
        {"restart a tournament of setting 4", 0, 1, 4, 1, "load 1 seed kept rounds 10"},
        {"restart a tournament of another setting", 0, 1, 7, 1, "load 1 seed kept rounds 42"},
        {"quit a tournament", 0, 1, 4, 2, "load 0 seed kept rounds 42"},
    };
    for (const LeaveCase& k : cases) {
        SCOPED_TRACE(k.name);
        LevelRun run;
        run.level.run = k.run;
        run.level.tOn = k.tOn;
        run.level.players = k.tOn ? 2 : 1;
        run.harness.SetSeed(67);
        OpenPause(run, k.entry);
        RowLog log;
        log.Watch(run, {{row::UnlockItems, "UnlockItems"}, {row::SaveNow, "SaveNow"}});
        const double settings = k.settingsRounds;
        auto earlier = run.beforeStep;
        run.beforeStep = [earlier, settings](int32_t frame, CInstance* c) {
            earlier(frame, c);
            if (frame != kConfirm) return;
            using namespace script;
            // Removed right before the step, so a file found afterwards was written by this very
            // step and not by an earlier run. Removing a file that is not there is no error.
            std::filesystem::remove(SavePath(c));
            // This seed lies above 999999999, the top of the range for new ones, so a drawn seed
            // can't equal it by chance and "kept" and "new" stay distinct.
            SetGlobal(var::seed, 123456789012.0);
            SetGlobal(var::settings_rounds, settings);
            SetGlobal(var::rounds, 42);
            SetGlobal(var::round_current, 3);
            for (int32_t p = 0; p < 4; ++p) SetGlobal(var::points_p, 7 + p, p);
            const std::pair<const VariableRefEntry*, double> position[] = {
                {&var::level_number, 4},     {&var::level_location, 2},     {&var::world_number_new, -1},
                {&var::level_number_new, 3}, {&var::level_location_new, 1}, {&var::boss_doors, 1},
                {&var::workshop_doors, 1},   {&var::secret_doors, 1},       {&var::player_to_revive, 2}};
            for (const auto& [v, value] : position) SetGlobal(*v, value);
        };
        run.Press(kConfirm, 0, var::key_action);
        const bool tournament = k.tOn != 0;
        run.afterStep = [&run, &log, tournament](int32_t frame, CInstance* c) {
            if (frame != kConfirm) return;
            using namespace script;
            bool stopped = false;
            for (const gameharness::BuiltinCall& call : run.harness.soundChanges)
                stopped |= call.frame == frame && call.function == "audio_stop_all";
            std::string line = std::string(std::filesystem::exists(SavePath(c)) ? "saved " : "no save ") +
                               log.In(frame) + (stopped ? " stopped" : " playing on") + " | state " +
                               Fixed(Get(c, var::state), 0) + " loading " + Fixed(Get(c, var::start_loading), 0) +
                               " sounds " + pausetest::SoundsIn(run.harness, frame) + " | load " +
                               Fixed(Get(c, var::load_type), 0);
            const double seed = GetGlobal(var::seed);
            // The third branch prints the number itself, so a seed that is neither the old one nor
            // a whole number in range is visible in the failure text.
            if (Eq(seed, 123456789012.0))
                line += " seed kept";
            else if (seed >= 0 && seed <= 999999999 && seed == std::floor(seed))
                line += " seed new";
            else
                line += " seed " + Fixed(seed, 0);
            if (tournament) {
                line += " rounds " + Fixed(GetGlobal(var::rounds), 0) + " round " +
                        Fixed(GetGlobal(var::round_current), 0) + " points";
                for (int32_t p = 0; p < 4; ++p) line += " " + Fixed(GetGlobal(var::points_p, p), 0);
            }
            line += " | level";
            for (const VariableRefEntry* v : {&var::level_number, &var::level_location, &var::world_number_new,
                                              &var::level_number_new, &var::level_location_new})
                line += " " + Fixed(GetGlobal(*v), 0);
            line += " doors";
            for (const VariableRefEntry* v : {&var::boss_doors, &var::workshop_doors, &var::secret_doors})
                line += " " + Fixed(GetGlobal(*v), 0);
            line += " revive " + Fixed(GetGlobal(var::player_to_revive), 0);
            run.harness.Report(line);
        };
        // The expected line is put together in the order it is reported: the common part, the
        // case's own text, round and points for a tournament, then the level position. Only a
        // restart outside a tournament resets that position; every other case keeps what the hook
        // wrote.
        std::string expected = std::string(kSaved) + " | state 1211 loading 1 sounds 179 | " + k.expected;
        const bool restart = k.tOn ? k.entry == 1 : k.entry == 3;
        if (k.tOn) expected += restart ? " round 0 points 0 0 0 0" : " round 3 points 7 8 9 10";
        expected += restart && !k.tOn ? kResetRun : kKeptRun;
        EXPECT_EQ(run.Run(kConfirm + 2), expected + "\n");
    }
}

// The new seed of a restart comes from the engine's generator: another
// generator seed draws another run seed, and each stays a whole number in range.
TEST(PauseConfirm, ARestartDrawsANewSeedForEachGeneratorSeed) {
    std::vector<std::string> seeds;
    for (const uint32_t generator : {1u, 2u, 3u}) {
        LevelRun run;
        run.harness.SetSeed(generator);
        OpenPause(run, 3);
        run.Press(kConfirm, 0, var::key_action);
        run.afterStep = [&run](int32_t frame, CInstance*) {
            if (frame == kConfirm) run.harness.Report(Fixed(script::GetGlobal(var::seed), 0));
        };
        std::string seed = run.Run(kConfirm + 2);
        // This check has to come before the last character is cut off, since pop_back on an empty
        // string is undefined. ASSERT leaves the test at once, where EXPECT would go on. The
        // character removed is the line break that ends each report.
        ASSERT_FALSE(seed.empty());
        seed.pop_back();
        const double value = std::stod(seed);
        EXPECT_TRUE(value >= 0 && value <= 999999999) << seed;
        seeds.push_back(seed);
    }
    EXPECT_NE(seeds[0], seeds[1]);
    EXPECT_NE(seeds[1], seeds[2]);
}

// Quit fades the music out when there is music, and leaves all the same when there is none.
constexpr int32_t kMusic = game::object::o_music;

TEST(PauseConfirm, QuitFadesTheMusicOutWhenThereIsMusic) {
    for (const bool music : {true, false}) {
        SCOPED_TRACE(music ? "music" : "no music");
        LevelRun run;
        OpenPause(run, 4);
        auto earlier = run.beforeStep;
        run.beforeStep = [earlier, music](int32_t frame, CInstance* c) {
            earlier(frame, c);
            if (frame != kConfirm) return;
            script::Value r;
            const bool any = script::Truth(script::BuiltinReal(c, c, game::builtin::instance_exists, kMusic));
            // The start-up may or may not have left a music instance, so one is made only when
            // none exists and the report shows exactly one. The opposite case destroys each live
            // instance, after which quitting has nothing to fade.
            if (music && !any) script::Builtin(c, c, r, game::builtin::instance_create_depth, 0, 0, 0, kMusic);
            if (!music) {
                for (int32_t id : gameharness::LiveInstances(kMusic))
                    if (CInstance* m = InstanceHash::Find(id)) {
                        CInstance* self = m;
                        CInstance* other = c;
                        script::Builtin(self, other, r, game::builtin::instance_destroy);
                    }
            }
            // Full volume before the step, so the 0 reported afterwards was set by quitting.
            // Without music the report is the bare word, and state 1211 with load 0 shows that
            // leaving does not depend on it.
            script::SetOf(kMusic, var::fade_volume, 1);
        };
        run.Press(kConfirm, 0, var::key_action);
        run.afterStep = [&run](int32_t frame, CInstance* c) {
            if (frame != kConfirm) return;
            std::string line = "music";
            for (int32_t id : gameharness::LiveInstances(kMusic))
                line += " " + Fixed(script::Get(InstanceHash::Find(id), var::fade_volume), 0);
            run.harness.Report(line + " | state " + Fixed(script::Get(c, var::state), 0) + " load " +
                               Fixed(script::Get(c, var::load_type), 0));
        };
        EXPECT_EQ(run.Run(kConfirm + 2), std::string(music ? "music 0" : "music") + " | state 1211 load 0\n");
    }
}

}  // namespace pause_confirm
