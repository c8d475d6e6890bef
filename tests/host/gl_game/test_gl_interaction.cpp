// The waits and synthesised keys in a real run on the SDL window: a key the
// game presses through keyboard_key_press comes back through the window's
// pump and ends keyboard_wait, and a button-down ends mouse_wait; both are
// then held in the state the next frame takes.
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include <SDL.h>

#include <vector>

#include "engine/input/InteractionBuiltins.h"
#include "engine/input/InputState.h"

namespace test_gl_interaction {

// Filled in by Step while the game runs and checked by the test after Run returns; the -1 defaults
// match neither expected value, so a step that never ran cannot pass.
struct Seen {
    int steps = 0;
    int32_t lastKeyAfterWait = -1;
    int32_t lastButtonAfterWait = -1;
    bool keyDownPending = false, buttonHeldPending = false;
};
Seen g_seen;
SDLRunnerWindow* g_window = nullptr;

void Call(BuiltinRoutine routine, std::vector<builtincall::Arg> args) {
    ScriptValue r = builtincall::CallRoutine(routine, args);
    r.Free();
}

// The post-increment picks the case: the first step sees 0 and does both waits, the second sees 1,
// releases the key and ends the game, leaving steps at 2.
void Step(CInstance*, CInstance*) {
    switch (g_seen.steps++) {
        case 0: {
            Call(interaction::F_KeyboardKeyPress, {'J'});
            Call(interaction::F_KeyboardWait, {});
            g_seen.lastKeyAfterWait = IO_GetPendingInputState().keyboardLastKey;
            // The click has to be queued before F_MouseWait is called, because this same thread
            // then sits in the wait and could not push it.
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.windowID = SDL_GetWindowID(g_window->Handle());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = SDL_PRESSED;
            e.button.x = 5;
            e.button.y = 6;
            SDL_PushEvent(&e);
            Call(interaction::F_MouseWait, {});
            g_seen.lastButtonAfterWait = IO_GetPendingInputState().mouse.lastButton;
            // J is released only in the second step, so it should still be down here, after both
            // waits.
            g_seen.keyDownPending = IO_GetPendingInputState().keyDown[int('J')] != 0;
            g_seen.buttonHeldPending = IO_GetPendingInputState().mouse.held[0] != 0;
            break;
        }
        default:
            Call(interaction::F_KeyboardKeyRelease, {'J'});
            rungame::EndGame(0);
    }
}

class GLInteractionTest : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        // The record is global, so each run starts from a fresh one; otherwise steps would carry
        // over and skip case 0.
        g_seen = Seen{};
        g_window = &window_;
    }
    void TearDown() override {
        g_window = nullptr;
        gltest::GLRunnerGameTest::TearDown();
    }
};

TEST_F(GLInteractionTest, ASynthesisedKeyAndAButtonEndTheWaitsThroughTheWindowsPump) {
    desc.header.windowWidth = 64;
    desc.header.windowHeight = 48;
    AddObject("o_wait", {{kEventStep, 0, Step}});
    Place(AddRoom("r_wait", 64, 48), "o_wait", 0, 0);
    ASSERT_EQ(Run({}, false), 0) << output;
    ASSERT_EQ(g_seen.steps, 2);
    EXPECT_EQ(g_seen.lastKeyAfterWait, 'J');
    // Buttons are reported from 1 (left) here, while the held array is indexed from 0.
    EXPECT_EQ(g_seen.lastButtonAfterWait, 1);
    EXPECT_TRUE(g_seen.keyDownPending);
    EXPECT_TRUE(g_seen.buttonHeldPending);
}

}  // namespace test_gl_interaction
