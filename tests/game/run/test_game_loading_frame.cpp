// The loading state's frame through the real start-up, step by step: the
// tiles close while start_loading is 1, the step they close in runs the
// whole pass and the first opening call, and the step after they have gone
// hands over to the level or the main menu, whose state runs from the step
// after. The level generator's Create is stood in for (it completes the
// reset and makes the new level's players); the main menu scene has no Create
// yet, so on the way to the menu the reset is completed from the Destroy of
// the level's players, which the sweep of the level left runs inside the pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/run/LevelCloseSupport.h"
#include "tests/game/run/LoadingStateSupport.h"

namespace loading_frame {

using loadingtest::LoadingRun;
using runstatetest::Num;
namespace var = game::var;
using script::Get;
using script::GetGlobal;

// What one step of the controller did and left.
struct StepSeen {
    int32_t frame = 0;
    std::vector<double> tiles;  // the arguments of the tile animation's calls
    int32_t passes = 0;         // players' Destroy events run by the sweep
    double livesSwept = 0;      // p_lives[0] when the sweep took the first player
    bool loadingRan = false, gameRan = false, menuRan = false;
    double startLoading = 0, screenComplete = 0, resetComplete = 0, loaded = 0, state = 0, canPause = 0;
    double timeStart = 0, players = 0, lives0 = 0;
    double made = 0;  // players of the new level, made by the level generator
};

struct FrameCase {
    const char* name;
    double loadType, tOn;
};
inline void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

const FrameCase kFrameCases[] = {
    {"to_a_level", 1, 0},
    {"to_a_level_in_a_tournament", 1, 1},
    {"to_the_main_menu", 0, 0},
};

// One line per step from the loading's start on: frame, the tile calls'
// arguments (- for none), the pass count, the states that ran (L loading, G
// level, M menu; - for none), then the flags and values after the step
// (players: those of the level left still there).
std::string Line(const StepSeen& s) {
    std::string tiles, ran;
    for (double a : s.tiles) tiles += (tiles.empty() ? "" : ",") + Num(a);
    if (s.loadingRan) ran += "L";
    if (s.gameRan) ran += "G";
    if (s.menuRan) ran += "M";
    std::string line = Num(s.frame) + " " + (tiles.empty() ? "-" : tiles) + " " + Num(s.passes) + " " +
                       (ran.empty() ? "-" : ran);
    for (double v : {s.startLoading, s.screenComplete, s.resetComplete, s.loaded, s.state, s.canPause, s.timeStart,
                     s.players, s.lives0, s.made, s.livesSwept})
        line += " " + Num(v);
    return line;
}

std::vector<StepSeen> Parse(const std::string& report) {
    std::vector<StepSeen> steps;
    std::istringstream lines(report);
    std::string text;
    while (std::getline(lines, text)) {
        std::istringstream in(text);
        StepSeen s;
        std::string tiles, ran;
        in >> s.frame >> tiles >> s.passes >> ran >> s.startLoading >> s.screenComplete >> s.resetComplete >>
            s.loaded >> s.state >> s.canPause >> s.timeStart >> s.players >> s.lives0 >> s.made >> s.livesSwept;
        if (!in) {
            ADD_FAILURE() << "unreadable line: " << text;
            continue;
        }
        std::istringstream calls(tiles == "-" ? "" : tiles);
        std::string call;
        while (std::getline(calls, call, ',')) s.tiles.push_back(std::stod(call));
        s.loadingRan = ran.find('L') != std::string::npos;
        s.gameRan = ran.find('G') != std::string::npos;
        s.menuRan = ran.find('M') != std::string::npos;
        steps.push_back(s);
    }
    return steps;
}

class LoadingFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(LoadingFrame, ClosesPassesOpensAndHandsOverStepByStep) {
    const FrameCase& c = GetParam();
    LoadingRun run;
    run.loadType = c.loadType;
    run.level.tOn = c.tOn;
    run.level.players = 2;
    run.BuildLevelInGenerator();
    auto seen = std::make_shared<StepSeen>();
    run.harness.WatchScript(game::row::LoadingScreenTiles, [seen](CInstance*, CInstance*, int argc, ScriptValue** args) {
        seen->tiles.push_back(argc > 0 ? ScriptValue_ToReal(*args[0]) : -99);
    });
    run.harness.WatchScript(game::row::LoadingState, [seen](CInstance*, CInstance*, int, ScriptValue**) { seen->loadingRan = true; });
    run.harness.WatchScript(game::row::GameState, [seen](CInstance*, CInstance*, int, ScriptValue**) { seen->gameRan = true; });
    run.harness.WatchScript(game::row::MainMenuState, [seen](CInstance*, CInstance*, int, ScriptValue**) { seen->menuRan = true; });
    run.harness.WatchEvent(game::event::o_Player_Destroy_0, [seen](CInstance*, CInstance*) {
        if (++seen->passes == 1) seen->livesSwept = GetGlobal(var::p_lives, 0);
    });
    run.setUp = [&run](int32_t, CInstance*) {
        levelclosetest::ReadyLevelExit();
        script::SetGlobal(var::p_lives, -1, 0);
        for (int32_t slot : {0, 1})
            if (CInstance* p = run.PlayerIn(slot)) script::Set(p, var::player_lives_max, 3);
    };
    run.beforeStep = [&run, seen](int32_t frame, CInstance*) {
        *seen = StepSeen{};
        seen->frame = frame;
        if (CInstance* p = run.PlayerIn(0)) script::Set(p, var::player_lives, 3);
        // Something else letting the pause in again is undone by every closing step.
        if (frame >= run.loadFrame) script::SetGlobal(var::can_pause, 1);
    };
    run.afterStep = [&run, seen](int32_t frame, CInstance* ctl) {
        if (frame < run.loadFrame) return;
        StepSeen& s = *seen;
        s.startLoading = Get(ctl, var::start_loading);
        s.screenComplete = Get(ctl, var::loading_screen_complete);
        s.resetComplete = Get(ctl, var::reset_complete);
        s.loaded = Get(ctl, var::loaded);
        s.state = Get(ctl, var::state);
        s.canPause = GetGlobal(var::can_pause);
        s.timeStart = GetGlobal(var::game_time_start);
        s.players = 0;
        for (double id : run.playerIds)
            if (id >= 0 && script::Truth(script::BuiltinReal(ctl, ctl, game::builtin::instance_exists, id))) ++s.players;
        s.made = script::BuiltinReal(ctl, ctl, game::builtin::instance_number, game::object::o_Player) - s.players;
        s.lives0 = GetGlobal(var::p_lives, 0);
        run.harness.Report(Line(s));
    };
    const int32_t frames = 130;
    const std::vector<StepSeen> steps = Parse(run.Run(frames));
    ASSERT_FALSE(steps.empty());
    ASSERT_EQ(steps.front().frame, run.loadFrame);

    // Where the phases change, found from what the steps left.
    size_t closed = 0;
    while (closed < steps.size() && steps[closed].screenComplete < 0.5) ++closed;
    ASSERT_LT(closed, steps.size()) << "the tiles never closed";
    size_t opened = closed;
    while (opened < steps.size() && steps[opened].loaded < 0.5) ++opened;
    ASSERT_LT(opened + 2, steps.size()) << "the tiles never opened, or no step after the hand-over";
    // The closing takes some steps: the tiles turn one after another.
    EXPECT_GT(closed, 0u);
    const double handOverState = c.loadType == 1 ? runstatetest::kGameState : 1212;

    for (size_t i = 0; i < steps.size(); ++i) {
        const StepSeen& s = steps[i];
        SCOPED_TRACE(Line(s));
        if (i < closed) {
            // Closing: one closing call a step, the pause held off, nothing swept.
            EXPECT_EQ(s.tiles, std::vector<double>{1});
            EXPECT_EQ(s.startLoading, 1);
            EXPECT_EQ(s.canPause, 0);
            EXPECT_EQ(s.passes, 0);
            EXPECT_EQ(s.players, 2);
            EXPECT_EQ(s.made, 0);
            EXPECT_EQ(s.lives0, -1);
            EXPECT_EQ(s.state, runstatetest::kLoadingState);
        } else if (i == closed) {
            // The last closing call, the whole pass and the first opening call.
            EXPECT_EQ(s.tiles, (std::vector<double>{1, 0}));
            EXPECT_EQ(s.canPause, 0);
            EXPECT_EQ(s.startLoading, 0);
            EXPECT_EQ(s.passes, 2);
            EXPECT_EQ(s.players, 0);
            EXPECT_EQ(s.made, c.loadType == 1 ? 2 : 0);
            EXPECT_EQ(s.livesSwept, 3);  // the level left was closed first, whatever the destination
            // The closing's lives stay for a tournament round; a story level
            // here is a new run's first, which starts with none carried, and
            // the menu's values come after.
            EXPECT_EQ(s.lives0, c.loadType == 1 && c.tOn == 1 ? 3 : -1);
            EXPECT_EQ(s.resetComplete, 1);
            EXPECT_EQ(s.state, runstatetest::kLoadingState);
        } else if (i <= opened) {
            // Opening: one opening call a step, no second pass; the pause is left alone.
            EXPECT_EQ(s.tiles, std::vector<double>{0});
            EXPECT_EQ(s.passes, 0);
            EXPECT_EQ(s.canPause, 1);
            EXPECT_EQ(s.resetComplete, 1);
            EXPECT_EQ(s.state, runstatetest::kLoadingState);
        } else if (i == opened + 1) {
            // The hand-over: no tile animation, every flag down, the destination set.
            EXPECT_TRUE(s.loadingRan);
            EXPECT_TRUE(s.tiles.empty());
            EXPECT_EQ(s.passes, 0);
            EXPECT_EQ(s.startLoading, 0);
            EXPECT_EQ(s.screenComplete, 0);
            EXPECT_EQ(s.resetComplete, 0);
            EXPECT_EQ(s.loaded, 0);
            EXPECT_EQ(s.state, handOverState);
            const double timeBefore = steps[i - 1].timeStart;
            if (c.loadType == 1 && c.tOn == 0) {
                EXPECT_GT(s.timeStart, timeBefore);  // the run clock starts again
            } else {
                EXPECT_EQ(s.timeStart, timeBefore);
            }
        }
        if (i <= opened) {
            EXPECT_TRUE(s.loadingRan);
            EXPECT_FALSE(s.gameRan || s.menuRan);
        }
        if (i == opened + 1) {
            EXPECT_FALSE(s.gameRan || s.menuRan);
        }
        if (i > opened + 1) {
            // The destination runs from the step after the hand-over, and the loading no more.
            EXPECT_FALSE(s.loadingRan);
            EXPECT_EQ(c.loadType == 1 ? s.gameRan : s.menuRan, true);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadingFrame, ::testing::ValuesIn(kFrameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace loading_frame
