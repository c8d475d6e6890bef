// The pause key and the stone panel's slides through the real start-up: a
// start press opens the pause and the same step runs the paused branch; the
// panel eases in step by step and unlocks the menu one step after it
// arrives; the closing plays its sound once, and the step in which it ends
// already runs the level. Also the running level's order around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/run/PausePopupSupport.h"

namespace pause_popup {

using pausetest::Fixed;
using pausetest::LevelRun;
using pausetest::PopupLine;
using pausetest::RowLog;
namespace var = game::var;
namespace row = game::row;

constexpr double kOpen = 39, kClosed = -250;

std::string Line(double y, double time, int lock, int end, int close, int paused) {
    return "y " + Fixed(y) + " time " + Fixed(time, 4) + " lock " + std::to_string(lock) + " end " +
           std::to_string(end) + " close " + std::to_string(close) + " paused " + std::to_string(paused);
}

// The closing's place after `time` seconds: the opening's curve run back.
double ClosingY(double time, double length) {
    const double k = time / length;
    const double e = std::sin((1 - k * k) * 3.1415 * 0.5);
    return kOpen + (1 - e) * (kClosed - kOpen);
}

struct OpeningCase {
    const char* name;
    double dtr;
    double length;  // popup_lerp
    int moving;     // steps in which the panel moves before it is snapped
};

TEST(PausePopup, TheOpeningMovesThePanelSnapsItOneStepLaterAndUnlocksTheMenuInTheNext) {
    const OpeningCase cases[] = {
        {"default at dtr 1", 1, 0.4, 23},
        {"slower frames at dtr 2", 2, 0.4, 11},
        {"dtr 1.5", 1.5, 0.4, 15},
        {"a slide no longer than one step", 1, 0.01, 0},
    };
    for (const OpeningCase& k : cases) {
        SCOPED_TRACE(k.name);
        LevelRun run;
        pausetest::PausableLevel(run);
        const double length = k.length, dtr = k.dtr;
        auto pausable = run.setUp;
        run.setUp = [&run, pausable, length, dtr](int32_t frame, CInstance* c) {
            pausable(frame, c);
            script::Set(c, var::popup_lerp, length);
            *run.dtr = dtr;
        };
        run.Press(4, 0, var::key_start);
        const int32_t last = 4 + k.moving + 2;
        run.afterStep = [&run, last](int32_t frame, CInstance* c) {
            if (frame >= 4 && frame <= last) run.harness.Report(PopupLine(c));
        };
        std::string expected;
        const double step = k.dtr / 60;
        for (int i = 1; i <= k.moving; ++i)
            expected += Line(pausetest::Eased(kClosed, kOpen, (i - 1) * step, k.length), i * step, 1, 0, 0, 1) + "\n";
        expected += Line(kOpen, k.moving * step, k.moving > 0 ? 1 : 0, 0, 0, 1) + "\n";
        expected += Line(kOpen, 0, 0, 1, 0, 1) + "\n";
        expected += Line(kOpen, 0, 0, 1, 0, 1) + "\n";
        EXPECT_EQ(run.Run(last + 2), expected);
    }
}

TEST(PausePopup, TheFirstPausedStepShowsThePanelAtItsStartAndTheMotionEasesOut) {
    LevelRun run;
    pausetest::PausableLevel(run);
    run.Press(4, 0, var::key_start);
    run.afterStep = [&run](int32_t frame, CInstance* c) {
        if (frame >= 4 && frame <= 27) run.harness.Report(Fixed(script::Get(c, var::popup_stone_y_current)));
    };
    const std::string report = run.Run(30);
    std::vector<double> ys;
    for (size_t at = 0, next; (next = report.find('\n', at)) != std::string::npos; at = next + 1)
        ys.push_back(std::stod(report.substr(at, next - at)));
    ASSERT_EQ(ys.size(), 24u) << report;
    EXPECT_EQ(ys.front(), kClosed);
    // Fast at first, flat at the end, and still short of the open place before the snap.
    for (size_t i = 1; i + 1 < ys.size(); ++i) {
        EXPECT_GT(ys[i], ys[i - 1]) << i;
        if (i >= 2) {
            EXPECT_LT(ys[i] - ys[i - 1], ys[i - 1] - ys[i - 2]) << i;
        }
    }
    EXPECT_LT(ys[22], kOpen);
    EXPECT_GT(ys[22], kOpen - 1);
    EXPECT_EQ(ys[23], kOpen);
}

// The opening takes back only the lock it set: a lock of another value
// outlives the slide, and the menu stays shut.
TEST(PausePopup, TheOpeningReleasesOnlyALockOfOne) {
    LevelRun run;
    pausetest::PausableLevel(run);
    run.Press(4, 0, var::key_start);
    run.beforeStep = [](int32_t frame, CInstance*) {
        if (frame == 5) script::SetGlobal(var::menu_lock, 2);
        // The continue entry, confirmed: it is not heard.
        if (frame == 29) script::SetGlobal(var::popup_index, 2);
    };
    run.Press(29, 0, var::key_action);
    run.afterStep = [&run](int32_t frame, CInstance* c) {
        if (frame == 5 || frame == 27 || frame == 28 || frame == 29) run.harness.Report(PopupLine(c));
    };
    EXPECT_EQ(run.Run(31), Line(pausetest::Eased(kClosed, kOpen, 1 / 60.0, 0.4), 2 / 60.0, 2, 0, 0, 1) + "\n" +
                               Line(kOpen, 23 / 60.0, 2, 0, 0, 1) + "\n" + Line(kOpen, 0, 2, 1, 0, 1) + "\n" +
                               Line(kOpen, 0, 2, 1, 0, 1) + "\n");
}

TEST(PausePopup, ClosingTheOpenPopupPlaysItsSoundOnceAndItsLastStepRunsTheLevel) {
    LevelRun run;
    pausetest::PausableLevel(run);
    RowLog log;
    log.Watch(run, {{row::PauseGame, "PauseGame"},
                    {row::UnpauseGame, "UnpauseGame"},
                    {row::UISkullCalculate, "UISkullCalculate"},
                    {row::InputUsage, "InputUsage"}});
    run.Press(4, 0, var::key_start);
    run.Press(30, 0, var::key_start);
    // The step that ends the closing runs UnpauseGame before the run clock rebuilds its text.
    std::string clockAtUnpause;
    run.harness.WatchScript(row::UnpauseGame, [&run, &clockAtUnpause](CInstance* self, CInstance*, int, ScriptValue**) {
        if (!controllerstep::IsController(self) || run.harness.FramesStarted() - 1 != 53 || !clockAtUnpause.empty())
            return;
        clockAtUnpause = pausetest::Text(var::game_time);
    });
    run.beforeStep = [](int32_t frame, CInstance*) {
        if (frame == 53) pausetest::SetText(var::game_time, "before");
    };
    run.afterStep = [&run, &log, &clockAtUnpause](int32_t frame, CInstance* c) {
        if (frame == 53)
            run.harness.Report("clock at unpause " + clockAtUnpause + ", after " + pausetest::Text(var::game_time));
        if (frame < 30 || frame > 54) return;
        run.harness.Report(PopupLine(c) + " | " + pausetest::SoundsIn(run.harness, frame) + " | " + log.In(frame));
    };
    std::string expected;
    for (int j = 1; j <= 23; ++j)
        expected += Line(ClosingY((j - 1) / 60.0, 0.4), j / 60.0, 1, 0, 1, 1) + " | " + (j == 1 ? "404" : "") +
                    " | PauseGame PauseGame InputUsage\n";
    expected += "clock at unpause before, after 00:00:00\n";
    expected += Line(kClosed, 0, 0, 0, 0, 0) + " |  | PauseGame UnpauseGame UISkullCalculate\n";
    expected += Line(kClosed, 0, 0, 0, 0, 0) + " |  | UnpauseGame UnpauseGame UISkullCalculate\n";
    EXPECT_EQ(run.Run(56), expected);
}

TEST(PausePopup, StartWhileThePanelOpensSendsItBackFromWhereItIs) {
    LevelRun run;
    pausetest::PausableLevel(run);
    run.Press(4, 0, var::key_start);
    // Opening step 7: a tenth of a second of the slide is done.
    run.Press(10, 0, var::key_start);
    run.afterStep = [&run](int32_t frame, CInstance* c) {
        if (frame >= 9 && frame <= 16)
            run.harness.Report(PopupLine(c) + " | " + pausetest::SoundsIn(run.harness, frame));
    };
    std::string expected = Line(pausetest::Eased(kClosed, kOpen, 5 / 60.0, 0.4), 6 / 60.0, 1, 0, 0, 1) + " | \n";
    // The closing runs the tenth of a second back: the places the opening
    // passed, in reverse, then the end in its sixth step.
    for (int j = 1; j <= 5; ++j)
        expected += Line(pausetest::Eased(kClosed, kOpen, 0.1 - (j - 1) / 60.0, 0.4), 0.3 + j / 60.0, 1, 0, 1, 1) +
                    " | " + (j == 1 ? "404" : "") + "\n";
    expected += Line(kClosed, 0, 0, 0, 0, 0) + " | \n";
    expected += Line(kClosed, 0, 0, 0, 0, 0) + " | \n";
    EXPECT_EQ(run.Run(18), expected);
}

// What the pause key did in one step: the popup's flags, the menu's page and
// entry, and the sounds of that step.
std::string KeyOutcome(const LevelRun& run, int32_t frame, CInstance* c) {
    return "paused " + Fixed(script::GetGlobal(var::paused), 0) + " close " +
           Fixed(script::Get(c, var::popup_close), 0) + " depth " + Fixed(script::Get(c, var::pause_index_depth), 0) +
           " index " + Fixed(script::GetGlobal(var::popup_index), 0) + " sounds " +
           pausetest::SoundsIn(run.harness, frame);
}

struct KeyCase {
    const char* name;
    int32_t players;
    double tOn;
    std::vector<int32_t> slots;
    std::vector<std::pair<int32_t, const VariableRefEntry*>> presses;  // (frame, key) by the case's slot
    int32_t slot;                                                      // who presses
    int32_t pageFrame;     // before this frame the menu shows a player's page (0: never)
    int32_t noPauseFrame;  // from this frame can_pause is 0 (0: never)
    int32_t lookFrame;     // the step reported
    const char* expected;
};

TEST(PausePopup, ThePauseKeyOpensStepsBackOrClosesByRunAndPage) {
    const VariableRefEntry* start = &var::key_start;
    const VariableRefEntry* back = &var::key_back;
    // name, players, tournament, slots, presses, presser, page frame, no-pause frame, look frame, outcome
    const KeyCase cases[] = {
        {"start opens the pause", 1, 0, {}, {{5, start}}, 0, 0, 0, 5,
         "paused 1 close 0 depth 0 index 2 sounds 403"},
        {"no pausing: start opens nothing", 1, 0, {}, {{5, start}}, 0, 0, 4, 5,
         "paused 0 close 0 depth 0 index -1 sounds "},
        {"back opens nothing", 1, 0, {}, {{5, back}}, 0, 0, 0, 5,
         "paused 0 close 0 depth 0 index -1 sounds "},
        {"back closes the open popup", 1, 0, {}, {{4, start}, {30, back}}, 0, 0, 0, 30,
         "paused 1 close 1 depth 0 index 2 sounds 404"},
        {"start closes the open popup of two players", 2, 0, {}, {{4, start}, {30, start}}, 1, 0, 0, 30,
         "paused 1 close 1 depth 0 index 1 sounds 404"},
        {"start during the closing does nothing", 1, 0, {}, {{4, start}, {30, start}, {35, start}}, 0, 0, 0, 35,
         "paused 1 close 1 depth 0 index 2 sounds "},
        {"the closing ends although pausing stopped", 1, 0, {}, {{4, start}, {30, start}}, 0, 0, 31, 53,
         "paused 0 close 0 depth 0 index 2 sounds "},
        {"a player's page: start steps back", 2, 0, {}, {{4, start}, {30, start}}, 1, 29, 0, 30,
         "paused 1 close 0 depth 0 index 1 sounds 181"},
        {"a player's page: back steps back", 2, 0, {1, 3}, {{4, start}, {30, back}}, 3, 29, 0, 30,
         "paused 1 close 0 depth 0 index 1 sounds 181"},
        {"a player's page in a tournament: start closes", 2, 1, {}, {{4, start}, {30, start}}, 0, 29, 0, 30,
         "paused 1 close 1 depth 1 index 1 sounds 404"},
        {"a page left set with one player: start closes", 1, 0, {}, {{4, start}, {30, start}}, 0, 29, 0, 30,
         "paused 1 close 1 depth 1 index 2 sounds 404"},
        {"the last slot alone opens", 2, 0, {1, 3}, {{5, start}}, 3, 0, 0, 5,
         "paused 1 close 0 depth 0 index 1 sounds 403"},
    };
    for (const KeyCase& k : cases) {
        SCOPED_TRACE(k.name);
        LevelRun run;
        run.level.players = k.players;
        run.level.tOn = k.tOn;
        run.level.slots = k.slots;
        pausetest::PausableLevel(run);
        auto pausable = run.setUp;
        run.setUp = [pausable](int32_t frame, CInstance* c) {
            pausable(frame, c);
            script::SetGlobal(var::popup_index, -1);
            script::Set(c, var::pause_index_depth, 0);
        };
        for (const auto& [frame, key] : k.presses) run.Press(frame, k.slot, *key);
        const int32_t pageFrame = k.pageFrame, noPauseFrame = k.noPauseFrame, look = k.lookFrame;
        run.beforeStep = [pageFrame, noPauseFrame](int32_t frame, CInstance* c) {
            if (frame == pageFrame) script::Set(c, var::pause_index_depth, 1);
            if (noPauseFrame && frame >= noPauseFrame) script::SetGlobal(var::can_pause, 0);
        };
        run.afterStep = [&run, look](int32_t frame, CInstance* c) {
            if (frame == look) run.harness.Report(KeyOutcome(run, frame, c));
        };
        EXPECT_EQ(run.Run(look + 2), std::string(k.expected) + "\n");
    }
}

// The running level's step order around the pause.
TEST(RunningLevelOrder, AStartPressThatOpensThePauseRunsThePausedBranchInTheSameStep) {
    LevelRun run;
    pausetest::PausableLevel(run);
    RowLog log;
    log.Watch(run, {{row::GamePauseInitiate, "GamePauseInitiate"},
                    {row::PauseGame, "PauseGame"},
                    {row::UnpauseGame, "UnpauseGame"},
                    {row::UISkullCalculate, "UISkullCalculate"},
                    {row::InputUsage, "InputUsage"}});
    run.Press(5, 0, var::key_start);
    // The paused branch ends by setting the hint spacing; the level branch leaves it.
    run.beforeStep = [](int32_t, CInstance* c) { script::Set(c, var::ui_hints, 999); };
    run.afterStep = [&run, &log](int32_t frame, CInstance* c) {
        if (frame < 4 || frame > 6) return;
        run.harness.Report(log.In(frame) + " | time " + Fixed(script::Get(c, var::popup_time), 4) + " lock " +
                           Fixed(script::GetGlobal(var::menu_lock), 0) + " hints " +
                           Fixed(script::Get(c, var::ui_hints), 0));
    };
    EXPECT_EQ(run.Run(8),
              "UnpauseGame UnpauseGame UISkullCalculate | time 0.0000 lock 0 hints 999\n"
              "UnpauseGame GamePauseInitiate PauseGame InputUsage | time 0.0167 lock 1 hints 160\n"
              "PauseGame PauseGame InputUsage | time 0.0333 lock 1 hints 160\n");
}

}  // namespace pause_popup
