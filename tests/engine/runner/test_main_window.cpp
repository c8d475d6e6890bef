// The main window's engine side: the creation size fitted to the screen, the
// creation itself over a fake host window, and the window procedure feeding
// the real input state, focus, size changes, activation and the Alt keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/code/RunState.h"
#include "engine/datafile/DataReader.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/Options.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/input/InputState.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/MainWindow.h"
#include "engine/runner/RunLoop.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/WindowState.h"
#include "tests/engine/datafile/ChunkTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace test_main_window {

// A host window that records what the engine asks of it.
class FakeWindow final : public IRunnerWindow {
public:
    // The size is recorded before the result is given, so a creation told to fail still leaves its
    // attempt in calls.
    bool Create(int32_t width, int32_t height) override {
        calls.push_back("Create");
        createdWidth = width;
        createdHeight = height;
        return createSucceeds;
    }
    void Destroy() override { calls.push_back("Destroy"); }
    void Focus() override { ++focusCalls; }
    void SetCursor(int32_t cursor) override { cursors.push_back(cursor); }
    // A null title is kept as "(null)", which tells it apart from the empty string that stands for
    // no title set at all.
    void SetTitle(const char* utf8) override { title = utf8 ? utf8 : "(null)"; }
    void SetCreateOptions(uint32_t optionBits) override {
        calls.push_back("SetCreateOptions");
        options = optionBits;
    }
    // The metrics are filled in even when hasScreen is false. A caller that ignored the result
    // would then fit its window to 1024 x 768, and the test without a screen would notice.
    bool ScreenMetrics(int32_t* width, int32_t* height, int32_t* captionHeight, int32_t* frameHeight) override {
        *width = screenWidth;
        *height = screenHeight;
        *captionHeight = caption;
        *frameHeight = frame;
        return hasScreen;
    }
    void SetMouseCapture(bool on) override { captures.push_back(on); }
    void SetMinimised(bool minimised) override { minimisedCalls.push_back(minimised); }

    bool createSucceeds = true;
    bool hasScreen = true;
    int32_t screenWidth = 1024, screenHeight = 768, caption = 20, frame = 4;
    std::vector<std::string> calls;
    // -1 is no size a test asks for, so it shows that Create has not run.
    int32_t createdWidth = -1, createdHeight = -1;
    // The start value is not 0, so options that were never handed over cannot pass for options of
    // 0.
    uint32_t options = 0xDEADu;
    std::string title;
    std::vector<int32_t> cursors;
    std::vector<bool> captures;
    std::vector<bool> minimisedCalls;
    int32_t focusCalls = 0;
};

// The hooks are lambdas without captures, so their counts live at namespace scope. SetUp sets both
// back to 0 for each test.
int g_pauseCalls = 0;
int g_deviceCalls = 0;

WindowMessage Message(WindowMessageKind kind) {
    WindowMessage m;
    m.kind = kind;
    return m;
}

// For Shift, Control and Alt the key is the code both sides share and right tells the side. The
// system flag marks a key that comes with Alt, as in Alt+F4.
WindowMessage Key(WindowMessageKind kind, int32_t key, bool right = false, bool system = false) {
    WindowMessage m = Message(kind);
    m.key = key;
    m.right = right;
    m.system = system;
    return m;
}

WindowMessage Size(int32_t width, int32_t height, WindowSizeKind sizeKind = WindowSizeKind::kRestored) {
    WindowMessage m = Message(WindowMessageKind::kSize);
    m.width = width;
    m.height = height;
    m.sizeKind = sizeKind;
    return m;
}

// The position is fixed at 10, 20 because the button tests look at the button and the capture, not
// at the place.
WindowMessage Button(WindowMessageKind kind, int32_t button) {
    WindowMessage m = Message(kind);
    m.button = button;
    m.x = 10;
    m.y = 20;
    return m;
}

// otherApp matters when the activation is lost: it separates losing it to another application,
// which pauses the game, from losing it to the game's own form, which does not.
WindowMessage Activation(WindowMessageKind kind, bool active, bool otherApp = false) {
    WindowMessage m = Message(kind);
    m.active = active;
    m.otherApp = otherApp;
    return m;
}

// Loads an options chunk of the older layout with only Alt+Enter decided.
void LoadAltEnterOption(bool on) {
    chunktest::LoadOldOptions({{60, uint8_t(on ? 1 : 0)}});
    // A failed ASSERT leaves only this helper, not the test that called it, though the test is
    // still marked as failed.
    ASSERT_EQ(Option_Get().altEnter, on);
}

class MainWindowTest : public ::testing::Test {
protected:
    // The window state, the hooks and the input are process-wide, so the ones in place are saved
    // and the test begins from a reset state. Each setter returns what it replaces, and that is
    // what TearDown hands back.
    void SetUp() override {
        savedDisplay_ = Graphics_Display();
        previousWindow_ = RunnerHost_SetWindow(&window);
        previousTrace_ = Console_SetTrace(&trace);
        Window_ResetMainState();
        g_pauseCalls = g_deviceCalls = 0;
        previousPause_ = Window_SetPauseHook([] { ++g_pauseCalls; });
        previousDevice_ = Window_SetDeviceChangeHook([] { ++g_deviceCalls; });
        // The update after the init runs one empty frame, so the first update in a test shows only
        // what that test sent.
        IO_Init();
        IO_Update();
    }
    // The hooks are put back before the window state is reset. The fake window and the captured
    // trace are members of the fixture, so the host and the console must stop pointing at them
    // before the fixture is destroyed.
    void TearDown() override {
        Window_SetDeviceChangeHook(previousDevice_);
        Window_SetPauseHook(previousPause_);
        Window_ResetMainState();
        Window_FreeState();
        IO_Init();
        // Undoes the options chunk that the Alt+Enter tests load.
        Option_ResetProcessDefaults();
        // The exit target test points this at an array in its own body, which is gone by now, so
        // the pointer is cleared and not read.
        Runner_Settings().exitTarget = nullptr;
        PendingRoom = kPendingRoomNone;
        Game_ResetEnd();
        Console_SetTrace(previousTrace_);
        RunnerHost_SetWindow(previousWindow_);
        Graphics_Display() = savedDisplay_;
    }

    // A created window whose first size message has gone by.
    void CreateAndSettle() {
        ASSERT_TRUE(Window_CreateWithOptions(kWindowOptionSizeable, 640, 480));
        // Creation leaves skipNextSize set, and this message uses it up. Without it the first size
        // a test sends would be swallowed and no reset would be scheduled.
        ASSERT_TRUE(Window_Proc(Size(640, 480)));
        ASSERT_EQ(Graphics_Display().resetCountdown, 0);
    }

    FakeWindow window;
    consoletest::CaptureConsole trace;
    runnertest::ConsoleCapture consoles;

private:
    // A copy of the whole display state, so tests may write any of its fields and TearDown
    // restores them with one assignment.
    DisplayDevice savedDisplay_;
    IRunnerWindow* previousWindow_ = nullptr;
    tagIConsole* previousTrace_ = nullptr;
    WindowPauseHook previousPause_ = nullptr;
    WindowDeviceChangeHook previousDevice_ = nullptr;
};

// A key's state in one frame, between two calls of IO_Update. The first frame of a press is {true,
// true, false}, a key held on is {true, false, false}, and the frame of its release is {false,
// false, true}.
struct KeyFrame {
    bool down, pressed, released;
};

void ExpectKey(int32_t key, KeyFrame want, const std::string& where) {
    EXPECT_EQ(IO_KeyIsDown(key), want.down) << where << ": key " << key << " down";
    EXPECT_EQ(IO_KeyPressed(key), want.pressed) << where << ": key " << key << " pressed";
    EXPECT_EQ(IO_KeyReleased(key), want.released) << where << ": key " << key << " released";
}

}  // namespace test_main_window

using namespace test_main_window;

// ---------------------------------------------------------------------------
// The creation size

struct ClampCase {
    const char* name;
    uint32_t options;
    int32_t width, height;
    int32_t wantWidth, wantHeight;
};

// The usable rows come from 1080 - 23 - 2 * 4 = 1049, the frame counting at the top and at the
// bottom. A borderless window has neither caption nor frame and may use all 1080. The width is
// held against the full 1920 in both cases.
TEST(MainWindowClamp, FitsTheScreenKeepingTheAspectOnlyWhenAsked) {
    // Screen 1920 x 1080, caption 23, sizing frame 4: 1049 usable rows with a frame.
    const ClampCase cases[] = {
        {"fits", 0, 800, 600, 800, 600},
        {"exactly the screen width", 0, 1920, 600, 1920, 600},
        {"wider", 0, 2000, 600, 1920, 600},
        {"wider, keep aspect", kWindowOptionKeepAspect, 2000, 600, 1920, 576},
        {"taller", 0, 800, 1200, 800, 1049},
        {"taller, keep aspect (699.33 truncated)", kWindowOptionKeepAspect, 800, 1200, 699, 1049},
        {"taller, borderless", kWindowOptionBorderless, 800, 1200, 800, 1080},
        {"taller, borderless, keep aspect", kWindowOptionBorderless | kWindowOptionKeepAspect, 800, 1200, 720, 1080},
        {"exactly the usable height", 0, 800, 1049, 800, 1049},
        {"one row too tall", 0, 800, 1050, 800, 1049},
        {"both, keep aspect: width first, then height", kWindowOptionKeepAspect, 3840, 2160, 1864, 1049},
        {"both, borderless, keep aspect", kWindowOptionBorderless | kWindowOptionKeepAspect, 3840, 2160, 1920, 1080},
        {"both, no aspect", kWindowOptionSizeable, 3840, 2160, 1920, 1049},
    };
    for (const ClampCase& c : cases) {
        // The clamp changes the size in place through the two pointers, so it works on copies and
        // the case keeps what was asked for.
        int32_t w = c.width, h = c.height;
        // With the aspect kept, 2000 x 600 becomes 1920 wide and 600 * 1920 / 2000 = 576 high.
        // 3840 x 2160 is cut twice: first to 1920 x 1080, which is still over 1049 rows, then to
        // 1920 * 1049 / 1080 = 1864.9, truncated to 1864. Without the aspect each side is cut by
        // itself, giving 1920 x 1049.
        Window_ClampCreateSize(c.options, 1920, 1080, 23, 4, &w, &h);
        EXPECT_EQ(w, c.wantWidth) << c.name;
        EXPECT_EQ(h, c.wantHeight) << c.name;
    }
}

// With all bits set, what comes back is the set of bits let through, five of them. Options keep
// the bit position they have in the header flags, so the sizeable option comes out unchanged while
// the splash and runtime flags beside it are dropped.
TEST(MainWindowClamp, TheOptionBitsComeFromTheHeaderFlags) {
    EXPECT_EQ(Window_OptionsFromInfoFlags(0xFFFFFFFFu), 0x4071u);
    EXPECT_EQ(Window_OptionsFromInfoFlags(kInfoSplash | kInfoNewRuntime), 0u);
    EXPECT_EQ(Window_OptionsFromInfoFlags(kWindowOptionSizeable | kInfoSplash), kWindowOptionSizeable);
}

// ---------------------------------------------------------------------------
// Creation

TEST_F(MainWindowTest, CreationFitsTheScreenStylesTitlesAndShowsTheCursor) {
    const uint32_t options = kWindowOptionKeepAspect | kWindowOptionShowCursor | kWindowOptionSizeable;
    // The procedure is cleared first, so that finding Window_Proc afterwards proves the creation
    // put it there. The setter returns the previous procedure, which is how it is read back; the
    // tests themselves call Window_Proc directly.
    RunnerHost_SetWindowProcedure(nullptr);
    ASSERT_TRUE(Window_CreateWithOptions(options, 1280, 720));
    // The host's pump sends its messages to the engine's window procedure.
    EXPECT_EQ(RunnerHost_SetWindowProcedure(nullptr), &Window_Proc);
    // 1024 wide: 720 * 1024 / 1280 = 576 rows, within 768 - 20 - 8.
    EXPECT_EQ(window.createdWidth, 1024);
    EXPECT_EQ(window.createdHeight, 576);
    EXPECT_EQ(window.options, options);
    // The options have to reach the host before Create, since they decide the style the window is
    // created with.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"SetCreateOptions", "Create"}));
    // A header without a display name gives the default title, so the expected text depends on
    // what the header holds when the test runs.
    EXPECT_EQ(window.title, GameHeader_Get().displayName ? GameHeader_Get().displayName : kDefaultDisplayName);
    EXPECT_STREQ(Window_GetCaption(), window.title.c_str());
    EXPECT_EQ(window.cursors, std::vector<int32_t>{0});
    EXPECT_EQ(trace.text, "AdjustWindowRectEx\nRegisterClassEx\nCreateWindowEx\n");
    const MainWindowState& s = Window_MainState();
    EXPECT_TRUE(s.created);
    EXPECT_EQ(s.cursor, 0);
    EXPECT_EQ(s.clientWidth, 1024);
    EXPECT_EQ(s.clientHeight, 576);
    // The size message a new window sends about itself is no change by the user, and this flag
    // makes the procedure pass over it.
    EXPECT_TRUE(s.skipNextSize);
    EXPECT_FALSE(s.focus);
    EXPECT_EQ(consoles.output.text, "");
}

TEST_F(MainWindowTest, WithoutTheShowCursorOptionTheCursorIsHidden) {
    // The hidden cursor is -1, against 0 for the visible one in the test above, and both the host
    // and the main state get it.
    ASSERT_TRUE(Window_CreateWithOptions(kWindowOptionSizeable, 320, 240));
    EXPECT_EQ(window.cursors, std::vector<int32_t>{-1});
    EXPECT_EQ(Window_MainState().cursor, -1);
}

// The window itself is cut to the 800 x 600 screen, with all 600 rows usable because it is
// borderless. The 1600 x 900 that was asked for is kept apart from the cut size.
TEST_F(MainWindowTest, FullscreenKeepsTheGameSizeAsTheFullscreenSize) {
    window.screenWidth = 800;
    window.screenHeight = 600;
    ASSERT_TRUE(Window_CreateWithOptions(kWindowOptionFullscreen | kWindowOptionBorderless, 1600, 900));
    EXPECT_EQ(window.createdWidth, 800);
    EXPECT_EQ(window.createdHeight, 600);
    EXPECT_EQ(Window_MainState().fullscreenWidth, 1600);
    EXPECT_EQ(Window_MainState().fullscreenHeight, 900);
}

// The fake still reports its 1024 x 768 metrics here, but says it has no screen. The size must go
// through uncut.
TEST_F(MainWindowTest, WithoutAScreenTheSizeStaysAsAsked) {
    window.hasScreen = false;
    ASSERT_TRUE(Window_CreateWithOptions(0, 5000, 4000));
    EXPECT_EQ(window.createdWidth, 5000);
    EXPECT_EQ(window.createdHeight, 4000);
}

// The title and the cursor are set only once the window exists, so both are still untouched after
// the failure. The trace has all its three lines, because the last one is written whether or not
// the host succeeds.
TEST_F(MainWindowTest, AFailedCreationSaysSoAndLeavesNoWindow) {
    window.createSucceeds = false;
    EXPECT_FALSE(Window_CreateWithOptions(kWindowOptionShowCursor, 640, 480));
    EXPECT_EQ(consoles.output.text, "Failed to create mainwindow\n");
    EXPECT_FALSE(Window_MainState().created);
    EXPECT_EQ(window.title, "");
    EXPECT_TRUE(window.cursors.empty());
    EXPECT_EQ(trace.text, "AdjustWindowRectEx\nRegisterClassEx\nCreateWindowEx\n");
}

// The button is still held when the window goes, so the captures end with a false that no button
// release asked for. The focus is set beforehand to make its loss visible, and skipNextSize is on
// again for the next window.
TEST_F(MainWindowTest, DestroyingReleasesACaptureAndForgetsTheWindow) {
    CreateAndSettle();
    Window_Proc(Button(WindowMessageKind::kButtonDown, 1));
    Window_Proc(Message(WindowMessageKind::kSetFocus));
    Window_Destroy();
    EXPECT_EQ(window.calls.back(), "Destroy");
    EXPECT_EQ(window.captures, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Window_MainState().created);
    EXPECT_FALSE(Window_HasFocus());
    EXPECT_TRUE(Window_MainState().skipNextSize);
}

// ---------------------------------------------------------------------------
// Keys

TEST_F(MainWindowTest, EachSideOfShiftControlAndAltHasItsOwnCodeAndTheSharedOneStaysWhileEitherIsHeld) {
    struct Sided {
        int32_t shared, left, right;
    };
    // Shift, Control and Alt in turn, each with its shared code and the codes of its left and
    // right side. Only Alt, 18, comes as a system key.
    for (const Sided k : {Sided{16, 160, 161}, Sided{17, 162, 163}, Sided{18, 164, 165}}) {
        const std::string name = "key " + std::to_string(k.shared);
        const bool system = k.shared == 18;
        Window_Proc(Key(WindowMessageKind::kKeyDown, k.shared, false, system));
        IO_Update();
        ExpectKey(k.shared, {true, true, false}, name + ", left down");
        ExpectKey(k.left, {true, true, false}, name + ", left down");
        ExpectKey(k.right, {false, false, false}, name + ", left down");
        // The side's code is in the key arrays only: the messages carry the shared one.
        EXPECT_EQ(IO_GetLastKey(), k.shared) << name;
        EXPECT_EQ(IO_GetKeyboardKey(), k.shared) << name;

        // The second side goes down while the first is held. Its own code is newly pressed, but
        // the shared code was already down, so it must not show a second press.
        Window_Proc(Key(WindowMessageKind::kKeyDown, k.shared, true, system));
        IO_Update();
        ExpectKey(k.shared, {true, false, false}, name + ", both down");
        ExpectKey(k.right, {true, true, false}, name + ", both down");
        EXPECT_EQ(IO_GetLastKey(), k.shared) << name;
        EXPECT_EQ(IO_GetKeyboardKey(), k.shared) << name;

        // Letting one side go releases that side's code alone. The shared code has to stay down
        // without a release, since the other side still holds it; its release comes with the last
        // side below.
        Window_Proc(Key(WindowMessageKind::kKeyUp, k.shared, false, system));
        IO_Update();
        ExpectKey(k.shared, {true, false, false}, name + ", left up");
        ExpectKey(k.left, {false, false, true}, name + ", left up");
        ExpectKey(k.right, {true, false, false}, name + ", left up");

        Window_Proc(Key(WindowMessageKind::kKeyUp, k.shared, true, system));
        IO_Update();
        ExpectKey(k.shared, {false, false, true}, name + ", right up");
        ExpectKey(k.right, {false, false, true}, name + ", right up");
        // One more frame clears the release of this key, so the next one starts from a keyboard at
        // rest.
        IO_Update();
    }
}

TEST_F(MainWindowTest, HoldingRightShiftReportsTheSharedCodeAndItsOwnCodeOnlyInTheKeyArrays) {
    // Another key goes first, so that the last key is 65 and the 16 expected below can only come
    // from Shift.
    Window_Proc(Key(WindowMessageKind::kKeyDown, 65));
    Window_Proc(Key(WindowMessageKind::kKeyUp, 65));
    WindowMessage down = Key(WindowMessageKind::kKeyDown, 16, true);
    Window_Proc(down);
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), 16);
    EXPECT_EQ(IO_GetLastKey(), 16);
    ExpectKey(161, {true, true, false}, "right shift down");
    ExpectKey(160, {false, false, false}, "right shift down");
    // Held: the auto-repeat keeps reporting 16 and presses nothing again.
    down.repeat = true;
    Window_Proc(down);
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardKey(), 16);
    EXPECT_EQ(IO_GetLastKey(), 16);
    ExpectKey(161, {true, false, false}, "right shift held");
    Window_Proc(Key(WindowMessageKind::kKeyUp, 16, true));
    IO_Update();
    // The two reports part here: the current key falls back to 0 on the release, while the last
    // key keeps 16 until another key comes.
    EXPECT_EQ(IO_GetKeyboardKey(), 0);
    EXPECT_EQ(IO_GetLastKey(), 16);
    ExpectKey(161, {false, false, true}, "right shift up");
}

// With 16 mapped to 70, both sides feed 70, so letting the left go leaves it down while the right
// holds on. Code 161 is mapped as well, to 71, yet 161 itself still shows the press and 71 stays
// up.
TEST_F(MainWindowTest, TheKeyMapChangesTheSharedCodeButNotTheSidesCodes) {
    // Shift reaches the messages as F (70); the sides' codes are polled, not mapped.
    IO_SetKeyMap(16, 70);
    IO_SetKeyMap(161, 71);
    Window_Proc(Key(WindowMessageKind::kKeyDown, 16, false));
    Window_Proc(Key(WindowMessageKind::kKeyDown, 16, true));
    Window_Proc(Key(WindowMessageKind::kKeyUp, 16, false));
    IO_Update();
    EXPECT_EQ(IO_GetLastKey(), 70);
    ExpectKey(70, {true, true, false}, "left up, right held");
    ExpectKey(161, {true, true, false}, "left up, right held");
    ExpectKey(71, {false, false, false}, "left up, right held");
    ExpectKey(16, {false, false, false}, "left up, right held");
    // TearDown does not call this reset itself, so the test undoes its own mapping.
    IO_ResetKeyMap();
}

TEST_F(MainWindowTest, OtherKeysRepeatsAndCharactersAreReportedAsTheyCome) {
    WindowMessage down = Key(WindowMessageKind::kKeyDown, 65);
    Window_Proc(down);
    IO_Update();
    ExpectKey(65, {true, true, false}, "first down");
    down.repeat = true;
    EXPECT_TRUE(Window_Proc(down));
    IO_Update();
    ExpectKey(65, {true, false, false}, "repeat");
    // Characters come in messages of their own, apart from the key-downs, and carry a whole code
    // point in one message, also where UTF-16 would need two units.
    WindowMessage ch = Message(WindowMessageKind::kChar);
    ch.code = 0x1F600;  // one code point above U+FFFF
    Window_Proc(ch);
    Window_Proc(Key(WindowMessageKind::kKeyUp, 65));
    IO_Update();
    ExpectKey(65, {false, false, true}, "up");
    EXPECT_EQ(IO_GetLastChar(), 0x1F600);
    // The string is UTF-8: 0x1F600 splits into the bit groups 000, 011111, 011000 and 000000,
    // which gives the bytes F0 9F 98 80.
    EXPECT_STREQ(IO_GetKeyboardString(), "\xF0\x9F\x98\x80");
}

// False from the procedure is the request to quit. The run ends by that alone, so no pending room
// is set and F4, code 115, is not seen as a key.
TEST_F(MainWindowTest, AltF4QuitsANormalRunWithoutReportingTheKey) {
    EXPECT_FALSE(Window_Proc(Key(WindowMessageKind::kKeyDown, 115, false, true)));
    IO_Update();
    ExpectKey(115, {false, false, false}, "Alt+F4 of a normal run");
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
}

// With an exit target the procedure returns true, so the message loop goes on, and the end of the
// game is left to the pending room. The key then counts as a normal press as well.
TEST_F(MainWindowTest, AltF4WithAnExitTargetEndsTheGameInOrderAndIsReported) {
    char target[] = "launcher.win";
    Runner_Settings().exitTarget = target;
    EXPECT_TRUE(Window_Proc(Key(WindowMessageKind::kKeyDown, 115, false, true)));
    EXPECT_EQ(PendingRoom, kPendingRoomEndGame);
    IO_Update();
    ExpectKey(115, {true, true, false}, "Alt+F4 with an exit target");
}

TEST_F(MainWindowTest, F4WithoutAltIsAKeyLikeAnyOther) {
    EXPECT_TRUE(Window_Proc(Key(WindowMessageKind::kKeyDown, 115)));
    IO_Update();
    ExpectKey(115, {true, true, false}, "F4");
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
}

// ---------------------------------------------------------------------------
// Mouse

TEST_F(MainWindowTest, TheFirstHeldButtonCapturesTheMouseAndTheLastReleasedFreesIt) {
    Window_Proc(Button(WindowMessageKind::kButtonDown, 1));
    Window_Proc(Button(WindowMessageKind::kButtonDown, 2));
    EXPECT_EQ(window.captures, std::vector<bool>{true});
    EXPECT_EQ(Window_MainState().captureCount, 2);
    IO_Update();
    EXPECT_TRUE(Mouse_ButtonPressed(1, 0));
    EXPECT_TRUE(Mouse_ButtonPressed(2, 0));

    Window_Proc(Button(WindowMessageKind::kButtonUp, 1));
    EXPECT_EQ(window.captures, std::vector<bool>{true});
    Window_Proc(Button(WindowMessageKind::kButtonUp, 2));
    EXPECT_EQ(window.captures, (std::vector<bool>{true, false}));
    // A release the window never saw pressed (the press was outside) still frees, and the count stays at 0.
    Window_Proc(Button(WindowMessageKind::kButtonUp, 3));
    EXPECT_EQ(window.captures, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Window_MainState().captureCount, 0);
    IO_Update();
    EXPECT_TRUE(Mouse_ButtonReleased(1, 0));
    EXPECT_TRUE(Mouse_ButtonReleased(2, 0));
    EXPECT_TRUE(Mouse_ButtonReleased(3, 0));
}

// Neither half of such a click may touch the capture. The release is ignored too, unlike that of
// button 3 above, which frees the mouse even without a press.
TEST_F(MainWindowTest, ButtonsOutsideOneToThreeAreIgnored) {
    for (int32_t button : {0, 4, -1}) {
        Window_Proc(Button(WindowMessageKind::kButtonDown, button));
        Window_Proc(Button(WindowMessageKind::kButtonUp, button));
    }
    EXPECT_TRUE(window.captures.empty());
    EXPECT_EQ(Window_MainState().captureCount, 0);
}

TEST_F(MainWindowTest, MovesAndTheWheelReachTheState) {
    WindowMessage move = Message(WindowMessageKind::kMouseMove);
    // A position left of the window is negative and is kept as it is, not pulled to 0.
    move.x = -5;
    move.y = 300;
    Window_Proc(move);
    WindowMessage wheel = Message(WindowMessageKind::kWheel);
    wheel.delta = 120;
    Window_Proc(wheel);
    IO_Update();
    EXPECT_EQ(IO_GetInputState().mouse[0].x, -5);
    EXPECT_EQ(IO_GetInputState().mouse[0].y, 300);
    EXPECT_TRUE(Mouse_WheelUp(0));
    EXPECT_FALSE(Mouse_WheelDown(0));
    // Only the sign of the delta counts, so -1 is as good as a full notch. The 0 sent after it in
    // the same frame must not wipe out that turn, and the upward turn of the frame before is gone
    // after the update.
    wheel.delta = -1;
    Window_Proc(wheel);
    wheel.delta = 0;
    Window_Proc(wheel);
    IO_Update();
    EXPECT_FALSE(Mouse_WheelUp(0));
    EXPECT_TRUE(Mouse_WheelDown(0));
}

// ---------------------------------------------------------------------------
// Size

TEST_F(MainWindowTest, TheFirstSizeAfterCreationIsIgnoredAndLaterOnesScheduleAReset) {
    ASSERT_TRUE(Window_CreateWithOptions(kWindowOptionSizeable, 640, 480));
    Window_Proc(Size(640, 480));
    EXPECT_EQ(Graphics_Display().resetCountdown, 0);
    EXPECT_FALSE(Window_MainState().sizeChanged);
    EXPECT_FALSE(Window_MainState().skipNextSize);

    // The skip is used up by now, so this size is taken: it becomes the pending size and the reset
    // waits for a count of frames and is not done at once.
    Window_Proc(Size(700, 500));
    EXPECT_EQ(Graphics_Display().resetCountdown, kWindowResetFrames);
    EXPECT_EQ(kWindowResetFrames, 10);
    EXPECT_TRUE(Window_MainState().sizeChanged);
    EXPECT_EQ(Window_MainState().newWidth, 700);
    EXPECT_EQ(Window_MainState().newHeight, 500);
    EXPECT_EQ(Graphics_Display().pendingWidth, 700);
    EXPECT_EQ(Graphics_Display().pendingHeight, 500);

    // Each new size restarts the count.
    Graphics_Display().resetCountdown = 4;
    Window_Proc(Size(710, 510, WindowSizeKind::kMaximised));
    EXPECT_EQ(Graphics_Display().resetCountdown, kWindowResetFrames);
    EXPECT_EQ(Window_MainState().newWidth, 710);
}

// A size is compared with both the display's current size and the pending one. If the window's
// echo of either were taken as new, each request of the game would push its own reset back.
TEST_F(MainWindowTest, TheSizeTheDisplayHasOrIsCountingDownToIsNoChange) {
    CreateAndSettle();
    DisplayDevice& d = Graphics_Display();
    d.windowWidth = 640;
    d.windowHeight = 480;
    // -1 by -1 stands for no size pending, which leaves the current 640 x 480 as the only thing
    // the report can match.
    d.pendingWidth = d.pendingHeight = -1;
    Window_Proc(Size(640, 480));  // what the display already shows
    EXPECT_EQ(d.resetCountdown, 0);
    EXPECT_FALSE(Window_MainState().sizeChanged);

    // The game asked for 96 x 72; the window's report of that size comes a
    // few frames later and must not restart the count.
    Window_SetSize(96, 72);
    ASSERT_EQ(d.resetCountdown, kWindowResetFrames);
    // Any value other than the full count would do: a restart would put 10 here, so the 7 staying
    // shows that the echo was ignored.
    d.resetCountdown = 7;
    Window_Proc(Size(96, 72));
    EXPECT_EQ(d.resetCountdown, 7);
    // A size of the user's own still does, and becomes the size to reset to.
    Window_Proc(Size(640, 480));
    EXPECT_EQ(d.resetCountdown, kWindowResetFrames);
    EXPECT_EQ(d.pendingWidth, 640);
    EXPECT_EQ(d.pendingHeight, 480);
}

// A report of the window system from before the engine's last size request
// (its late answer to the fullscreen size, say) is no size change, also
// where it differs from every size the display has; the reports after it
// still are.
TEST_F(MainWindowTest, ASizeReportedFromBeforeTheLastRequestIsNotKept) {
    CreateAndSettle();
    DisplayDevice& d = Graphics_Display();
    d.windowWidth = 960;
    d.windowHeight = 540;
    d.pendingWidth = d.pendingHeight = -1;
    // The late report is tried in both situations. In the first nothing is pending and the count
    // must stay at 0; in the second the game's own 640 x 360 is waiting and must keep its place
    // and its count of 7.
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "a size of the game's pending" : "the display's size applied");
        if (pending) {
            Window_SetSize(640, 360);
            d.resetCountdown = 7;
        }
        WindowMessage late = Size(1920, 1080);
        // 1920 x 1080 matches neither the current nor the pending size, so comparing sizes could
        // not sort it out. This mark is what makes the procedure drop it.
        late.beforeRequest = true;
        EXPECT_TRUE(Window_Proc(late));
        EXPECT_EQ(d.resetCountdown, pending ? 7 : 0);
        EXPECT_EQ(d.pendingWidth, pending ? 640 : -1);
        EXPECT_FALSE(Window_MainState().sizeChanged);
    }
    // A resize from outside afterwards is taken.
    Window_Proc(Size(1200, 700));
    EXPECT_EQ(d.resetCountdown, kWindowResetFrames);
    EXPECT_EQ(d.pendingWidth, 1200);
    EXPECT_EQ(d.pendingHeight, 700);
}

// One side of 0 makes both unknown, so the 480 is not kept and both new sizes are -1. The reset is
// still scheduled, but the pending size is left alone, with no 0 x 480 put into it.
TEST_F(MainWindowTest, AnEmptySizeIsUnknown) {
    CreateAndSettle();
    Graphics_Display().pendingWidth = Graphics_Display().pendingHeight = -1;
    Window_Proc(Size(0, 480));
    EXPECT_TRUE(Window_MainState().sizeChanged);
    EXPECT_EQ(Window_MainState().newWidth, -1);
    EXPECT_EQ(Window_MainState().newHeight, -1);
    EXPECT_EQ(Graphics_Display().pendingWidth, -1);
    EXPECT_EQ(Graphics_Display().resetCountdown, kWindowResetFrames);
}

TEST_F(MainWindowTest, SizesAreIgnoredWhileResizingFullscreenMinimisedOrBlocked) {
    struct Case {
        const char* name;
        bool inSizeMove, fullscreen, resizing;
        WindowSizeKind kind;
    };
    const Case cases[] = {
        {"in a size-move", true, false, false, WindowSizeKind::kRestored},
        {"fullscreen", false, true, false, WindowSizeKind::kRestored},
        {"display resizing", false, false, true, WindowSizeKind::kRestored},
        {"minimised", false, false, false, WindowSizeKind::kMinimised},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, with its first size already used up, so that a size
        // ignored below is not merely the one skipped after creation.
        CreateAndSettle();
        if (c.inSizeMove) Window_Proc(Message(WindowMessageKind::kSizing));
        Graphics_Display().fullscreenWanted = c.fullscreen;
        Graphics_Display().resizing = c.resizing;
        // 900 x 700 differs from the window's 640 x 480, so in the normal state it would schedule
        // a reset.
        Window_Proc(Size(900, 700, c.kind));
        EXPECT_EQ(Graphics_Display().resetCountdown, 0) << c.name;
        EXPECT_FALSE(Window_MainState().sizeChanged) << c.name;
        // Put back before the next round, because either flag left on would have sizes ignored
        // there too and hide what that case is about.
        Graphics_Display().fullscreenWanted = false;
        Graphics_Display().resizing = false;
    }
}

// The minimised report is turned away before the skip is looked at, so the skip is still there for
// the first real size. Were it spent on the minimised one, the second message would schedule a
// reset.
TEST_F(MainWindowTest, AnIgnoredFirstSizeLeavesTheSkipForTheNextOne) {
    ASSERT_TRUE(Window_CreateWithOptions(0, 640, 480));
    Window_Proc(Size(640, 480, WindowSizeKind::kMinimised));
    EXPECT_TRUE(Window_MainState().skipNextSize);
    Window_Proc(Size(640, 480));
    EXPECT_EQ(Graphics_Display().resetCountdown, 0);
}

// During a size-move the single sizes are not acted on; the end message brings the final one. Its
// width of 0 is raised to 1, so the result is 1 x 333, whereas an empty ordinary size becomes
// unknown.
TEST_F(MainWindowTest, TheEndOfASizeMoveSchedulesTheResetWithAtLeastOnePixel) {
    CreateAndSettle();
    WindowMessage end = Message(WindowMessageKind::kExitSizeMove);
    end.width = 0;
    end.height = 333;
    Window_Proc(end);  // no size-move began: nothing
    EXPECT_EQ(Graphics_Display().resetCountdown, 0);

    Window_Proc(Message(WindowMessageKind::kSizing));
    EXPECT_TRUE(Window_MainState().inSizeMove);
    Window_Proc(end);
    EXPECT_FALSE(Window_MainState().inSizeMove);
    EXPECT_TRUE(Window_MainState().sizeChanged);
    EXPECT_EQ(Window_MainState().newWidth, 1);
    EXPECT_EQ(Window_MainState().newHeight, 333);
    EXPECT_EQ(Graphics_Display().resetCountdown, kWindowResetFrames);
}

// ---------------------------------------------------------------------------
// Focus and activation

TEST_F(MainWindowTest, FocusFollowsTheFocusMessages) {
    EXPECT_FALSE(Window_HasFocus());
    Window_Proc(Message(WindowMessageKind::kSetFocus));
    EXPECT_TRUE(Window_HasFocus());
    Window_Proc(Message(WindowMessageKind::kKillFocus));
    EXPECT_FALSE(Window_HasFocus());
    // The application's activation gives the focus too, without a focus message of its own.
    Window_Proc(Activation(WindowMessageKind::kActivateApp, true));
    EXPECT_TRUE(Window_HasFocus());
}

TEST_F(MainWindowTest, LosingTheApplicationClearsTheInputAndPausesTheGame) {
    Window_Proc(Message(WindowMessageKind::kSetFocus));
    Window_Proc(Key(WindowMessageKind::kKeyDown, 65));
    Window_Proc(Button(WindowMessageKind::kButtonDown, 1));
    IO_Update();
    ASSERT_TRUE(IO_KeyIsDown(65));
    ASSERT_TRUE(Mouse_ButtonHeld(1, 0));

    // Switching to another application brings both messages, and the pair must pause the game just
    // once. The key and the button read as up straight away, before the next update.
    Window_Proc(Activation(WindowMessageKind::kActivate, false, true));
    Window_Proc(Activation(WindowMessageKind::kActivateApp, false));
    EXPECT_EQ(g_pauseCalls, 1);
    EXPECT_FALSE(Window_HasFocus());
    EXPECT_FALSE(IO_KeyIsDown(65));
    EXPECT_FALSE(Mouse_ButtonHeld(1, 0));
    // A further frame shows that no press left over from before comes back.
    IO_Update();
    EXPECT_FALSE(IO_KeyIsDown(65));
    EXPECT_FALSE(Mouse_ButtonHeld(1, 0));
}

// The first message loses the activation inside the game and the second gains it, with otherApp
// set but without effect. The hook may also be null, and the message is then handled without a
// call.
TEST_F(MainWindowTest, OnlyLosingToAnotherApplicationPauses) {
    Window_Proc(Activation(WindowMessageKind::kActivate, false, false));
    Window_Proc(Activation(WindowMessageKind::kActivate, true, true));
    EXPECT_EQ(g_pauseCalls, 0);
    Window_SetPauseHook(nullptr);
    EXPECT_TRUE(Window_Proc(Activation(WindowMessageKind::kActivate, false, true)));
}

// The same loss of activation is sent twice. Only with fullscreen wanted does it minimise the
// window, and the activation's return then restores it, giving true followed by false.
TEST_F(MainWindowTest, AFullscreenWindowStepsAsideWhileDeactivated) {
    Window_Proc(Activation(WindowMessageKind::kActivate, false, true));
    EXPECT_TRUE(window.minimisedCalls.empty());
    Graphics_Display().fullscreenWanted = true;
    Window_Proc(Activation(WindowMessageKind::kActivate, false, true));
    Window_Proc(Activation(WindowMessageKind::kActivate, true));
    EXPECT_EQ(window.minimisedCalls, (std::vector<bool>{true, false}));
}

// The game's own form taking the activation leaves a fullscreen window up
// and pauses nothing; the activation's return restores only what is minimised.
TEST_F(MainWindowTest, AFullscreenWindowStaysUpBelowTheGamesOwnForm) {
    Graphics_Display().fullscreenWanted = true;
    Window_Proc(Activation(WindowMessageKind::kActivate, false, false));
    EXPECT_TRUE(window.minimisedCalls.empty());
    EXPECT_EQ(g_pauseCalls, 0);
    Window_Proc(Activation(WindowMessageKind::kActivate, true));
    // The host is asked to restore even though it was never asked to minimise, so on return the
    // request goes out without checking.
    EXPECT_EQ(window.minimisedCalls, (std::vector<bool>{false}));
}

// Taking the focus asks the host for it once; a second activation finds it already there and asks
// no more. The retry is a separate matter and needs fullscreen to be wanted but not applied.
TEST_F(MainWindowTest, NonClientActivationTakesTheFocusAndRetriesAMissedFullscreen) {
    Window_Proc(Activation(WindowMessageKind::kNonClientActivate, true));
    EXPECT_TRUE(Window_HasFocus());
    EXPECT_EQ(window.focusCalls, 1);
    Window_Proc(Activation(WindowMessageKind::kNonClientActivate, true));
    EXPECT_EQ(window.focusCalls, 1);  // already focused
    EXPECT_EQ(Graphics_Display().resetCountdown, 0);
    EXPECT_EQ(consoles.debug.text.find("Trying to reset"), std::string::npos);

    Graphics_Display().fullscreenWanted = true;
    Graphics_Display().fullscreenApplied = false;
    // The message even says inactive here: the retry hangs on the display's state, not on gaining
    // the activation.
    Window_Proc(Activation(WindowMessageKind::kNonClientActivate, false));
    EXPECT_NE(consoles.debug.text.find("Trying to reset display as we're not in fullscreen\n"), std::string::npos);
    EXPECT_EQ(Graphics_Display().resetCountdown, kWindowResetFrames);

    Graphics_Display().resetCountdown = 0;
    Graphics_Display().fullscreenApplied = true;
    Window_Proc(Activation(WindowMessageKind::kNonClientActivate, true));
    EXPECT_EQ(Graphics_Display().resetCountdown, 0);
}

// ---------------------------------------------------------------------------
// Quit, Alt+Enter, devices

TEST_F(MainWindowTest, CloseAndDestroyAskToQuit) {
    EXPECT_FALSE(Window_Proc(Message(WindowMessageKind::kClose)));
    EXPECT_FALSE(Window_Proc(Message(WindowMessageKind::kDestroy)));
    // An ordinary message returns true again, so the wish to quit belongs to the two messages
    // above and does not stick.
    EXPECT_TRUE(Window_Proc(Message(WindowMessageKind::kSetFocus)));
}

TEST_F(MainWindowTest, AltEnterTogglesFullscreenOnlyWhenTheGameAllowsIt) {
    LoadAltEnterOption(false);
    Window_Proc(Message(WindowMessageKind::kAltEnter));
    EXPECT_FALSE(Window_GetFullscreen());
    EXPECT_FALSE(Graphics_Display().fullscreenWanted);

    LoadAltEnterOption(true);
    Window_Proc(Message(WindowMessageKind::kAltEnter));
    EXPECT_TRUE(Window_GetFullscreen());
    EXPECT_TRUE(Graphics_Display().fullscreenWanted);
    // The count is 1 and not the 10 of a resize, so the switch is due at the next frame instead of
    // waiting for the size to settle.
    EXPECT_EQ(Graphics_Display().resetCountdown, 1);
    Window_Proc(Message(WindowMessageKind::kAltEnter));
    EXPECT_FALSE(Window_GetFullscreen());
}

// Where the game's option lets Alt+Enter switch the display, its Enter is
// not reported: not its press, its repeats or its release, whichever key goes
// up first, through a focus change while it is held; an Enter held before
// Alt went down stays a key of its own, and a press after an Alt+Enter whose
// release never came is one too. Where the
// option does not allow it, Enter is reported as any key is.
TEST_F(MainWindowTest, AltEnterIsTheDisplaysAloneWhereItSwitchesIt) {
    // One message and what Enter must look like after it. On a focus step, where no key is
    // involved, system is reused to say whether the application is active again.
    struct Step {
        WindowMessageKind kind;
        int32_t key;
        bool system, repeat;
        KeyFrame enter;  // Enter's state after this step
    };
    constexpr KeyFrame kNone{false, false, false}, kPressed{true, true, false}, kHeld{true, false, false},
        kReleased{false, false, true};
    // Short names keep the rows of the table readable; lost stands for the focus going as well as
    // coming back.
    const WindowMessageKind down = WindowMessageKind::kKeyDown, up = WindowMessageKind::kKeyUp,
                            command = WindowMessageKind::kAltEnter, lost = WindowMessageKind::kActivateApp,
                            typed = WindowMessageKind::kChar;
    // With the option on, the Enter pressed under Alt is withheld from its key-down, one step
    // before the command comes. Afterwards the repeat flag decides: a key-down marked as a repeat
    // belongs to the taken Enter and stays hidden, even after a focus change, while one without it
    // is a new press and is reported.
    struct Case {
        const char* name;
        bool option;
        std::vector<Step> steps;
        bool fullscreen;  // afterwards
    };
    const Case cases[] = {
        {"pressed and let go",
         true,
         {{down, 18, true, false, kNone}, {down, 13, true, false, kNone}, {command, 0, false, false, kNone},
          {up, 13, true, false, kNone}, {up, 18, false, false, kNone}},
         true},
        {"held, Alt let go first",
         true,
         {{down, 18, true, false, kNone}, {down, 13, true, false, kNone}, {command, 0, false, false, kNone},
          {down, 13, true, true, kNone}, {up, 18, false, false, kNone}, {up, 13, false, false, kNone}},
         true},
        {"held, Alt let go first, Enter repeating on",
         true,
         {{down, 18, true, false, kNone}, {down, 13, true, false, kNone}, {command, 0, false, false, kNone},
          {down, 13, true, true, kNone}, {up, 18, false, false, kNone}, {down, 13, false, true, kNone},
          {typed, 13, false, false, kNone}, {down, 13, false, true, kNone}, {typed, 13, false, false, kNone},
          {up, 13, false, false, kNone}, {down, 13, false, false, kPressed}, {up, 13, false, false, kReleased}},
         true},
        {"Enter held before Alt",
         true,
         {{down, 13, false, false, kPressed}, {down, 18, true, false, kHeld}, {down, 13, true, true, kHeld},
          {up, 13, true, false, kReleased}, {up, 18, false, false, kNone}},
         false},
        {"a press after a release that never came",
         true,
         {{down, 18, true, false, kNone}, {down, 13, true, false, kNone}, {command, 0, false, false, kNone},
          {lost, 0, false, false, kNone}, {down, 13, false, false, kPressed}, {up, 13, false, false, kReleased}},
         true},
        // The window system takes the focus away for a moment as the display
        // switches and gives it back; the host gives the held Enter's next
        // key-down as a repeat, since the keyboard held it throughout.
        {"held through a focus change",
         true,
         {{down, 18, true, false, kNone}, {down, 13, true, false, kNone}, {command, 0, false, false, kNone},
          {lost, 0, false, false, kNone}, {lost, 0, true, false, kNone}, {down, 13, true, true, kNone},
          {up, 18, false, false, kNone}, {down, 13, false, true, kNone}, {typed, 13, false, false, kNone},
          {up, 13, false, false, kNone}, {down, 13, false, false, kPressed}, {up, 13, false, false, kReleased}},
         true},
        {"held through a focus change, Alt let go first",
         true,
         {{down, 18, true, false, kNone}, {down, 13, true, false, kNone}, {command, 0, false, false, kNone},
          {up, 18, false, false, kNone}, {down, 13, false, true, kNone}, {lost, 0, false, false, kNone},
          {lost, 0, true, false, kNone}, {down, 13, false, true, kNone}, {typed, 13, false, false, kNone},
          {up, 13, false, false, kNone}},
         true},
        {"the option does not allow it",
         false,
         {{down, 18, true, false, kNone}, {down, 13, true, false, kPressed}, {command, 0, false, false, kHeld},
          {up, 13, true, false, kReleased}, {up, 18, false, false, kNone}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one process-wide state, so the window, the fullscreen wish and the input
        // are cleared first. An Enter still counted as taken from the case before would otherwise
        // swallow the next one's.
        Window_ResetMainState();
        Window_FreeState();
        Graphics_Display().fullscreenWanted = false;
        IO_Init();
        IO_Update();
        LoadAltEnterOption(c.option);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            WindowMessage m = Key(step.kind, step.key, false, step.system);
            m.repeat = step.repeat;
            // A typed step carries its code as a character, since that message is read by code and
            // not by key.
            if (step.kind == typed) m.code = static_cast<uint32_t>(step.key);
            if (step.kind == lost) m.active = step.system;  // the focus gone, or back
            EXPECT_TRUE(Window_Proc(m));
            // One frame for each step, so a press or a release shows in the very step that caused
            // it and is gone in the next.
            IO_Update();
            ExpectKey(13, step.enter, "step " + std::to_string(i));
        }
        EXPECT_EQ(Window_GetFullscreen(), c.fullscreen);
        EXPECT_EQ(IO_GetLastChar(), 0);  // nothing typed: every typed Enter here is a taken one's
    }
}

// Alt+Enter over one of the game's own forms comes as the command alone
// (the form took the key): where the option allows it, it switches the
// display, at once where a modal form holds the frame, else at the next
// frame as over the game; its Enter, held on once the keyboard is back, is
// the display's (its repeats and release unreported) until pressed anew.
// Where the option does not allow it, nothing changes and the game's keys
// are its own.
TEST_F(MainWindowTest, AltEnterOverAFormIsTheDisplaysAsOverTheGame) {
    // Counts the display changes that are run at once, without doing them. As the step here
    // touches nothing else, the countdown set by the switch stays readable afterwards.
    struct CountingGraphics final : IRunnerGraphics {
        void DisplayChangeStep() override { ++steps; }
        int steps = 0;
    };
    // frameHeld is what separates the first two cases. With the frame held by a modal form no next
    // frame would come to run the change, so one step is expected immediately; otherwise there are
    // 0 steps and just the countdown of 1.
    struct Case {
        const char* name;
        bool option, frameHeld;
        bool fullscreen;     // afterwards
        int changeSteps;     // the display's change run now
        int countdown;       // what the next frame runs
        KeyFrame repeatAfter;  // Enter's state after a held Enter's repeat, the keyboard back
    };
    constexpr KeyFrame kNone{false, false, false}, kHeld{true, false, false}, kPressed{true, true, false};
    const Case cases[] = {
        {"over a modal form", true, true, true, 1, 1, kNone},
        {"over an asynchronous form", true, false, true, 0, 1, kNone},
        {"the option does not allow it", false, true, false, 0, 0, kHeld},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window_ResetMainState();
        Window_FreeState();
        Graphics_Display().fullscreenWanted = false;
        Graphics_Display().resetCountdown = 0;
        IO_Init();
        IO_Update();
        LoadAltEnterOption(c.option);
        CountingGraphics graphics;
        // The counter is a local of this round, so it is in place for the one command only and the
        // earlier graphics are put back before it goes out of scope.
        IRunnerGraphics* before = RunnerHost_SetGraphics(&graphics);
        WindowMessage command = Message(WindowMessageKind::kAltEnter);
        command.overForm = true;
        command.frameHeld = c.frameHeld;
        EXPECT_TRUE(Window_Proc(command));
        RunnerHost_SetGraphics(before);
        EXPECT_EQ(Window_GetFullscreen(), c.fullscreen);
        EXPECT_EQ(graphics.steps, c.changeSteps);
        EXPECT_EQ(Graphics_Display().resetCountdown, c.countdown);
        // The form answered some other way with Enter still held: the
        // keyboard back, the held key repeats.
        WindowMessage repeat = Key(WindowMessageKind::kKeyDown, 13);
        // No key-down came before this one, because the form had the keyboard. With the option on,
        // the repeat belongs to the command's Enter and is hidden; with it off, Enter shows as
        // held but not as pressed.
        repeat.repeat = true;
        EXPECT_TRUE(Window_Proc(repeat));
        IO_Update();
        ExpectKey(13, c.repeatAfter, "its repeat");
        EXPECT_TRUE(Window_Proc(Key(WindowMessageKind::kKeyUp, 13)));
        IO_Update();
        // The release follows the repeat: it is reported where the key was seen as down and hidden
        // where it was not.
        EXPECT_EQ(IO_KeyReleased(13), c.repeatAfter.down) << "its release";
        // A press of its own afterwards is the game's.
        EXPECT_TRUE(Window_Proc(Key(WindowMessageKind::kKeyDown, 13)));
        IO_Update();
        ExpectKey(13, kPressed, "a new press");
    }
}

TEST_F(MainWindowTest, ADeviceChangeReachesTheDeviceHook) {
    Window_Proc(Message(WindowMessageKind::kDeviceChange));
    EXPECT_EQ(g_deviceCalls, 1);
    // Without a hook the message is still handled and returns true, and the count stays at 1.
    Window_SetDeviceChangeHook(nullptr);
    EXPECT_TRUE(Window_Proc(Message(WindowMessageKind::kDeviceChange)));
    EXPECT_EQ(g_deviceCalls, 1);
}
