// The controller's Begin Step sets dtr from each frame's time. A test that
// steps the game at a dtr of its own sets it between frames as before; this
// puts that value back after the Begin Step, at the events that read it.
#pragma once

#include <cstdint>
#include <memory>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameHarness.h"

namespace gametest {

inline void KeepTestFrameFactor(gameharness::GameHarness& harness) {
    struct Held {
        double dtr = 1.0;
        bool putBack = false;
    };
    auto held = std::make_shared<Held>();
    // The watch runs before the Begin Step's own code: dtr still holds the test's value.
    harness.WatchEvent(game::event::o_MainController_Step_1, [held](CInstance*, CInstance*) {
        held->dtr = script::GetGlobal(game::var::dtr);
        held->putBack = false;
    });
    // Put back once a frame, at the first of these events: a value the test
    // sets later in the frame holds until the next Begin Step takes it.
    for (int32_t row : {game::event::o_Delta_Step_2, game::event::o_LevelObject_Anim_Step_2,
                        game::event::o_music_Step_0, game::event::o_vibration_Step_0, game::event::o_sound_Step_0})
        harness.WatchEvent(row, [held](CInstance*, CInstance*) {
            if (held->putBack) return;
            held->putBack = true;
            script::SetGlobal(game::var::dtr, held->dtr);
        });
}

}  // namespace gametest
