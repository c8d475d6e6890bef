// The interaction names through the real start-up, headless: a game's step
// calls them by its reference table while keys and buttons arrive between
// frames. keyboard_check with none and any, keyboard_check_pressed,
// keyboard_check_direct of 0 and 1 asking the system (which, headless,
// reports nothing down whatever the frame state holds), a cleared
// key staying up, the button rules, keyboard_wait and mouse_wait returning at
// once without a window, a cancelled file dialog, the texts of what is not
// built, and the clipboard and window handle of a run without a window.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>

#include "engine/input/InputState.h"

namespace wiring_interaction {

enum Ref {
    kKeyboardCheck,
    kKeyboardCheckPressed,
    kKeyboardCheckDirect,
    kKeyboardClear,
    kMouseCheckButton,
    kMouseCheckButtonPressed,
    kKeyboardWait,
    kMouseWait,
    kGetOpenFilename,
    kShowMessageExt,
    kClipboardGetText,
    kWindowHandle,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"keyboard_check", -7},
    {"keyboard_check_pressed", -7},
    {"keyboard_check_direct", -7},
    {"keyboard_clear", -7},
    {"mouse_check_button", -7},
    {"mouse_check_button_pressed", -7},
    {"keyboard_wait", -7},
    {"mouse_wait", -7},
    {"get_open_filename", -7},
    {"show_message_ext", -7},
    {"clipboard_get_text", -7},
    {"window_handle", -7},
};

struct FrameSeen {
    double none = -1, any = -1, a = -1, pressedA = -1, pressedNone = -1;
    double buttonAny = -1, buttonNone = -1, buttonLeft = -1, buttonPressedAny = -1;
    double directZero = -1, directOne = -1;
};
struct Seen {
    int32_t steps = 0;
    FrameSeen frames[5];
    bool waited = false;
    std::string dialog = "<not called>", clipboard = "<not called>";
    double messageExt = -1;
    int handleKind = -1;
    bool handleNull = false;
};
Seen g_seen;

double Check(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}
std::string TextOf(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, args);
    std::string text = r.GetStringText() ? r.GetStringText() : "<not a string>";
    r.Free();
    return text;
}

void Step(CInstance* self, CInstance*) {
    const int32_t n = g_seen.steps++;
    FrameSeen& f = g_seen.frames[n];
    f.none = Check(kKeyboardCheck, self, {0});
    f.any = Check(kKeyboardCheck, self, {1});
    f.a = Check(kKeyboardCheck, self, {65});
    f.pressedA = Check(kKeyboardCheckPressed, self, {65});
    f.pressedNone = Check(kKeyboardCheckPressed, self, {0});
    f.buttonAny = Check(kMouseCheckButton, self, {-1});
    f.buttonNone = Check(kMouseCheckButton, self, {0});
    f.buttonLeft = Check(kMouseCheckButton, self, {1});
    f.buttonPressedAny = Check(kMouseCheckButtonPressed, self, {-1});
    f.directZero = Check(kKeyboardCheckDirect, self, {0});
    f.directOne = Check(kKeyboardCheckDirect, self, {1});
    switch (n) {
        case 0:
            Input_OnKeyDown(65, false);
            Input_OnMouseDown(1, 2, 3);
            break;
        case 1: {
            // Headless there is no window to wait on: both return at once.
            ScriptValue r = rungame::CallBound(g_refs[kKeyboardWait], self, {});
            r.Free();
            r = rungame::CallBound(g_refs[kMouseWait], self, {});
            r.Free();
            g_seen.waited = true;
            break;
        }
        case 2: {
            ScriptValue r = rungame::CallBound(g_refs[kKeyboardClear], self, {65});
            r.Free();
            g_seen.dialog = TextOf(kGetOpenFilename, self, {"Text|*.txt", "notes.txt"});
            g_seen.messageExt = Check(kShowMessageExt, self, {"hello", "a", "b", "c"});
            g_seen.clipboard = TextOf(kClipboardGetText, self, {});
            r = rungame::CallBound(g_refs[kWindowHandle], self, {});
            g_seen.handleKind = static_cast<int>(r.Kind());
            g_seen.handleNull = r.ptr == nullptr;
            r.Free();
            break;
        }
        case 3:
            break;
        default:
            rungame::EndGame(0);
    }
}

class InteractionWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(InteractionWiring, KeysButtonsClearsAndWaitsThroughTheRealStartUp) {
    AddObject("o_interaction", {{kEventStep, 0, Step}});
    Place(AddRoom("r_interaction"), "o_interaction", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    ASSERT_EQ(g_seen.steps, 5);
    const FrameSeen want[4] = {
        // none any  A  pressedA pressedNone | any none left pressedAny
        {1, 0, 0, 0, 1, 0, 1, 0, 0},
        {0, 1, 1, 1, 0, 1, 0, 1, 1},  // A and the left button went down
        {0, 1, 1, 0, 1, 1, 0, 1, 0},  // still held after the waits
        {1, 0, 0, 0, 1, 0, 1, 0, 0},  // A cleared, then the file dialog cleared everything
    };
    for (int i = 0; i < 4; ++i) {
        const FrameSeen& f = g_seen.frames[i];
        EXPECT_EQ(f.none, want[i].none) << "frame " << i;
        EXPECT_EQ(f.any, want[i].any) << "frame " << i;
        EXPECT_EQ(f.a, want[i].a) << "frame " << i;
        EXPECT_EQ(f.pressedA, want[i].pressedA) << "frame " << i;
        EXPECT_EQ(f.pressedNone, want[i].pressedNone) << "frame " << i;
        EXPECT_EQ(f.buttonAny, want[i].buttonAny) << "frame " << i;
        EXPECT_EQ(f.buttonNone, want[i].buttonNone) << "frame " << i;
        EXPECT_EQ(f.buttonLeft, want[i].buttonLeft) << "frame " << i;
        EXPECT_EQ(f.buttonPressedAny, want[i].buttonPressedAny) << "frame " << i;
        // No "no key" or "any key" reading: both codes are asked as they are.
        EXPECT_EQ(f.directZero, 0) << "frame " << i;
        EXPECT_EQ(f.directOne, 0) << "frame " << i;
    }
    EXPECT_TRUE(g_seen.waited);
    EXPECT_EQ(g_seen.dialog, "");
    EXPECT_EQ(g_seen.messageExt, 1);
    EXPECT_NE(debugLog.find("show_message_ext(str,but1,but2,but3) not impleneted\n"), std::string::npos) << debugLog;
    EXPECT_EQ(g_seen.clipboard, "");
    EXPECT_EQ(g_seen.handleKind, static_cast<int>(kKindPtr));
    EXPECT_TRUE(g_seen.handleNull);
    EXPECT_NE(debugLog.find("Interaction.."), std::string::npos);
}

}  // namespace wiring_interaction
