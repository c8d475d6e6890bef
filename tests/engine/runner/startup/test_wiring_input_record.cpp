// Input recording and virtual keys through the real start-up, headless: a
// game recorded with -record and played back with -playback sees the same
// keys, text, buttons and wheel frame for frame; options.ini's virtual
// buttons fire from window presses and leave with the first room change.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/draw/FrameDraw.h"
#include "engine/input/InputState.h"
#include "engine/input/VirtualKeys.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/WindowState.h"
#include "engine/variable/VariableServices.h"

namespace wiring_input_record {

struct FrameSeen {
    bool aDown, aPressed, aReleased, leftPressed, leftHeld, leftReleased, wheelUp, wheelDown;
    int32_t keyboardKey, lastKey;
    std::string text;
    bool operator==(const FrameSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FrameSeen& f) {
    return out << "A " << f.aDown << f.aPressed << f.aReleased << " left " << f.leftPressed << f.leftHeld
               << f.leftReleased << " wheel " << f.wheelUp << f.wheelDown << " key " << f.keyboardKey << " last "
               << f.lastKey << " text '" << f.text << "'";
}

constexpr int kFrames = 7;
std::vector<FrameSeen> g_frames;
bool g_liveInput = true;  // the recorded run's window; the played-back run's sends other input

// Each step records what its frame sees, then sends what the next frame must see.
void InputStep(CInstance*, CInstance*) {
    const int n = static_cast<int>(g_frames.size());
    g_frames.push_back({IO_KeyIsDown(65), IO_KeyPressed(65), IO_KeyReleased(65), Mouse_ButtonPressed(1, 0),
                        Mouse_ButtonHeld(1, 0), Mouse_ButtonReleased(1, 0), Mouse_WheelUp(0), Mouse_WheelDown(0),
                        VariableServices_Input().KeyboardGetKey(), IO_GetLastKey(),
                        VariableServices_Input().KeyboardGetString()});
    if (n + 1 >= kFrames) {
        rungame::EndGame(0);
        return;
    }
    if (!g_liveInput) {
        // During playback the window's messages count for nothing.
        Input_OnKeyDown(66, false);
        Input_OnChar('z');
        Input_OnMouseDown(2, 1, 1);
        return;
    }
    switch (n) {
        case 0:
            Input_OnKeyDown(65, false);
            Input_OnChar('g');
            break;
        case 1:
            Input_OnChar('o');
            Input_OnMouseMove(3, 4);
            Input_OnMouseDown(1, 3, 4);
            Input_OnWheelUp();
            break;
        case 2:
            Input_OnKeyUp(65);
            Input_OnWheelDown();
            break;
        case 3:
            Input_OnMouseUp(1, 3, 4);
            Input_OnChar(8);
            break;
        default:
            break;
    }
}

class InputRecordWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_frames.clear();
        g_liveInput = true;
    }
};

TEST_F(InputRecordWiring, PlaybackSeesTheRecordedInputFrameForFrame) {
    AddObject("o_input", {{kEventStep, 0, InputStep}});
    Place(AddRoom("r_input"), "o_input", 0, 0);
    desc.header.lastInstanceId += 1;
    const std::string record = dir_ + "/input.rec";

    ASSERT_EQ(Run({"-record", record}), 0) << output;
    const std::vector<FrameSeen> recorded = g_frames;
    ASSERT_EQ(recorded.size(), size_t(kFrames));
    // The recorded run saw its input, one frame after each message.
    EXPECT_TRUE(recorded[1].aPressed);
    EXPECT_EQ(recorded[2].text, "go");
    EXPECT_TRUE(recorded[2].leftPressed);
    EXPECT_TRUE(recorded[2].wheelUp);
    EXPECT_TRUE(recorded[3].aReleased);
    EXPECT_TRUE(recorded[3].wheelDown);
    EXPECT_TRUE(recorded[3].leftHeld);
    EXPECT_TRUE(recorded[4].leftReleased);
    EXPECT_EQ(recorded[4].text, "g");
    const std::string bytes = e2e::ReadFile(record);
    EXPECT_EQ(bytes.size() % 5086, 0u);
    EXPECT_GE(bytes.size(), size_t(kFrames) * 5086);

    g_frames.clear();
    g_liveInput = false;
    ASSERT_EQ(Run({"-playback", record}), 0) << output;
    ASSERT_EQ(g_frames.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) EXPECT_EQ(g_frames[i], recorded[i]) << "frame " << i;
}

// ---------------------------------------------------------------------------
// The pointer's position during playback

// A window whose pointer is where the test puts it.
class PointerWindow : public IRunnerWindow {
public:
    bool MousePosition(int32_t device, int32_t* x, int32_t* y) override {
        if (device != 0) return false;
        *x = px;
        *y = py;
        return true;
    }
    int32_t px = 0, py = 0;
};
PointerWindow g_pointer;

// What the scripts read (the window's pointer) and the frame state's own device position.
struct PointerSeen {
    int32_t windowX, windowY, frameX;
};
std::vector<PointerSeen> g_pointers;

// Each step records where the pointer is, then moves it for the next frame:
// the recorded run's window and messages agree, as a real window's do; the
// played-back run's window sits elsewhere.
void PointerStep(CInstance*, CInstance*) {
    const int n = static_cast<int>(g_pointers.size());
    g_pointers.push_back({Window_GetMouseX(), Window_GetMouseY(), IO_GetInputState().mouse[0].x});
    if (n + 1 >= kFrames) {
        rungame::EndGame(0);
        return;
    }
    if (!g_liveInput) {
        g_pointer.px = 500 + n;
        g_pointer.py = 400;
        Input_OnMouseMove(500 + n, 400);
        return;
    }
    g_pointer.px = 10 * (n + 1);
    g_pointer.py = 5 * (n + 1);
    Input_OnMouseMove(g_pointer.px, g_pointer.py);
}

TEST_F(InputRecordWiring, PlaybackAnswersTheRecordedPointerNotTheWindows) {
    AddObject("o_pointer", {{kEventStep, 0, PointerStep}});
    Place(AddRoom("r_pointer"), "o_pointer", 0, 0);
    desc.header.lastInstanceId += 1;
    const std::string record = dir_ + "/pointer.rec";
    g_pointers.clear();
    g_pointer = PointerWindow{};
    IRunnerWindow* old = RunnerHost_SetWindow(&g_pointer);

    const int recordedCode = Run({"-record", record});
    const std::vector<PointerSeen> recorded = g_pointers;
    g_pointers.clear();
    g_liveInput = false;
    g_pointer.px = g_pointer.py = 999;
    const int playedCode = Run({"-playback", record});
    const std::vector<PointerSeen> played = g_pointers;
    // After the playback the window answers again.
    g_pointer.px = 7;
    const int32_t afterX = Window_GetMouseX();
    RunnerHost_SetWindow(old);

    ASSERT_EQ(recordedCode, 0) << output;
    ASSERT_EQ(playedCode, 0) << output;
    ASSERT_EQ(recorded.size(), size_t(kFrames));
    // The recorded run read the window's pointer, a frame after each move.
    EXPECT_EQ(recorded[2].windowX, 20);
    EXPECT_EQ(recorded[2].windowY, 10);
    EXPECT_EQ(recorded[2].frameX, 20);
    ASSERT_EQ(played.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        EXPECT_EQ(played[i].windowX, recorded[i].windowX) << "frame " << i;
        EXPECT_EQ(played[i].windowY, recorded[i].windowY) << "frame " << i;
        // The frame state's own device position is not in the record and stays.
        EXPECT_EQ(played[i].frameX, 0) << "frame " << i;
    }
    EXPECT_EQ(afterX, 7);
}

// ---------------------------------------------------------------------------
// Virtual keys from options.ini

struct KeySeen {
    int32_t steps = 0;
    int32_t keyAtStart = -1;
    bool pressedAfterPress = false;
    bool heldNextFrame = false;
    int32_t flagsInNextRoom = -1;
};
KeySeen g_keys;

void KeyStep(CInstance*, CInstance*) {
    const int32_t n = g_keys.steps++;
    if (n == 0) {
        const VirtualKey* k = VirtualKey_Get(0);
        g_keys.keyAtStart = k && (k->flags & kVirtualKeyInUse) ? k->key : -1;
    } else if (n == 1) {
        // The window point over GUI (15, 25), through the transform the last frame's draw built.
        const float* m = Frame_State().guiInverse;
        const bool built = m[15] != 0.0f && m[0] != 0.0f && m[5] != 0.0f;
        const int32_t x = built ? static_cast<int32_t>((15.5f - m[12]) / m[0]) : 15;
        const int32_t y = built ? static_cast<int32_t>((25.5f - m[13]) / m[5]) : 25;
        Input_OnMouseMove(x, y);
        Input_OnMouseDown(1, x, y);
    } else if (n == 2) {
        g_keys.pressedAfterPress = IO_KeyPressed(65);
    } else if (n == 3) {
        g_keys.heldNextFrame = IO_KeyIsDown(65) && !IO_KeyPressed(65);
        Command_GotoRoom(1);
    }
}

void NextRoomStep(CInstance*, CInstance*) {
    const VirtualKey* k = VirtualKey_Get(0);
    g_keys.flagsInNextRoom = k ? k->flags : -2;
    rungame::EndGame(0);
}

TEST_F(InputRecordWiring, OptionsIniButtonsFireAndLeaveWithTheRoom) {
    g_keys = KeySeen{};
    AddObject("o_keys", {{kEventStep, 0, KeyStep}});
    AddObject("o_next", {{kEventStep, 0, NextRoomStep}});
    Place(AddRoom("r_keys"), "o_keys", 0, 0);
    Place(AddRoom("r_next"), "o_next", 0, 0);
    desc.header.lastInstanceId += 2;
    WriteGameFile("options.ini",
                  "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=1\n[IO_BUTTON_0]\nX=10\nY=20\nW=10\nH=10\nKEY=A\n");
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_keys.keyAtStart, 65);
    EXPECT_TRUE(g_keys.pressedAfterPress);
    EXPECT_TRUE(g_keys.heldNextFrame);
    EXPECT_EQ(g_keys.flagsInNextRoom, 0);
    // The run's end freed the table.
    EXPECT_EQ(VirtualKey_Get(0) ? VirtualKey_Get(0)->flags : 0, 0);
}

}  // namespace wiring_input_record
