// Keyboard and mouse events through the real start-up, headless: messages
// sent during a frame raise the keyboard, key press, key release and global
// mouse events of the next frame, mouse events wait for the window to be
// shown, and the no-key events run on quiet frames.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/input/InputState.h"

namespace wiring_input_events {

constexpr int32_t kEventBeginStepSubtype = 1;
constexpr int32_t kEventKeyboard = 5;
constexpr int32_t kEventMouse = 6;
constexpr int32_t kEventKeyPress = 9;
constexpr int32_t kEventKeyRelease = 10;

int32_t g_frame = -1;
std::vector<std::string> g_log;

void BeginStep(CInstance*, CInstance*) { ++g_frame; }

// Every listed event: the frame and the event that ran.
void OnInputEvent(CInstance*, CInstance*) {
    const char* kind = EventContext.type == kEventKeyboard    ? "keyboard"
                       : EventContext.type == kEventKeyPress  ? "press"
                       : EventContext.type == kEventKeyRelease ? "release"
                                                              : "mouse";
    g_log.push_back(std::to_string(g_frame) + " " + kind + " " + std::to_string(EventContext.subtype));
}

// The messages the window would send before the next frame.
void Step(CInstance*, CInstance*) {
    switch (g_frame) {
        case 0:
            Input_OnKeyDown(65, false);
            Input_OnMouseDown(1, 0, 0);
            Input_OnWheelUp();
            break;
        case 1:
            Input_OnKeyUp(65);
            Input_OnMouseUp(1, 0, 0);
            break;
        case 3:
            rungame::EndGame(0);
            break;
        default:
            break;
    }
}

class InputEventsWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_frame = -1;
        g_log.clear();
    }
};

TEST_F(InputEventsWiring, MessagesOfOneFrameRaiseTheEventsOfTheNext) {
    ObjectDesc& object = AddObject("o_input_events");
    On(object, kEventStep, kEventBeginStepSubtype, Event("tsl_Object_o_input_events_Step_1", BeginStep));
    On(object, kEventStep, 0, Event("tsl_Object_o_input_events_Step_0", Step));
    const struct {
        int32_t type, subtype;
    } listed[] = {
        {kEventKeyboard, 0},    {kEventKeyboard, 65}, {kEventKeyPress, 65}, {kEventKeyRelease, 65},
        {kEventMouse, 50},      {kEventMouse, 53},    {kEventMouse, 56},    {kEventMouse, 60},
    };
    for (const auto& e : listed)
        On(object, e.type, e.subtype,
           Event("tsl_Object_o_input_events_" + std::to_string(e.type) + "_" + std::to_string(e.subtype),
                 OnInputEvent));
    Place(AddRoom("r_input_events"), "o_input_events", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;
    // Frame 0 runs before the first frame is shown: no mouse events yet. The
    // header's major version is 2: pressed before held.
    EXPECT_EQ(g_log, (std::vector<std::string>{
                         "0 keyboard 0",
                         "1 keyboard 65", "1 press 65", "1 mouse 53", "1 mouse 50", "1 mouse 60",
                         "2 release 65", "2 keyboard 0", "2 mouse 56",
                         "3 keyboard 0",
                     }));
}

// A click and a key tap that go down and up between two frames: the next
// frame has both edges of each, in its events and in the built-ins.
enum Ref { kMousePressed, kMouseReleased, kMouseHeld, kKeyPressed, kKeyReleased, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"mouse_check_button_pressed", -7},
                                     {"mouse_check_button_released", -7},
                                     {"mouse_check_button", -7},
                                     {"keyboard_check_pressed", -7},
                                     {"keyboard_check_released", -7}};
std::vector<std::string> g_checks;

void TapStep(CInstance* self, CInstance*) {
    const double mousePressed = rungame::CallBoundReal(g_refs[kMousePressed], self, {1});
    const double mouseReleased = rungame::CallBoundReal(g_refs[kMouseReleased], self, {1});
    const double mouseHeld = rungame::CallBoundReal(g_refs[kMouseHeld], self, {1});
    const double keyPressed = rungame::CallBoundReal(g_refs[kKeyPressed], self, {65});
    const double keyReleased = rungame::CallBoundReal(g_refs[kKeyReleased], self, {65});
    char line[96];
    std::snprintf(line, sizeof line, "%d mouse %g %g %g key %g %g", g_frame, mousePressed, mouseReleased, mouseHeld,
                  keyPressed, keyReleased);
    g_checks.push_back(line);
    switch (g_frame) {
        case 0:
            Input_OnMouseDown(1, 0, 0);
            Input_OnMouseUp(1, 0, 0);
            Input_OnKeyDown(65, false);
            Input_OnKeyUp(65);
            break;
        case 2:
            rungame::EndGame(0);
            break;
        default:
            break;
    }
}

TEST_F(InputEventsWiring, AClickAndATapBetweenTwoFramesArePressedAndReleasedInTheNext) {
    rungame::BindBuiltinRefs(g_refs);
    g_checks.clear();
    ObjectDesc& object = AddObject("o_taps");
    On(object, kEventStep, kEventBeginStepSubtype, Event("tsl_Object_o_taps_Step_1", BeginStep));
    On(object, kEventStep, 0, Event("tsl_Object_o_taps_Step_0", TapStep));
    for (int32_t subtype : {50, 53, 56})
        On(object, kEventMouse, subtype, Event("tsl_Object_o_taps_Mouse_" + std::to_string(subtype), OnInputEvent));
    for (int32_t type : {kEventKeyPress, kEventKeyRelease})
        On(object, type, 65, Event("tsl_Object_o_taps_" + std::to_string(type) + "_65", OnInputEvent));
    Place(AddRoom("r_taps"), "o_taps", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    // The held step takes a button pressed this frame as held, though
    // mouse_check_button reads it up.
    EXPECT_EQ(g_log, (std::vector<std::string>{"1 press 65", "1 release 65", "1 mouse 53", "1 mouse 50", "1 mouse 56"}));
    EXPECT_EQ(g_checks, (std::vector<std::string>{"0 mouse 0 0 0 key 0 0", "1 mouse 1 1 0 key 1 1",
                                                  "2 mouse 0 0 0 key 0 0"}));
}

}  // namespace wiring_input_events
