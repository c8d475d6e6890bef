// What the tests of the player select and its popups share: the generated
// game's real start-up up to the main menu at rest (the title logo taken away
// as the menu's own step takes it once the view is down, the sign in place as
// after its first rise), then the player select entered as the menu's run
// start enters it. The test sees the select's steps counted from 0: it may
// press keys and pads before a step's frame, set flags just before the
// select state's step, and read after the controller's step.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace playerselect {

namespace var = game::var;
using controllerstep::Num;

inline constexpr int32_t kLogo = game::object::o_logo;
inline constexpr double kSelectCamera = 707;     // where the menu's run start sends the camera
inline constexpr double kSelectState = game::row::SelectPlayersState;

// One step of bringing the real start-up's main menu to rest, after the
// controller's step in the main-menu state: the title logo taken away as the
// menu's own step takes it once the view is down, the sign in place as after
// its first rise. True once it is at rest with its scene made.
inline bool MenuAtRest(CInstance* c) {
    using namespace script;
    Value r;
    if (BuiltinReal(c, c, game::builtin::instance_exists, double(kLogo)) > 0.5) {
        Builtin(c, c, r, game::builtin::instance_destroy, double(kLogo));
        return false;
    }
    if (!Eq(GetGlobal(var::stone_down), 0) && Eq(Get(c, var::stone_go), 0)) {
        SetGlobal(var::stone_down, 0);
        Set(c, var::stone_move_up, 0);
        Set(c, var::stone_speed, 3);
        return false;
    }
    return Eq(Get(c, var::stone_go), 0) && Eq(GetGlobal(var::menu_lock), 0) && menuscene::Generator();
}

// Join-menu figure i of the scene, or none.
inline CInstance* Figure(int32_t i) { return menuscene::MenuPlayer(menuscene::Generator(), i); }

struct SelectRun {
    controllerstep::StepRun run;
    // At the hand-over, before the select's first step: what the menu's run
    // start would have set (t_on, run, ...), and anything the test wants.
    std::function<void(CInstance* c)> enter;
    // Before the frame of select step k (k from 0). That frame's scripted
    // actions have run by then: press keys here with Input_OnKeyDown and
    // Input_OnKeyUp, or schedule them for a later frame with the harness.
    std::function<void(int32_t k)> before;
    // Just before the select state's own step k runs (its inputs are read by
    // then): flags set here are what the state sees.
    std::function<void(int32_t k, CInstance* c)> press;
    // After the controller's step k.
    std::function<void(int32_t k, CInstance* c)> after;
    // The frame of select step 0, once handed over.
    int32_t first = -1;
    int32_t wanted = 0;

    SelectRun() {
        run.harness.WatchScript(game::row::SelectPlayersState, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            if (first >= 0 && press) press(run.harness.FramesStarted() - 1 - first, self);
        });
        run.before = [this](int32_t frame) {
            if (first >= 0 && frame >= first && before) before(frame - first);
        };
        run.afterStep = [this](int32_t frame, CInstance* c) { AfterStep(frame, c); };
    }
    SelectRun(const SelectRun&) = delete;
    SelectRun& operator=(const SelectRun&) = delete;

    void AfterStep(int32_t frame, CInstance* c) {
        using namespace script;
        if (first >= 0) {
            if (frame >= first && after) after(frame - first, c);
            if (frame - first == wanted - 1) run.harness.Report("select ran = " + Num(wanted));
            return;
        }
        if (!Eq(Get(c, var::state), game::row::MainMenuState) || !MenuAtRest(c)) return;
        // The menu's run start: the state, the camera and a story run.
        Set(c, var::state, kSelectState);
        Set(c, var::cam_stops, 0);
        Set(c, var::cam_pos, kSelectCamera);
        Set(c, var::cam_dir, 1);
        SetGlobal(var::t_on, 0);
        if (enter) enter(c);
        first = frame + 1;
    }

    // Runs until `steps` steps of the select have run; the report.
    std::string Run(int32_t steps) {
        wanted = steps;
        std::string report = run.Run(kReach + steps);
        EXPECT_NE(report.find("select ran = " + Num(steps)), std::string::npos)
            << "the start-up did not reach the player select in time";
        return report;
    }
    std::map<std::string, std::string> Lines(int32_t steps) { return controllerstep::Lines(Run(steps)); }

    // Frames the start-up takes to the hand-over, with room to spare; the
    // run stops only at its frame count, so a test asks for what it needs.
    static constexpr int32_t kReach = 40;
};

}  // namespace playerselect
