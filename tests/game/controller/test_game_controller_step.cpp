// The controller's Step through the real start-up: the pause bookkeeping,
// then the state script by the truncated index in `state`, a new state from
// the next step; and each of the controller's events runs its own script.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace controller_step {

using gameharness::GameHarness;
namespace var = game::var;
const int32_t kStates[] = {1209, 1210, 1211, 1212, 1224};

std::string Num(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", d);
    return text;
}

bool IsController(CInstance* self) { return self && self->objectIndex == game::object::o_MainController; }

// Every state row reports when it runs, with the instance it runs as.
void WatchStates(GameHarness& harness, int32_t fromFrame) {
    for (int32_t state : kStates)
        harness.WatchScript(state, [&harness, state, fromFrame](CInstance* self, CInstance*, int argc, ScriptValue**) {
            const int32_t frame = harness.FramesStarted() - 1;
            if (frame < fromFrame) return;
            harness.Report(std::to_string(frame) + ": state " + std::to_string(state) + (IsController(self) ? "" : " not") +
                           " as the controller, " + std::to_string(argc) + " arguments");
        });
}

// From the creation on, the first state runs once a step, as the controller,
// for its two steps; then the main menu's state runs.
TEST(GameControllerStep, TheFirstStateRunsEveryStepFromTheStart) {
    GameHarness harness;
    gametest::UseGameTable(harness);
    WatchStates(harness, 0);
    ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 4), 0) << harness.output;
    std::string expected;
    for (int32_t frame = 0; frame < 4; ++frame)
        expected += std::to_string(frame) + ": state " + (frame < 2 ? "1209" : "1212") + " as the controller, 0 arguments\n";
    EXPECT_EQ(harness.report, expected);
}

struct DispatchCase {
    double state;
    int32_t runs;  // the state row that runs, -1: none
    int32_t then = -2;  // the row that runs in the step after, when not the same
};

// `state` set between frames: the next step runs the row of its whole part.
TEST(GameControllerStep, TheStateIsTruncatedToTheScriptItRuns) {
    const DispatchCase cases[] = {{1210, 1210},       {1210.0000001, 1210}, {1211.9999, 1211}, {1212.5, 1212},
                                  {1224, 1224},       {1209.00001, 1209, 1212},   {-1, -1},          {-0.5, -1},
                                  {100000, -1},       {double(kGameScriptRows), -1}};
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE("state " + Num(c.state));
        GameHarness harness;
        gametest::UseGameTable(harness);
        WatchStates(harness, 2);
        harness.beforeFrame = [&](int32_t frame) {
            if (frame == 2) script::SetOf(game::object::o_MainController, var::state, c.state);
        };
        ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 4), 0) << harness.output;
        std::string expected;
        // The first state, past its first step by then, hands over to the main menu.
        if (c.runs >= 0)
            for (int32_t frame = 2; frame < 4; ++frame)
                expected += std::to_string(frame) + ": state " + std::to_string(frame == 3 && c.then != -2 ? c.then : c.runs) +
                            " as the controller, 0 arguments\n";
        EXPECT_EQ(harness.report, expected);
    }
}

struct SwitchCase {
    int32_t from, to;
};

// A state that stores another runs to its end; the other runs from the next
// step on, and what follows the dispatch in the same frame already sees it.
TEST(GameControllerStep, ANewStateRunsFromTheNextStep) {
    const SwitchCase cases[] = {{1212, 1224}, {1224, 1211}, {1211, 1210}, {1210, 1211}, {1224, 1212}, {1211, 1212}};
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        GameHarness harness;
        gametest::UseGameTable(harness);
        auto frameNow = [&] { return harness.FramesStarted() - 1; };
        for (int32_t state : kStates)
            harness.WatchScript(state, [&, state](CInstance* self, CInstance*, int, ScriptValue**) {
                if (frameNow() < 2) return;
                harness.Report(std::to_string(frameNow()) + ": " + std::to_string(state));
                if (state == c.from) {
                    script::Set(self, var::state, c.to);
                    harness.Report("still " + std::to_string(c.from) + " to its end");
                }
            });
        harness.WatchEvent(game::event::o_MainController_Draw_77, [&](CInstance* self, CInstance*) {
            if (frameNow() == 2) harness.Report("after: " + Num(script::Get(self, var::state)));
        });
        harness.beforeFrame = [&](int32_t frame) {
            if (frame != 2) return;
            script::SetOf(game::object::o_MainController, var::state, c.from);
            // The player select clears the menu's reset flag, so the main menu
            // then resets its figures and draws them: they get the player
            // number their creation gives them, where they lack it.
            CInstance* generator = menuscene::Generator();
            for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i) {
                CInstance* figure = menuscene::MenuPlayer(generator, i);
                script::Value number;
                if (figure && (!script::Read(figure, var::player_number.slot, *number) || number->Kind() == kKindUnset))
                    script::Set(figure, var::player_number, i);
            }
        };
        ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 4), 0) << harness.output;
        EXPECT_EQ(harness.report, "2: " + std::to_string(c.from) + "\nstill " + std::to_string(c.from) +
                                      " to its end\nafter: " + std::to_string(c.to) + "\n3: " + std::to_string(c.to) +
                                      "\n");
    }
}

// Unpaused, the step un-parks and shakes before the state; paused, it parks
// and does not shake; the state runs either way.
TEST(GameControllerStep, ThePauseBookkeepingComesBeforeTheState) {
    for (double paused : {0.0, 1.0}) {
        SCOPED_TRACE("paused " + Num(paused));
        GameHarness harness;
        gametest::UseGameTable(harness);
        auto frameNow = [&] { return harness.FramesStarted() - 1; };
        const std::vector<std::pair<int32_t, const char*>> rows = {{game::row::UnpauseGame, "unpause"},
                                                                    {game::row::ScreenShake, "shake"},
                                                                    {game::row::PauseGame, "pause"}};
        // Whichever state the controller is in by then.
        std::vector<std::pair<int32_t, const char*>> watched = rows;
        for (int32_t state : kStates) watched.push_back({state, "state"});
        for (const auto& entry : watched) {
            const char* name = entry.second;
            harness.WatchScript(entry.first, [&, name](CInstance* self, CInstance*, int, ScriptValue**) {
                if (frameNow() == 2 && IsController(self)) harness.Report(name);
            });
        }
        harness.beforeFrame = [&](int32_t frame) {
            if (frame == 2) script::SetGlobal(var::paused, paused);
        };
        ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 3), 0) << harness.output;
        EXPECT_EQ(harness.report, paused == 0 ? "unpause\nshake\nstate\n" : "pause\nstate\n");
    }
}

// Each delta alarm 0 to 6 armed on the controller runs its own Alarm script.
TEST(GameControllerStep, EachControllerAlarmRunsItsScript) {
    for (int32_t alarm = 0; alarm < 7; ++alarm) {
        SCOPED_TRACE("alarm " + std::to_string(alarm));
        GameHarness harness;
        gametest::UseGameTable(harness);
        for (int32_t n = 0; n < 7; ++n)
            harness.WatchScript(game::row::MainControllerAlarm0 + n, [&, n](CInstance* self, CInstance*, int, ScriptValue**) {
                harness.Report("script " + std::to_string(game::row::MainControllerAlarm0 + n) +
                               (IsController(self) ? " as the controller" : ""));
            });
        harness.beforeFrame = [&](int32_t frame) {
            if (frame == 2) script::SetOf(game::object::o_MainController, var::delta_alarm, 0.5, alarm);
        };
        ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 4), 0) << harness.output;
        EXPECT_EQ(harness.report, "script " + std::to_string(1196 + alarm) + " as the controller\n");
    }
}

// The Post-Draw runs its script every frame, a pad plugged raises the system
// event's, and the end of the game its Game End script, each as the controller.
TEST(GameControllerStep, TheDrawSystemAndGameEndEventsRunTheirScripts) {
    GameHarness harness;
    gametest::UseGameTable(harness);
    auto frameNow = [&] { return harness.FramesStarted() - 1; };
    const std::vector<std::pair<int32_t, const char*>> rows = {{game::row::MainControllerPostDraw, "post-draw"},
                                                                {game::row::MainControllerSystem, "system"},
                                                                {game::row::MainControllerGameEnd, "game end"}};
    for (const auto& entry : rows) {
        const char* name = entry.second;
        harness.WatchScript(entry.first, [&, name](CInstance* self, CInstance*, int, ScriptValue**) {
            if (IsController(self)) harness.Report(std::to_string(frameNow()) + ": " + name);
        });
    }
    harness.PlugPad(1, 0, true);
    ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 3), 0) << harness.output;
    const std::string& r = harness.report;
    for (const char* line : {"0: post-draw\n", "1: post-draw\n", "2: post-draw\n", "1: system\n"})
        EXPECT_NE(r.find(line), std::string::npos) << line << " in\n" << r;
    EXPECT_EQ(r.substr(r.size() > 9 ? r.size() - 9 : 0), "game end\n") << r;
}

}  // namespace controller_step
