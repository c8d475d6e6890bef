// What the tests of the loading state share: a running level entered
// through the real start-up (RunStateSupport.h), then the controller sent to
// the loading state the way every caller does it, with the generator
// objects' completion standing in for their Create events until the level
// generator and the main menu scene are written.
#pragma once

#include <cstdint>
#include <functional>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace loadingtest {

namespace var = game::var;
using runstatetest::Controller;

constexpr int32_t kLevelGenerator = 862;     // o_LevelGenerator
constexpr int32_t kMainMenuGenerator = 863;  // o_MainMenuGenerator

// The test every generator's Create makes once it has built its world.
inline void CompleteReset(CInstance* controller) {
    using namespace script;
    if (!controller) return;
    if (Eq(Get(controller, var::start_loading), 0) && Eq(Get(controller, var::loading_screen_complete), 1) &&
        Eq(Get(controller, var::reset_complete), 0))
        Set(controller, var::reset_complete, 1);
}

// Sends the controller to the loading state: start_loading, load_type, state.
inline void StartLoading(CInstance* controller, double loadType) {
    script::Set(controller, var::start_loading, 1);
    script::Set(controller, var::load_type, loadType);
    script::Set(controller, var::state, runstatetest::kLoadingState);
}

// A level run that starts loading before frame `loadFrame`. The level
// generator's Create is stood in for; the main menu scene has no Create of
// its own yet, so its completion is made in the step after it appeared.
struct LoadingRun : runstatetest::LevelRun {
    int32_t loadFrame = 5;
    double loadType = 1;
    std::function<void(int32_t frame, CInstance* controller)> beforeLoad;  // the frame loading starts, before it

    LoadingRun() {
        standins::Use(harness, "tsl_Object_o_LevelGenerator_Create_0");
        auto inner = before;
        before = [this, inner](int32_t frame) {
            if (inner) inner(frame);
            CInstance* c = Controller();
            if (!c) return;
            if (frame == loadFrame) {
                if (beforeLoad) beforeLoad(frame, c);
                StartLoading(c, loadType);
            }
            if (frame > loadFrame &&
                script::Truth(script::BuiltinReal(c, c, game::builtin::instance_exists, kMainMenuGenerator)))
                CompleteReset(c);
        };
    }
};

}  // namespace loadingtest
