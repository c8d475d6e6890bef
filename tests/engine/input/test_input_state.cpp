// The engine-side keyboard and mouse state: pending messages turned into
// frame state by IO_Update, the key map, typed text and the clear operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/InputState.h"
#include "engine/runstate/RunnerHost.h"

namespace test_input_state {

// Sends window messages to the engine's input state and checks what the frame getters report after
// IO_Update. The Input_On* calls change a pending copy, and IO_Update turns that copy into the
// frame's held state plus pressed and released edges that last one frame. Setters and clear calls
// act on the frame at once, and some of them also change the pending copy, so many tests check
// both before and after the next update. All of this state is process-wide, so the fixture starts
// it up again around each test. The table tests that step through frames depend on their row
// order, because each row continues from the state the previous one left.
constexpr uint32_t kKeyA = 65;
constexpr uint32_t kKeyB = 66;
// The shared shift code. The two side codes below have key entries of their own, so one physical
// shift key touches two entries.
constexpr uint32_t kShift = 16;
constexpr uint32_t kLeftShift = 160;
constexpr uint32_t kRightShift = 161;

class InputStateTest : public ::testing::Test {
protected:
    // Start-up, then the first frame, which seeds the pending copy.
    void SetUp() override {
        IO_Init();
        // Messages that arrive before the first update after IO_Init are discarded by it. Without
        // this call the first key or click a test sends would be lost.
        IO_Update();
    }
    // The state is process-wide: leave it as start-up does.
    void TearDown() override { IO_Init(); }
};

// One key's three flags as a single frame shows them. They are not exclusive: a key tapped between
// two frames reads down false, pressed true and released true.
struct KeyFrame {
    bool down;
    bool pressed;
    bool released;
};

KeyFrame KeyIn(int32_t key) { return {IO_KeyIsDown(key), IO_KeyPressed(key), IO_KeyReleased(key)}; }

// Compares the three flags separately and without stopping, so one failure still shows the other
// two. The label tells which step of a multi-frame test went wrong.
void ExpectKey(int32_t key, KeyFrame want, const char* where) {
    const KeyFrame got = KeyIn(key);
    EXPECT_EQ(got.down, want.down) << where << " key " << key << " down";
    EXPECT_EQ(got.pressed, want.pressed) << where << " key " << key << " pressed";
    EXPECT_EQ(got.released, want.released) << where << " key " << key << " released";
}

// A window that knows where the cursor is on the desktop, or not.
class CursorWindow final : public IRunnerWindow {
public:
    // Writes 0,0 when the position is unknown, so a caller that ignored the return value would
    // visibly move the stored cursor to the origin.
    bool DesktopMousePosition(int32_t* x, int32_t* y) override {
        *x = known ? screenX : 0;
        *y = known ? screenY : 0;
        return known;
    }
    bool known = true;
    int32_t screenX = 0;
    int32_t screenY = 0;
};

// Types the code points one by one.
void Type(const std::vector<uint32_t>& codes) {
    // Passes whole code points, not UTF-8 bytes, and runs no update, so the entire sequence falls
    // into one frame.
    for (uint32_t c : codes) Input_OnChar(c);
}

}  // namespace test_input_state

using namespace test_input_state;

TEST_F(InputStateTest, MessagesReachTheFrameOnlyAtTheUpdate) {
    Input_OnKeyDown(kKeyA, false);
    Input_OnMouseDown(1, 5, 6);
    Input_OnChar('x');
    // The getters read the frame, so three messages already received still show nothing here.
    ExpectKey(kKeyA, {false, false, false}, "before the update");
    EXPECT_FALSE(Mouse_ButtonHeld(1, 0));
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    IO_Update();
    ExpectKey(kKeyA, {true, true, false}, "after the update");
    EXPECT_TRUE(Mouse_ButtonHeld(1, 0));
    EXPECT_TRUE(Mouse_ButtonPressed(1, 0));
    EXPECT_STREQ(IO_GetKeyboardString(), "x");
    EXPECT_EQ(IO_GetLastChar(), 'x');
    // While the key is held, the current key and the last key agree. They separate once it is
    // released.
    EXPECT_EQ(IO_GetKeyboardKey(), static_cast<int32_t>(kKeyA));
    EXPECT_EQ(IO_GetLastKey(), static_cast<int32_t>(kKeyA));
}

TEST_F(InputStateTest, HeldKeyIsPressedOnceAndRepeatsNeverPressAgain) {
    // Each row: the messages before a frame, then what that frame sees.
    struct Row {
        const char* what;
        void (*messages)();
        KeyFrame want;
    };
    // Consecutive frames of one key press. A down message presses the key only if it was up, so
    // neither an auto-repeat nor a plain second down message brings the pressed edge back. The
    // lambdas capture nothing, which lets them convert to the plain function pointers in Row.
    const Row rows[] = {
        {"goes down", [] { Input_OnKeyDown(kKeyA, false); }, {true, true, false}},
        {"held", [] {}, {true, false, false}},
        {"auto-repeat", [] { Input_OnKeyDown(kKeyA, true); }, {true, false, false}},
        {"second down message while held", [] { Input_OnKeyDown(kKeyA, false); }, {true, false, false}},
        {"goes up", [] { Input_OnKeyUp(kKeyA); }, {false, false, true}},
        {"after", [] {}, {false, false, false}},
    };
    for (const Row& row : rows) {
        row.messages();
        IO_Update();
        ExpectKey(kKeyA, row.want, row.what);
    }
}

TEST_F(InputStateTest, KeyboardKeyReturnsToTheEarlierHeldKey) {
    struct Row {
        const char* what;
        bool down;
        uint32_t key;
        int32_t keyboardKey;
        int32_t lastKey;
    };
    // The current key falls back when the newer key goes up: 65, then 66, then 65 again, then 0
    // with nothing held. The last key changes on key-down only, so it stays 66 through both
    // releases.
    const Row rows[] = {
        {"A down", true, kKeyA, static_cast<int32_t>(kKeyA), static_cast<int32_t>(kKeyA)},
        {"B down", true, kKeyB, static_cast<int32_t>(kKeyB), static_cast<int32_t>(kKeyB)},
        {"B up", false, kKeyB, static_cast<int32_t>(kKeyA), static_cast<int32_t>(kKeyB)},
        {"A up", false, kKeyA, 0, static_cast<int32_t>(kKeyB)},
    };
    for (const Row& row : rows) {
        if (row.down) {
            Input_OnKeyDown(row.key, false);
        } else {
            Input_OnKeyUp(row.key);
        }
        IO_Update();
        EXPECT_EQ(IO_GetKeyboardKey(), row.keyboardKey) << row.what;
        EXPECT_EQ(IO_GetLastKey(), row.lastKey) << row.what;
    }
}

TEST_F(InputStateTest, ReleasingTheEarlierKeyFirstKeepsTheHeldOne) {
    Input_OnKeyDown(kKeyA, false);
    Input_OnKeyDown(kKeyB, false);
    // Releasing the earlier key must not disturb the current one, 66, but it must also forget 65.
    // Otherwise the release of B below would bring back a key that is no longer held.
    Input_OnKeyUp(kKeyA);
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), static_cast<int32_t>(kKeyB));
    // With the earlier key gone there is nothing to return to.
    Input_OnKeyUp(kKeyB);
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), 0);
}

TEST_F(InputStateTest, ShiftSidesArriveBesideTheSharedCode) {
    // The host sends the side code with the shared one; the shared one goes up
    // only when neither side is held.
    Input_OnKeyDown(kShift, false);
    Input_OnKeyDown(kLeftShift, false);
    IO_Update();
    // The shared code is already held from the first side, so this second down message must not
    // give it a new pressed edge.
    Input_OnKeyDown(kShift, false);
    Input_OnKeyDown(kRightShift, false);
    IO_Update();
    // Only the right side went down in this frame. The left side's edge belonged to the previous
    // one.
    ExpectKey(kShift, {true, false, false}, "both held");
    ExpectKey(kLeftShift, {true, false, false}, "both held");
    ExpectKey(kRightShift, {true, true, false}, "both held");

    // No shared key-up comes with this one because the right side is still held, so the shared
    // code has to stay down.
    Input_OnKeyUp(kLeftShift);
    IO_Update();
    ExpectKey(kShift, {true, false, false}, "left released");
    ExpectKey(kLeftShift, {false, false, true}, "left released");
    ExpectKey(kRightShift, {true, false, false}, "left released");

    Input_OnKeyUp(kRightShift);
    Input_OnKeyUp(kShift);
    IO_Update();
    ExpectKey(kShift, {false, false, true}, "both released");
    ExpectKey(kRightShift, {false, false, true}, "both released");
    // The left side's released edge was used up in the frame before, so it shows nothing now.
    ExpectKey(kLeftShift, {false, false, false}, "both released");
}

TEST_F(InputStateTest, TapAndClickBetweenFramesShowBothEdges) {
    // Both messages arrive before one update. If edges came from comparing the held state of two
    // frames, this tap would vanish, since the key is up at both ends.
    Input_OnKeyDown(kKeyA, false);
    Input_OnKeyUp(kKeyA);
    for (int32_t button = 1; button <= 3; ++button) {
        Input_OnMouseDown(button, 10, 20);
        Input_OnMouseUp(button, 10, 20);
    }
    IO_Update();
    ExpectKey(kKeyA, {false, true, true}, "tap");
    for (int32_t button = 1; button <= 3; ++button) {
        EXPECT_FALSE(Mouse_ButtonHeld(button, 0)) << button;
        EXPECT_TRUE(Mouse_ButtonPressed(button, 0)) << button;
        EXPECT_TRUE(Mouse_ButtonReleased(button, 0)) << button;
    }
    // No button is held any more, so the current button is 0, while the last button keeps 3, the
    // final one pressed by the loop.
    EXPECT_EQ(Mouse_GetButton(0), 0);
    EXPECT_EQ(Mouse_GetLastButton(0), 3);
    IO_Update();
    ExpectKey(kKeyA, {false, false, false}, "next frame");
    for (int32_t button = 1; button <= 3; ++button) {
        EXPECT_FALSE(Mouse_ButtonPressed(button, 0)) << button;
        EXPECT_FALSE(Mouse_ButtonReleased(button, 0)) << button;
    }
    // A click seen down by a frame ends with its release alone.
    Input_OnMouseDown(1, 10, 20);
    IO_Update();
    Input_OnMouseUp(1, 10, 20);
    IO_Update();
    EXPECT_FALSE(Mouse_ButtonPressed(1, 0));
    EXPECT_TRUE(Mouse_ButtonReleased(1, 0));
}

TEST_F(InputStateTest, MouseButtonsAndWheelLiveForTheirFrames) {
    struct Row {
        const char* what;
        void (*messages)();
        int32_t button;
        bool held, pressed, released, wheelUp, wheelDown;
    };
    // Follows the right button over five frames. Its held flag carries over from row to row, while
    // each edge and wheel flag must be gone one frame after it was set. The wheel calls also have
    // to return true here.
    const Row rows[] = {
        {"right down", [] { Input_OnMouseDown(2, 0, 0); }, 2, true, true, false, false, false},
        {"held, wheel up",
         [] { EXPECT_TRUE(Input_OnWheelUp()); },
         2,
         true,
         false,
         false,
         true,
         false},
        {"held, wheel down", [] { EXPECT_TRUE(Input_OnWheelDown()); }, 2, true, false, false, false, true},
        {"right up", [] { Input_OnMouseUp(2, 0, 0); }, 2, false, false, true, false, false},
        {"idle", [] {}, 2, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        row.messages();
        IO_Update();
        EXPECT_EQ(Mouse_ButtonHeld(row.button, 0), row.held) << row.what;
        EXPECT_EQ(Mouse_ButtonPressed(row.button, 0), row.pressed) << row.what;
        EXPECT_EQ(Mouse_ButtonReleased(row.button, 0), row.released) << row.what;
        EXPECT_EQ(Mouse_WheelUp(0), row.wheelUp) << row.what;
        EXPECT_EQ(Mouse_WheelDown(0), row.wheelDown) << row.what;
        // Other buttons are untouched.
        EXPECT_FALSE(Mouse_ButtonHeld(1, 0)) << row.what;
        EXPECT_FALSE(Mouse_ButtonHeld(3, 0)) << row.what;
    }
}

TEST_F(InputStateTest, MouseMoveSetsFramePositionAtTheUpdate) {
    // The negative y checks that coordinates are signed and are not clamped to the window.
    Input_OnMouseMove(120, -7);
    EXPECT_EQ(IO_GetInputState().mouse[0].x, 0);
    IO_Update();
    const InputState& s = IO_GetInputState();
    EXPECT_EQ(s.mouse[0].x, 120);
    EXPECT_EQ(s.mouse[0].y, -7);
    // A move is stored twice: as the position of mouse device 0 and as the last window position.
    // Device 1 stays at 0.
    EXPECT_EQ(s.lastWindowMouseX, 120);
    EXPECT_EQ(s.lastWindowMouseY, -7);
    EXPECT_EQ(s.mouse[1].x, 0);
}

TEST_F(InputStateTest, CursorScreenPositionComesFromTheWindowAtTheUpdate) {
    CursorWindow window;
    // The window is a local object, so the previous one is kept and put back before this test
    // returns. Otherwise later updates would ask a destroyed object for the cursor.
    IRunnerWindow* previous = RunnerHost_SetWindow(&window);
    window.screenX = 1500;
    window.screenY = 40;
    IO_Update();
    EXPECT_EQ(IO_GetInputState().cursorScreenX, 1500);
    EXPECT_EQ(IO_GetInputState().cursorScreenY, 40);
    // Unknown: the last known position stays.
    window.known = false;
    // The window now writes 0,0 and returns false. The values below stay at 1500,40 only if the
    // update checks the result before storing.
    IO_Update();
    EXPECT_EQ(IO_GetInputState().cursorScreenX, 1500);
    EXPECT_EQ(IO_GetInputState().cursorScreenY, 40);
    RunnerHost_SetWindow(previous);
}

TEST_F(InputStateTest, OutOfRangeCodesButtonsAndDevicesReadAsNothing) {
    // Key codes run from 0 to 255 and buttons from 1 to 3, so none of these three messages may
    // leave a trace, not even in the last key or last button.
    Input_OnKeyDown(300, false);
    Input_OnMouseDown(4, 0, 0);
    Input_OnMouseDown(0, 0, 0);
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), 0);
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_EQ(Mouse_GetButton(0), 0);
    EXPECT_EQ(Mouse_GetLastButton(0), 0);
    // The values just outside each end of the valid range, and one far beyond it.
    const int32_t badKeys[] = {-1, 256, 1000};
    for (int32_t k : badKeys) {
        EXPECT_FALSE(IO_KeyIsDown(k)) << k;
        EXPECT_FALSE(IO_KeyPressed(k)) << k;
        EXPECT_FALSE(IO_KeyReleased(k)) << k;
        IO_ClearKey(k);  // must not write outside the arrays
    }
    // Holds a real button first, so that a bad index which was clamped or wrapped to a valid one
    // would read true instead of passing by accident.
    Input_OnMouseDown(1, 0, 0);
    IO_Update();
    const int32_t badButtons[] = {-1, 0, 4};
    for (int32_t b : badButtons) {
        EXPECT_FALSE(Mouse_ButtonHeld(b, 0)) << b;
        EXPECT_FALSE(Mouse_ButtonPressed(b, 0)) << b;
        EXPECT_FALSE(Mouse_ButtonReleased(b, 0)) << b;
    }
    // Devices run from 0 to 9, so 10 is the first index past the end.
    const int32_t badDevices[] = {-1, 10};
    for (int32_t d : badDevices) {
        EXPECT_FALSE(Mouse_ButtonHeld(1, d)) << d;
        EXPECT_EQ(Mouse_GetButton(d), 0) << d;
        EXPECT_EQ(Mouse_GetLastButton(d), 0) << d;
        EXPECT_FALSE(Mouse_WheelUp(d)) << d;
        EXPECT_FALSE(Mouse_WheelDown(d)) << d;
        Mouse_ClearDevice(d);
        Mouse_ClearButton(1, d);
        Mouse_SetButton(1, d);
    }
    // The clear calls with bad device numbers must not have fallen through to device 0, whose
    // button is still held.
    EXPECT_TRUE(Mouse_ButtonHeld(1, 0));
}

TEST_F(InputStateTest, KeyMapRewritesAndDropsKeyMessages) {
    // A target within 0 to 255 redirects the key. A target outside it, such as 300 on the next
    // line, makes the key's messages disappear.
    IO_SetKeyMap(kKeyA, kKeyB);
    IO_SetKeyMap(kRightShift, 300);
    IO_SetKeyMap(400, 1);  // ignored
    EXPECT_EQ(IO_GetKeyMap(kKeyA), static_cast<int32_t>(kKeyB));
    // A code outside the map reads back as itself, so the rejected entry has not become 1.
    EXPECT_EQ(IO_GetKeyMap(400), 400);
    EXPECT_EQ(IO_GetKeyMap(1), 1);
    Input_OnKeyDown(kKeyA, false);
    Input_OnKeyDown(kRightShift, false);
    IO_Update();
    ExpectKey(kKeyB, {true, true, false}, "mapped");
    ExpectKey(kKeyA, {false, false, false}, "mapped");
    ExpectKey(kRightShift, {false, false, false}, "dropped");
    // The dropped key went down after the mapped one, yet the current key is still 66: a dropped
    // message does not touch the current key either.
    EXPECT_EQ(IO_GetKeyboardKey(), static_cast<int32_t>(kKeyB));
    // Releases go through the map as well. If they did not, B would stay down after the physical
    // key came up.
    Input_OnKeyUp(kKeyA);
    IO_Update();
    ExpectKey(kKeyB, {false, false, true}, "mapped up");
    IO_ResetKeyMap();
    EXPECT_EQ(IO_GetKeyMap(kKeyA), static_cast<int32_t>(kKeyA));
    EXPECT_EQ(IO_GetKeyMap(kRightShift), static_cast<int32_t>(kRightShift));
}

TEST_F(InputStateTest, TypedTextTable) {
    struct Row {
        const char* what;
        std::vector<uint32_t> typed;
        const char* text;
        int32_t lastChar;
    };
    // Typed code points become UTF-8 when read: 0xE9 gives two bytes, 0x20AC three and 0x1F600
    // four. Backspace is stored as the last character, 8, even when there is no text to remove.
    // The other control codes add nothing to the text.
    const Row rows[] = {
        {"letters", {'a', 'b', 'c'}, "abc", 'c'},
        {"backspace removes the last", {'a', 'b', 8}, "a", 8},
        {"backspace on empty text", {8, 8}, "", 8},
        {"control codes are not appended", {'a', 9, 13, 27, 1, 'b'}, "ab", 'b'},
        {"two-byte and three-byte", {0xE9, 0x20AC}, "\xC3\xA9\xE2\x82\xAC", 0x20AC},
        {"above U+FFFF is one code point", {0x1F600, 'z'}, "\xF0\x9F\x98\x80z", 'z'},
        {"backspace removes a whole code point above U+FFFF", {'q', 0x1F600, 8}, "q", 8},
    };
    for (const Row& row : rows) {
        // Empties the text so that the rows are independent of each other.
        IO_ClearInputState();
        Type(row.typed);
        IO_Update();
        EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(row.text)) << row.what;
        EXPECT_EQ(IO_GetLastChar(), row.lastChar) << row.what;
        // The count is the number of code points before the first 0.
        int32_t count = 0;
        while (IO_GetInputState().keyboardString[count] != 0) ++count;
        // The count is in code points, not bytes: the row with 0xE9 and 0x20AC counts 2 although
        // its text is five bytes long.
        EXPECT_EQ(IO_GetKeyboardStringCount(), count) << row.what;
    }
}

TEST_F(InputStateTest, TypedTextRestartsWithTheCharacterTypedAt1023) {
    // 1023 is the longest text that typing can build up. The next character does not extend it to
    // 1024 but starts a new text.
    std::vector<uint32_t> full(1023, 'a');
    Type(full);
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardStringCount(), 1023);
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1023, 'a'));
    Input_OnChar('b');
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "b");
    EXPECT_EQ(IO_GetKeyboardStringCount(), 1);
    Input_OnChar('c');
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "bc");
    // The old text is gone from the buffer, not only hidden behind a 0.
    EXPECT_EQ(IO_GetInputState().keyboardString[3], 0u);
}

TEST_F(InputStateTest, AssignedTextHoldsUpTo1024AndTypingThenRestarts) {
    // A code point above U+FFFF counts once, so 1100 of them keep 1024.
    std::string text;
    // Each code point takes four bytes, so 4400 bytes go in and the 1024 that are kept read back
    // as 4096 bytes. The cut has to fall between code points, not inside one.
    for (int i = 0; i < 1100; ++i) text += "\xF0\x9F\x98\x80";
    IO_SetKeyboardString(text.c_str());
    EXPECT_EQ(IO_GetKeyboardStringCount(), 1024);
    std::string want;
    for (int i = 0; i < 1024; ++i) want += "\xF0\x9F\x98\x80";
    EXPECT_EQ(std::string(IO_GetKeyboardString()), want);
    // Entry 1024 is the last one and holds the terminator, so an assigned text may be one code
    // point longer than a typed one.
    EXPECT_EQ(IO_GetInputState().keyboardString[1024], 0u);
    // The pending copy holds it too, so the next update keeps it.
    IO_Update();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), want);
    // The assigned text is already at or past the typing limit of 1023, so this character replaces
    // it.
    Input_OnChar('k');
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "k");

    IO_SetKeyboardString("h\xC3\xA9llo");
    // Five code points in six bytes, because the accented letter takes two.
    EXPECT_EQ(IO_GetKeyboardStringCount(), 5);
    // The character is appended to the assigned text, which works because the assignment reached
    // the pending copy that typing edits.
    Input_OnChar('!');
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xC3\xA9llo!");
    // Null is accepted and means empty text. The update after it shows that the pending copy was
    // emptied too.
    IO_SetKeyboardString(nullptr);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_GetKeyboardStringCount(), 0);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
}

TEST_F(InputStateTest, FrameSettersAndTheirNextUpdate) {
    Input_OnKeyDown(kKeyA, false);
    IO_Update();
    // keyboard_key: 300 is ignored; a valid value lasts until the next update.
    IO_SetKeyboardKey(300);
    EXPECT_EQ(IO_GetKeyboardKey(), static_cast<int32_t>(kKeyA));
    IO_SetKeyboardKey(-1);
    EXPECT_EQ(IO_GetKeyboardKey(), static_cast<int32_t>(kKeyA));
    IO_SetKeyboardKey(kKeyB);
    EXPECT_EQ(IO_GetKeyboardKey(), static_cast<int32_t>(kKeyB));
    // The setter changed the frame alone, and A is still held in the pending copy, so the update
    // brings 65 back.
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), static_cast<int32_t>(kKeyA));

    // keyboard_lastkey: frame and pending; keyboard_key drops to 0 at the next update.
    IO_SetLastKey(7);
    EXPECT_EQ(IO_GetLastKey(), 7);
    IO_Update();
    EXPECT_EQ(IO_GetLastKey(), 7);
    // A has had no key-up message, yet the current key is 0: setting the last key resets the
    // pending current key whatever is held.
    EXPECT_EQ(IO_GetKeyboardKey(), 0);
    // ... unless a key-down arrives first.
    IO_SetLastKey(9);
    // This message comes after the setter, so its key replaces both the 9 and the pending 0.
    Input_OnKeyDown(kKeyB, false);
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), static_cast<int32_t>(kKeyB));
    EXPECT_EQ(IO_GetLastKey(), static_cast<int32_t>(kKeyB));

    // Negative values are kept as they are, and the update does not undo them, so this setter
    // reaches the pending copy too.
    IO_SetLastChar(-3);
    IO_Update();
    EXPECT_EQ(IO_GetLastChar(), -3);

    // mouse_button / mouse_lastbutton: 1..3 only, frame only.
    Input_OnMouseDown(3, 0, 0);
    IO_Update();
    // 0 and 4 lie just outside the valid buttons and leave the 3 in place. In particular, 0 does
    // not clear the current button.
    Mouse_SetButton(0, 0);
    Mouse_SetButton(4, 0);
    EXPECT_EQ(Mouse_GetButton(0), 3);
    Mouse_SetButton(1, 0);
    Mouse_SetLastButton(2, 0);
    EXPECT_EQ(Mouse_GetButton(0), 1);
    EXPECT_EQ(Mouse_GetLastButton(0), 2);
    IO_Update();
    // Both values return to 3 because the pending copy of device 0 never saw the two setters.
    EXPECT_EQ(Mouse_GetButton(0), 3);
    EXPECT_EQ(Mouse_GetLastButton(0), 3);
    // Other devices keep what a script sets.
    Mouse_SetButton(2, 5);
    IO_Update();
    EXPECT_EQ(Mouse_GetButton(5), 2);
}

TEST_F(InputStateTest, FirstUpdateTakesOverStateSetBeforeIt) {
    // Starts up again to undo the fixture's first frame, so that the next update is once more the
    // one that seeds the pending copy.
    IO_Init();
    // Set before any frame: the first update seeds the pending copy from it,
    // in place of whatever arrived before it.
    Input_OnKeyDown(kKeyA, false);
    // This sets the frame's value, so it survives the seeding, while the key-down above went to
    // the pending copy and is overwritten.
    IO_SetKeyboardKey(kKeyB);
    IO_SetLastChar('q');
    Mouse_SetLastButton(2, 0);
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), static_cast<int32_t>(kKeyB));
    EXPECT_EQ(IO_GetLastChar(), 'q');
    EXPECT_EQ(Mouse_GetLastButton(0), 2);
    ExpectKey(kKeyA, {false, false, false}, "before the first frame");
    // Later frame-only sets are replaced by the pending copy.
    IO_SetKeyboardKey(kKeyA);
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), static_cast<int32_t>(kKeyB));
}

TEST_F(InputStateTest, FocusLossClearsKeyboardAndMouseWithoutReleaseEdges) {
    Input_OnKeyDown(kKeyA, false);
    Input_OnMouseDown(1, 0, 0);
    Input_OnChar('t');
    IO_Update();
    // A key that goes down after the frame is cleared as well.
    Input_OnKeyDown(kKeyB, false);
    Input_OnWheelUp();
    // What the window does when the application loses its focus.
    IO_ClearKeyboard();
    Mouse_ClearDevice(0);
    ExpectKey(kKeyA, {false, false, false}, "cleared");
    EXPECT_FALSE(Mouse_ButtonHeld(1, 0));
    EXPECT_EQ(IO_GetKeyboardKey(), 0);
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_EQ(IO_GetLastChar(), 0);
    IO_Update();
    ExpectKey(kKeyA, {false, false, false}, "next frame");
    ExpectKey(kKeyB, {false, false, false}, "next frame");
    EXPECT_FALSE(Mouse_ButtonHeld(1, 0));
    // The button vanishes without a released edge, so losing the focus cannot be mistaken for the
    // end of a click.
    EXPECT_FALSE(Mouse_ButtonReleased(1, 0));
    EXPECT_FALSE(Mouse_WheelUp(0));
    EXPECT_EQ(IO_GetKeyboardKey(), 0);
    EXPECT_EQ(Mouse_GetButton(0), 0);
    EXPECT_EQ(Mouse_GetLastButton(0), 0);
    // The typed text survives a focus change; IO_ClearInputState empties it.
    EXPECT_STREQ(IO_GetKeyboardString(), "t");
    IO_ClearInputState();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_GetKeyboardStringCount(), 0);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    // A key pressed again after the clear is a fresh press.
    Input_OnKeyDown(kKeyA, false);
    IO_Update();
    ExpectKey(kKeyA, {true, true, false}, "pressed again");
}

TEST_F(InputStateTest, ClearKeyAndClearButtonTouchOnlyTheirOwn) {
    Input_OnKeyDown(kKeyA, false);
    Input_OnKeyDown(kKeyB, false);
    Input_OnMouseDown(1, 0, 0);
    Input_OnMouseDown(2, 0, 0);
    IO_Update();
    // Both clear calls act at once, with no update in between, so B still shows its pressed edge
    // from the same frame below.
    IO_ClearKey(kKeyA);
    Mouse_ClearButton(1, 0);
    ExpectKey(kKeyA, {false, false, false}, "cleared");
    ExpectKey(kKeyB, {true, true, false}, "kept");
    EXPECT_FALSE(Mouse_ButtonHeld(1, 0));
    EXPECT_TRUE(Mouse_ButtonHeld(2, 0));
    IO_Update();
    // The pending copies were cleared too, so the next frame agrees.
    ExpectKey(kKeyA, {false, false, false}, "next frame");
    // B goes on as an ordinary held key: its press edge has expired, but clearing A did not
    // release it.
    ExpectKey(kKeyB, {true, false, false}, "next frame");
    EXPECT_FALSE(Mouse_ButtonHeld(1, 0));
    EXPECT_TRUE(Mouse_ButtonHeld(2, 0));
    // Mouse buttons go down again as fresh presses.
    Input_OnMouseDown(1, 0, 0);
    IO_Update();
    EXPECT_TRUE(Mouse_ButtonPressed(1, 0));
}
