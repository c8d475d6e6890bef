// The keyboard and mouse state through the real start-up, headless: messages
// sent between frames reach the scripts at the next frame's update, edges
// last one frame, the built-in variables read the same state, and the
// runner removes its input interface when the game ends.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>

#include "engine/input/InputState.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/variable/VariableServices.h"

namespace wiring_input_state {

struct FrameSeen {
    bool down = false, pressed = false, released = false, mousePressed = false, wheelUp = false;
    int32_t keyboardKey = -1;
    std::string text;
};

struct Seen {
    int32_t steps = 0;
    FrameSeen frames[4];
};
Seen g_seen;

// Each step records what its frame sees, then sends the messages the next
// frame must see, as the window would between frames.
void InputStep(CInstance*, CInstance*) {
    const int32_t n = g_seen.steps++;
    FrameSeen& f = g_seen.frames[n];
    f.down = IO_KeyIsDown(65);
    f.pressed = IO_KeyPressed(65);
    f.released = IO_KeyReleased(65);
    f.mousePressed = Mouse_ButtonPressed(1, 0);
    f.wheelUp = Mouse_WheelUp(0);
    f.keyboardKey = VariableServices_Input().KeyboardGetKey();
    f.text = VariableServices_Input().KeyboardGetString();
    switch (n) {
        case 0:
            Input_OnKeyDown(65, false);
            Input_OnChar('h');
            Input_OnChar('i');
            Input_OnMouseDown(1, 3, 4);
            Input_OnWheelUp();
            break;
        case 1:
            Input_OnKeyDown(65, true);
            break;
        case 2:
            Input_OnKeyUp(65);
            break;
        default:
            rungame::EndGame(0);
    }
}

class InputStateWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
    }
};

TEST_F(InputStateWiring, MessagesBetweenFramesReachTheNextFrame) {
    AddObject("o_input", {{kEventStep, 0, InputStep}});
    Place(AddRoom("r_input"), "o_input", 0, 0);
    desc.header.lastInstanceId += 1;
    IRunnerInput* before = &RunnerHost_Input();
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 4);
    struct Want {
        bool down, pressed, released, mousePressed, wheelUp;
        int32_t keyboardKey;
        const char* text;
    };
    const Want want[4] = {
        {false, false, false, false, false, 0, ""},
        {true, true, false, true, true, 65, "hi"},
        {true, false, false, false, false, 65, "hi"},
        {false, false, true, false, false, 0, "hi"},
    };
    for (int i = 0; i < 4; ++i) {
        const FrameSeen& f = g_seen.frames[i];
        EXPECT_EQ(f.down, want[i].down) << "frame " << i;
        EXPECT_EQ(f.pressed, want[i].pressed) << "frame " << i;
        EXPECT_EQ(f.released, want[i].released) << "frame " << i;
        EXPECT_EQ(f.mousePressed, want[i].mousePressed) << "frame " << i;
        EXPECT_EQ(f.wheelUp, want[i].wheelUp) << "frame " << i;
        EXPECT_EQ(f.keyboardKey, want[i].keyboardKey) << "frame " << i;
        EXPECT_EQ(f.text, want[i].text) << "frame " << i;
    }
    // The game's end took the runner's input away and left the state clean.
    EXPECT_EQ(&RunnerHost_Input(), before);
    EXPECT_FALSE(IO_KeyReleased(65));
    EXPECT_STREQ(IO_GetKeyboardString(), "");
}

}  // namespace wiring_input_state
