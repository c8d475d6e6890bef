// The interaction module over the real keyboard and mouse state and a fake
// window: its names in order, the key and button rules, the clears, the waits
// (which end on their message, on quit, and at once without a window), the
// synthesised keys, the file dialogs and their allow lists, show_error, the
// texts of what is not built here, and the splash drawn into a fake device.
#include "engine/input/InteractionBuiltins.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/datafile/DataReader.h"
#include "engine/datafile/GameHeader.h"
#include "engine/graphics/Batch.h"
#include "engine/input/InputState.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/runner/Splash.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/Dialogs.h"
#include "engine/system/FileDialogs.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/datafile/ChunkTestSupport.h"

namespace test_interaction_builtins {

using builtincall::Arg;
using builtincall::Real;
using builtincall::Row;
using builtincall::Text;

// Runs a built-in for its effect; its result is dropped.
void Do(const char* name, const std::vector<Arg>& args) {
    // The caller owns the returned value, so it is freed here even though nobody reads it.
    ScriptValue r = builtincall::Call(name, args);
    r.Free();
}

// A window whose message pump runs what the test queued for each pump.
class FakeWindow final : public IRunnerWindow {
public:
    // Each call is counted, also when nothing is queued, and runs at most one queued step. What
    // the step returns becomes the pump's own answer: true to carry on, false for a window that
    // was closed.
    bool PumpMessages() override {
        ++pumps;
        if (!onPump.empty()) {
            // The step is copied and taken off the queue before it runs: erasing destroys the
            // stored function, and a running step may then queue more without disturbing itself.
            auto step = onPump.front();
            onPump.erase(onPump.begin());
            return step();
        }
        // An empty queue answers like a pump without messages. A wait given no step that ends it
        // would therefore go on pumping, so the wait tests queue an ending step.
        return true;
    }
    void* NativeHandle() override { return handle; }
    bool KeyDirect(int32_t key) override {
        // Logged before the range check, so a test can tell a code that was asked and read as up
        // from one that never reached the window.
        asked.push_back(key);
        return key >= 0 && key < 256 && direct[key];
    }
    bool NumLockOn() override { return numLock; }
    // The sign carries the direction, so a press and release of 65 read as 65, -65. The fake only
    // records: it changes neither numLock nor direct, nor does it send a message.
    void SynthesizeKey(int32_t key, bool down) override { synthesized.push_back(down ? key : -key); }
    void ClientSize(int32_t* w, int32_t* h) override {
        *w = clientWidth;
        *h = clientHeight;
    }

    int pumps = 0;
    std::vector<std::function<bool()>> onPump;
    // Any non-null pointer stands for an open window; a test sets this to null to have none.
    void* handle = this;
    // The keys as the system sees them at this moment, apart from the frame state that the Input_
    // messages build up.
    bool direct[256] = {};
    std::vector<int32_t> asked;
    bool numLock = false;
    std::vector<int32_t> synthesized;  // a key down as +code, up as -code
    int32_t clientWidth = 0, clientHeight = 0;
};

// Global because the sleeper is a plain function with nowhere to keep a pointer to the fixture.
// SetUp empties it, so one test's sleeps don't count in the next.
std::vector<int32_t> g_sleeps;
// Returns at once, so waits of 50 ms and splash sleeps of 500 ms cost the tests no time.
void RecordSleep(int32_t milliseconds) { g_sleeps.push_back(milliseconds); }

// Puts the fakes into the engine's global state before each test and takes them out again after
// it. Whatever a test changes in globals that SetUp does not set anew has to be undone in
// TearDown.
class InteractionTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        Thread_MarkMainThread();
        // The table is emptied before registering, so that the module's entries start at index 0
        // and match kRows position by position.
        Function_FreeTable();
        Function_Interaction_Init();
        IO_Init();
        IO_Update();  // the first update seeds the pending copy; messages count from here
        // Each setter hands back what it replaced; the old values are kept for TearDown, because
        // the fakes die with the fixture and must not stay installed.
        previousWindow_ = RunnerHost_SetWindow(&window);
        previousDebug_ = Console_SetDebug(&debug);
        // Without a hook no file dialog is answered; a test that wants an answer installs
        // AnswerDialog itself.
        previousHook_ = Dialog_SetFileDialogHook(nullptr);
        Interaction_SetSleeper(RecordSleep);
        g_sleeps.clear();
        savedRunState_ = RunState;
        // The waits end on quit and leave quitRequested set, so each test begins with a running
        // state and no quit asked.
        RunState = 1;
        Runner_Common().quitRequested = false;
    }
    void TearDown() override {
        Runner_Common().quitRequested = false;
        RunState = savedRunState_;
        Interaction_SetSleeper(nullptr);
        Dialog_SetFileDialogHook(previousHook_);
        // The file dialog tests add chosen paths to these global lists, and other tests expect
        // them to be null at their start.
        StringFilterList_Clear(BundleAllowList);
        StringFilterList_Clear(SaveAllowList);
        Console_SetDebug(previousDebug_);
        RunnerHost_SetWindow(previousWindow_);
        Splash_ResetSettings();
        // Starts the input over, so that keys and buttons left down by this test are not held in
        // the next one.
        IO_Init();
        Function_FreeTable();
        QuietErrorsTest::TearDown();
    }

    // Messages between frames, then the frame's update.
    static void Frame(const std::function<void()>& messages = {}) {
        // An empty function means a frame without messages. Messages change the pending copy; the
        // update after them makes it the state that the check built-ins read, and moves fresh
        // presses on to merely held.
        if (messages) messages();
        IO_Update();
    }
    // After this, A counts as both held and just pressed. One more empty Frame leaves it held
    // only.
    static void HoldKeyA() {
        Frame([] { Input_OnKeyDown('A', false); });
    }

    FakeWindow window;
    consoletest::CaptureConsole debug;

private:
    IRunnerWindow* previousWindow_ = nullptr;
    tagIConsole* previousDebug_ = nullptr;
    FileDialogHook previousHook_ = nullptr;
    uint8_t savedRunState_ = 0;
};

// ---------------------------------------------------------------------------
// Registration

const Row kRows[] = {
    {"splash_set_caption", 1}, {"splash_set_fullscreen", 1}, {"splash_set_border", 1}, {"splash_set_size", 2},
    {"splash_set_adapt", 1}, {"splash_set_top", 1}, {"splash_set_color", 1}, {"splash_set_main", 1},
    {"splash_set_scale", 1}, {"splash_set_cursor", 1}, {"splash_set_interrupt", 1}, {"splash_set_stop_key", 1},
    {"splash_set_stop_mouse", 1}, {"splash_show_image", 2}, {"splash_show_text", 2}, {"splash_show_video", 2},
    {"show_image", 3}, {"show_video", 3}, {"show_text", 4}, {"show_info", 1}, {"load_info", 1},
    {"show_message", 1}, {"show_message_ext", 4}, {"show_question", 1}, {"show_error", 2},
    {"show_message_async", 1}, {"show_question_async", 1}, {"get_integer", 2}, {"get_string", 2},
    {"get_integer_async", 2}, {"get_string_async", 2}, {"get_login_async", 2},
    {"highscore_add", 2}, {"highscore_add_current", 0}, {"highscore_clear", 0}, {"highscore_name", 1},
    {"highscore_value", 1}, {"draw_highscore", 4}, {"highscore_set_background", 1}, {"highscore_set_border", 1},
    {"highscore_set_colors", 3}, {"highscore_set_font", 3}, {"highscore_set_strings", 3}, {"highscore_show", 1},
    {"highscore_show_ext", 7},
    {"message_alpha", 1}, {"message_background", 1}, {"message_button", 1}, {"message_button_font", 4},
    {"message_caption", 2}, {"message_input_color", 1}, {"message_input_font", 4}, {"message_mouse_color", 1},
    {"message_position", 2}, {"message_size", 2}, {"message_text_font", 4},
    {"show_menu", 2}, {"show_menu_pos", 4},
    {"get_color", 1}, {"get_open_filename", 2}, {"get_open_filename_ext", 4}, {"get_save_filename", 2},
    {"get_save_filename_ext", 4}, {"get_directory", 1}, {"get_directory_alt", 2},
    {"keyboard_check", 1}, {"keyboard_check_pressed", 1}, {"keyboard_check_released", 1},
    {"keyboard_check_direct", 1}, {"keyboard_get_numlock", 0}, {"keyboard_set_numlock", 1},
    {"keyboard_key_press", 1}, {"keyboard_key_release", 1}, {"keyboard_get_map", 1}, {"keyboard_set_map", 2},
    {"keyboard_unset_map", 0},
    {"mouse_check_button", 1}, {"mouse_check_button_pressed", 1}, {"mouse_check_button_released", 1},
    {"mouse_wheel_up", 0}, {"mouse_wheel_down", 0}, {"device_mouse_dbclick_enable", 1},
    {"keyboard_virtual_show", 4}, {"keyboard_virtual_hide", 0}, {"keyboard_virtual_status", 0},
    {"keyboard_virtual_height", 0},
    {"joystick_exists", 1}, {"joystick_direction", 1}, {"joystick_name", 1}, {"joystick_axes", 1},
    {"joystick_buttons", 1}, {"joystick_has_pov", 1}, {"joystick_check_button", 2}, {"joystick_xpos", 1},
    {"joystick_ypos", 1}, {"joystick_zpos", 1}, {"joystick_rpos", 1}, {"joystick_upos", 1}, {"joystick_vpos", 1},
    {"joystick_pov", 1},
    {"keyboard_clear", 1}, {"mouse_clear", 1}, {"io_clear", 0}, {"io_handle", 0}, {"keyboard_wait", 0},
    {"mouse_wait", 0},
    {"browser_input_capture", 1}, {"gpio_set", 2}, {"gpio_clear", 1}, {"gpio_get", 1}, {"gpio_set_mode", 2},
    {"F_GPIO_Set_Function", 2},
};
// The registration test walks both tables up to 112, so a row added or lost here has to stop the
// build rather than read past the end.
static_assert(sizeof kRows / sizeof kRows[0] == 112);

// Filled in by the modules of the joysticks and of the dialogs.
bool FilledLater(const std::string& name) {
    // These are matched whole, since they share no prefix of their own: draw_highscore does not
    // begin with highscore_, and show_message_ext must not be caught along with show_message.
    static const char* const kDialogs[] = {"show_message", "show_question", "show_message_async",
                                           "show_question_async", "get_integer", "get_string",
                                           "get_integer_async", "get_string_async", "get_login_async",
                                           "draw_highscore"};
    for (const char* n : kDialogs) {
        if (name == n) return true;
    }
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    return name.rfind("joystick_", 0) == 0 || name.rfind("highscore_", 0) == 0;
}

TEST_F(InteractionTest, RegistersItsNamesInOrderWithTheDialogCaption) {
    ASSERT_EQ(g_BuiltinTable.count, 112);
    int withRoutine = 0;
    for (int i = 0; i < 112; ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // A count that no row has, so an entry that leaves argCount unwritten fails the comparison
        // below.
        int argCount = -99;
        Function_GetEntry(i, &name, &routine, &argCount);
        // Stops the test on null, because FilledLater builds a std::string from the name.
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, kRows[i].name) << "at " << i;
        EXPECT_EQ(argCount, kRows[i].argCount) << name;
        EXPECT_EQ(routine == nullptr, FilledLater(name)) << name;
        withRoutine += routine != nullptr;
    }
    // The rows without a routine: 14 of the joysticks, 9 of the messages, questions and inputs,
    // and 13 of the highscores with draw_highscore among them. That leaves 76.
    EXPECT_EQ(withRoutine, 112 - 14 - 9 - 13);
    // Registering the module also sets the caption of the dialogs.
    EXPECT_STREQ(Dialog_GetCaption(), "Made with Tessic");
}

// An entry without a routine still holds its name and index. Calling it must end in a reported
// error that names the built-in, not in a call through a null pointer, until Function_Replace
// gives it a routine.
TEST_F(InteractionTest, ANameFilledLaterIsRefusedByNameUntilThen) {
    int index = -1;
    ASSERT_TRUE(Function_FindIndex("joystick_exists", &index));
    ScriptValue result{};
    CallBuiltinByIndex(nullptr, nullptr, result, 0, index, nullptr);
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(fatalErrors.size(), 1u);
    EXPECT_EQ(fatalErrors[0], "CallBuiltinByIndex: built-in function joystick_exists has no routine");
    Function_Replace("joystick_exists", interaction::F_Nothing);
    EXPECT_EQ(builtincall::RoutineOf("joystick_exists"), &interaction::F_Nothing);
}

// ---------------------------------------------------------------------------
// Keyboard

struct KeyCase {
    const char* name;
    int key;
    double noKeys;  // result with no key activity
    double aHeld;   // result while A (65) is held after its first frame
};

TEST_F(InteractionTest, KeyboardCheckReadsHeldKeysWithNoneAndAnyAndOutOfRangeCodes) {
    // Code 0 asks whether no key is down and code 1 whether any is, so the two swap answers once A
    // is held: 1 and 0 become 0 and 1. Codes outside the table read 0 both times.
    const KeyCase cases[] = {
        {"none", 0, 1, 0}, {"any", 1, 0, 1}, {"A", 65, 0, 1}, {"B", 66, 0, 0},
        {"256", 256, 0, 0}, {"negative", -1, 0, 0}, {"1000", 1000, 0, 0},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(Real("keyboard_check", {c.key}), c.noKeys) << c.name;
    HoldKeyA();
    // A second frame without messages makes A held but no longer just pressed, so the check cannot
    // pass by reading the pressed state.
    Frame();
    for (const KeyCase& c : cases) EXPECT_EQ(Real("keyboard_check", {c.key}), c.aHeld) << c.name;
}

TEST_F(InteractionTest, PressedAndReleasedTreatNoneAndAnyOverTheirOwnArrays) {
    struct Step {
        const char* name;
        std::function<void()> messages;
        double pressed0, pressed1, pressedA, released0, released1, releasedA;
    };
    // The steps build on each other and must keep their order. Codes 0 and 1 look only at the
    // array being asked: in "A held" the key is down, yet pressed with 0 gives 1 because nothing
    // went down in that frame. A tap inside one frame shows in both arrays.
    const Step steps[] = {
        {"quiet", {}, 1, 0, 0, 1, 0, 0},
        {"A goes down", [] { Input_OnKeyDown('A', false); }, 0, 1, 1, 1, 0, 0},
        {"A held", {}, 1, 0, 0, 1, 0, 0},
        {"A goes up", [] { Input_OnKeyUp('A'); }, 1, 0, 0, 0, 1, 1},
        {"tapped between frames", [] { Input_OnKeyDown('A', false); Input_OnKeyUp('A'); }, 0, 1, 1, 0, 1, 1},
    };
    for (const Step& s : steps) {
        Frame(s.messages);
        EXPECT_EQ(Real("keyboard_check_pressed", {0}), s.pressed0) << s.name;
        EXPECT_EQ(Real("keyboard_check_pressed", {1}), s.pressed1) << s.name;
        EXPECT_EQ(Real("keyboard_check_pressed", {65}), s.pressedA) << s.name;
        EXPECT_EQ(Real("keyboard_check_released", {0}), s.released0) << s.name;
        EXPECT_EQ(Real("keyboard_check_released", {1}), s.released1) << s.name;
        EXPECT_EQ(Real("keyboard_check_released", {65}), s.releasedA) << s.name;
        // An out of range code reads 0 in each step, also in the one where a key was pressed.
        EXPECT_EQ(Real("keyboard_check_pressed", {256}), 0) << s.name;
    }
}

TEST_F(InteractionTest, AClearedKeyStaysUpUntilANewKeyDown) {
    HoldKeyA();
    // Taken as a base, so that the check below counts just the one pump that the clear makes.
    const int pumps = window.pumps;
    builtincall::ExpectUndefined("keyboard_clear", {65});
    EXPECT_EQ(window.pumps, pumps + 1);
    EXPECT_EQ(Real("keyboard_check", {65}), 0);
    EXPECT_EQ(Real("keyboard_check_pressed", {65}), 0);
    Frame();  // the key is still physically down, but no new message came
    EXPECT_EQ(Real("keyboard_check", {65}), 0);
    // The clear dropped the held state too, so this key down counts as a new press and not as a
    // repeat.
    Frame([] { Input_OnKeyDown('A', false); });
    EXPECT_EQ(Real("keyboard_check", {65}), 1);
    EXPECT_EQ(Real("keyboard_check_pressed", {65}), 1);
}

TEST_F(InteractionTest, ClearingACodeAbove255ClearsNothing) {
    HoldKeyA();
    // 65 + 256 is 321, whose low byte is 65 again. Cutting the code down to a byte would clear A,
    // so A staying down shows that the code is range checked instead.
    Do("keyboard_clear", {65 + 256});
    EXPECT_EQ(Real("keyboard_check", {65}), 1);
}

TEST_F(InteractionTest, KeyMapBuiltinsMapResetAndIgnoreOutOfRange) {
    builtincall::ExpectUndefined("keyboard_set_map", {65, 66});
    EXPECT_EQ(Real("keyboard_get_map", {65}), 66);
    // The key is translated on its way into the state: with 65 mapped to 66, A going down sets 66
    // and leaves 65 up.
    Frame([] { Input_OnKeyDown('A', false); });
    EXPECT_EQ(Real("keyboard_check", {66}), 1);
    EXPECT_EQ(Real("keyboard_check", {65}), 0);
    // Setting a code outside the map is ignored, and reading one gives the code back: 300, not the
    // 1 just offered.
    Do("keyboard_set_map", {300, 1});
    EXPECT_EQ(Real("keyboard_get_map", {300}), 300);
    // Puts each code back to itself, so 65 reads 65 again.
    builtincall::ExpectUndefined("keyboard_unset_map", {});
    EXPECT_EQ(Real("keyboard_get_map", {65}), 65);
}

TEST_F(InteractionTest, CheckDirectAsksTheSystemForEachCodeAsItIs) {
    // 0 and 1 are codes like any other: no "no key" or "any key" reading.
    EXPECT_EQ(Real("keyboard_check_direct", {0}), 0);
    EXPECT_EQ(Real("keyboard_check_direct", {1}), 0);
    EXPECT_EQ(window.asked, (std::vector<int32_t>{0, 1}));
    // Only the system's view is changed here, no message is sent; that is why the frame check at
    // the end still reads 0 for 70.
    window.direct[70] = true;
    const struct {
        int key;
        double expected;
    } cases[] = {{0, 0}, {1, 0}, {70, 1}, {71, 0}, {256, 0}, {-5, 0}};
    for (const auto& c : cases) EXPECT_EQ(Real("keyboard_check_direct", {c.key}), c.expected) << c.key;
    // Code 1 alone down (the host's left mouse button): 1 reads it, 0 does not.
    window.direct[70] = false;
    // With code 1 down, a reading of 0 as "no key" and one of 0 as a plain code would both give 0,
    // so the earlier checks with nothing down are what tell them apart.
    window.direct[1] = true;
    EXPECT_EQ(Real("keyboard_check_direct", {1}), 1);
    EXPECT_EQ(Real("keyboard_check_direct", {0}), 0);
    // Empties the log, so that what follows speaks for 256 and -5 alone. FakeWindow logs before
    // its own range check, so an empty log means the built-in held them back.
    window.asked.clear();
    EXPECT_EQ(Real("keyboard_check_direct", {256}), 0);
    EXPECT_EQ(Real("keyboard_check_direct", {-5}), 0);
    EXPECT_TRUE(window.asked.empty()) << "codes outside the table are not asked";
    // The frame state plays no part.
    EXPECT_EQ(Real("keyboard_check", {70}), 0);
}

TEST_F(InteractionTest, NumLockIsSynthesisedOnlyWhenItMustChange) {
    EXPECT_EQ(Real("keyboard_get_numlock", {}), 0);
    // Already off and asked to be off: tapping the key would switch it on, so nothing may be sent.
    Do("keyboard_set_numlock", {0});
    EXPECT_TRUE(window.synthesized.empty());
    // Off and asked to be on: the key, code 144, goes down and up once.
    Do("keyboard_set_numlock", {1});
    EXPECT_EQ(window.synthesized, (std::vector<int32_t>{144, -144}));
    // The fake does not react to synthesised keys, so the test makes the change that the tap would
    // have made.
    window.numLock = true;
    EXPECT_EQ(Real("keyboard_get_numlock", {}), 1);
    window.synthesized.clear();
    Do("keyboard_set_numlock", {1});
    EXPECT_TRUE(window.synthesized.empty());
}

TEST_F(InteractionTest, KeyPressAndReleaseReachTheSystemForKeyCodesOnly) {
    Do("keyboard_key_press", {65});
    Do("keyboard_key_release", {65});
    // 256 lies above the key codes and 0 means "no key", so neither reaches the window. The list
    // below keeps only the press and release of 65.
    Do("keyboard_key_press", {256});
    Do("keyboard_key_release", {0});
    EXPECT_EQ(window.synthesized, (std::vector<int32_t>{65, -65}));
    // They arrive later as messages: the frame state is untouched.
    EXPECT_EQ(Real("keyboard_check", {65}), 0);
}

// ---------------------------------------------------------------------------
// Mouse

TEST_F(InteractionTest, ButtonRulesForAnyNoneEachButtonAndOthers) {
    // Left held since the last frame, right goes down in this one.
    Frame([] { Input_OnMouseDown(1, 5, 5); });
    Frame([] { Input_OnMouseDown(2, 5, 5); });
    // Button -1 asks for any and 0 for none, each over the array being asked. Here both buttons
    // are held and only the right one was just pressed, so 0 gives 0 for held, 0 for pressed and 1
    // for released. Button 3 is valid but idle; 4 and -2 are no buttons and read 0.
    const struct {
        int button;
        double held, pressed, released;
    } cases[] = {
        {-1, 1, 1, 0}, {0, 0, 0, 1}, {1, 1, 0, 0}, {2, 1, 1, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {-2, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Real("mouse_check_button", {c.button}), c.held) << c.button;
        EXPECT_EQ(Real("mouse_check_button_pressed", {c.button}), c.pressed) << c.button;
        EXPECT_EQ(Real("mouse_check_button_released", {c.button}), c.released) << c.button;
        // Device 0 is the mouse itself, so the device form has to agree with mouse_check_button
        // for each of these codes, -1 and 0 included.
        EXPECT_EQ(builtincall::CallRoutine(interaction::F_DeviceMouseCheckButton, {0, c.button}).real, c.held);
    }
    // Devices 1..9 are not fed; a device outside 0..9 reads 0 whatever the button.
    EXPECT_EQ(builtincall::CallRoutine(interaction::F_DeviceMouseCheckButton, {1, 0}).real, 1);
    EXPECT_EQ(builtincall::CallRoutine(interaction::F_DeviceMouseCheckButton, {10, 0}).real, 0);
    EXPECT_EQ(builtincall::CallRoutine(interaction::F_DeviceMouseCheckButtonPressed, {-1, -1}).real, 0);
}

TEST_F(InteractionTest, MouseClearTakesOneButtonOrWithMinusOneAllThree) {
    // All three go down within one frame, so they are held and just pressed together.
    const auto holdAll = [] {
        Frame([] {
            for (int b = 1; b <= 3; ++b) Input_OnMouseDown(b, 0, 0);
        });
    };
    holdAll();
    Do("mouse_clear", {2});
    EXPECT_EQ(Real("mouse_check_button", {1}), 1);
    EXPECT_EQ(Real("mouse_check_button", {2}), 0);
    EXPECT_EQ(Real("mouse_check_button", {3}), 1);
    // 7 is no button: it is ignored and not taken as "all", which only -1 means.
    Do("mouse_clear", {7});
    EXPECT_EQ(Real("mouse_check_button", {1}), 1);
    Do("mouse_clear", {-1});
    EXPECT_EQ(Real("mouse_check_button", {-1}), 0);
    EXPECT_EQ(Real("mouse_check_button", {0}), 1);
    // The clear empties the pressed state along with the held one.
    EXPECT_EQ(Real("mouse_check_button_pressed", {-1}), 0);
    // The pending copy went too: the next frame does not bring them back.
    Frame();
    EXPECT_EQ(Real("mouse_check_button", {0}), 1);
}

TEST_F(InteractionTest, WheelReadsOneFrame) {
    Frame([] { Input_OnWheelUp(); });
    EXPECT_EQ(Real("mouse_wheel_up", {}), 1);
    EXPECT_EQ(Real("mouse_wheel_down", {}), 0);
    // This frame also shows the wheel-up reading lapsing by itself: a wheel step lasts for the one
    // frame it arrived in.
    Frame([] { Input_OnWheelDown(); });
    EXPECT_EQ(Real("mouse_wheel_up", {}), 0);
    EXPECT_EQ(Real("mouse_wheel_down", {}), 1);
    Frame();
    EXPECT_EQ(Real("mouse_wheel_down", {}), 0);
}

TEST_F(InteractionTest, DoubleClickSettingIsStored) {
    EXPECT_FALSE(Mouse_DoubleClickEnabled());
    builtincall::ExpectUndefined("device_mouse_dbclick_enable", {1});
    EXPECT_TRUE(Mouse_DoubleClickEnabled());
    // Switching it off tests the other direction and leaves the setting as the first line of this
    // test expects to find it.
    Do("device_mouse_dbclick_enable", {0});
    EXPECT_FALSE(Mouse_DoubleClickEnabled());
}

TEST_F(InteractionTest, IoClearPumpsThenClearsEverythingAndIoHandleOnlyPumps) {
    // Queued first but not run by the Frame calls below, which update without pumping. It waits
    // for io_handle, the first pump of this test.
    window.onPump.push_back([] {
        Input_OnKeyDown('B', false);  // a message still queued when the clear is asked
        return true;
    });
    HoldKeyA();
    Frame([] { Input_OnMouseDown(1, 0, 0); });
    builtincall::ExpectUndefined("io_handle", {});
    EXPECT_EQ(window.pumps, 1);
    // io_handle pumped and cleared nothing, so A is still down.
    EXPECT_EQ(Real("keyboard_check", {65}), 1);
    // C arrives inside the pump that io_clear makes. Were the clear to come before the pump, C
    // would survive it and show after the next frame.
    window.onPump.push_back([] {
        Input_OnKeyDown('C', false);
        return true;
    });
    builtincall::ExpectUndefined("io_clear", {});
    EXPECT_EQ(window.pumps, 2);
    // B and C reached only the pending copy. This update would bring them into the frame state if
    // the clear had left them there.
    Frame();
    EXPECT_EQ(Real("keyboard_check", {1}), 0);
    EXPECT_EQ(Real("mouse_check_button", {-1}), 0);
}

// ---------------------------------------------------------------------------
// Waiting

TEST_F(InteractionTest, WaitsReturnAtOnceWithoutAWindow) {
    // The two reasons for having no window are tested one at a time: first a null handle with
    // headless off, below a valid handle with headless on. Either alone must make the waits return
    // without a pump.
    window.handle = nullptr;
    g_Headless = false;
    HoldKeyA();
    builtincall::ExpectUndefined("keyboard_wait", {});
    builtincall::ExpectUndefined("mouse_wait", {});
    EXPECT_EQ(window.pumps, 0);
    EXPECT_EQ(IO_GetLastKey(), 0);  // the key it waits for is forgotten all the same

    window.handle = &window;
    g_Headless = true;  // headless: no window either
    Do("keyboard_wait", {});
    EXPECT_EQ(window.pumps, 0);
}

TEST_F(InteractionTest, KeyboardWaitPumpsEvery50MsUntilAKeyGoesDown) {
    g_Headless = false;
    HoldKeyA();  // an earlier key does not end the wait
    // The first pump brings nothing and the second only a mouse button, so each is followed by a
    // sleep of 50. The third brings the key and ends the wait before another sleep: three pumps,
    // two sleeps.
    window.onPump.push_back([] { return true; });
    window.onPump.push_back([] {
        Input_OnMouseDown(1, 0, 0);  // not a key
        return true;
    });
    window.onPump.push_back([] {
        Input_OnKeyDown('K', false);
        return true;
    });
    Do("keyboard_wait", {});
    EXPECT_EQ(window.pumps, 3);
    EXPECT_EQ(g_sleeps, (std::vector<int32_t>{50, 50}));
    // Read from the pending copy, because no IO_Update has run since the key arrived.
    EXPECT_EQ(IO_GetPendingInputState().keyboardLastKey, 'K');
}

TEST_F(InteractionTest, MouseWaitPumpsUntilAButtonGoesDown) {
    g_Headless = false;
    Frame([] { Input_OnMouseDown(2, 0, 0); });
    // Button 2 is the last one known before the wait, so the wait has to forget it or it would end
    // without a new press.
    EXPECT_EQ(Mouse_GetLastButton(0), 2);
    // Neither a key nor a button going up ends this wait. It costs one pump and one sleep, and the
    // button down in the second pump ends it.
    window.onPump.push_back([] {
        Input_OnKeyDown('K', false);
        Input_OnMouseUp(2, 0, 0);
        return true;
    });
    window.onPump.push_back([] {
        Input_OnMouseDown(3, 0, 0);
        return true;
    });
    Do("mouse_wait", {});
    EXPECT_EQ(window.pumps, 2);
    EXPECT_EQ(g_sleeps.size(), 1u);
    EXPECT_EQ(IO_GetPendingInputState().mouse.lastButton, 3);
}

TEST_F(InteractionTest, WaitsEndOnQuit) {
    g_Headless = false;
    for (const char* name : {"keyboard_wait", "mouse_wait"}) {
        window.pumps = 0;
        // The first of the two waits leaves the quit request set, which would end the second one
        // for the wrong reason.
        Runner_Common().quitRequested = false;
        RunState = 1;
        window.onPump.push_back([] { return true; });
        // A pump that answers false ends the wait and is turned into a quit request, which is how
        // the rest of the runner learns of it.
        window.onPump.push_back([] { return false; });  // the window was closed
        Do(name, {});
        EXPECT_EQ(window.pumps, 2) << name;
        EXPECT_TRUE(Runner_Common().quitRequested) << name;
    }
}

// ---------------------------------------------------------------------------
// File dialogs

struct DialogAnswer {
    // False plays a cancelled dialog; true hands out path.
    bool answer = false;
    std::string path;
    // The requests hold pointers to texts that may not outlive the call, so the texts are copied
    // into the lists below. The same index in each list belongs to the same call.
    std::vector<FileDialogRequest> requests;
    std::vector<std::string> names, filters, folders, titles, extensions;
};
DialogAnswer g_dialog;
// Writes down the request before it answers, so cancelled dialogs can be inspected too.
bool AnswerDialog(const FileDialogRequest& r, char* path, int32_t size) {
    g_dialog.requests.push_back(r);
    // A marker in place of null keeps a text that was not given apart from an empty one, and
    // std::string cannot be built from null.
    g_dialog.names.emplace_back(r.defaultName ? r.defaultName : "<null>");
    g_dialog.filters.emplace_back(r.filter ? r.filter : "<null>");
    g_dialog.folders.emplace_back(r.folder ? r.folder : "<null>");
    g_dialog.titles.emplace_back(r.title ? r.title : "<null>");
    g_dialog.extensions.emplace_back(r.defaultExtension ? r.defaultExtension : "<null>");
    if (!g_dialog.answer) return false;
    // Cuts the path to the buffer and ends it with a zero, whatever its length.
    std::snprintf(path, static_cast<size_t>(size), "%s", g_dialog.path.c_str());
    return true;
}

TEST_F(InteractionTest, ACancelledOrUnansweredFileDialogGivesAnEmptyTextAndClearsInput) {
    for (const char* name : {"get_open_filename", "get_save_filename"}) {
        // Held anew for each name, since the dialog before it cleared the input.
        HoldKeyA();
        EXPECT_EQ(Text(name, {"Text|*.txt", "a.txt"}), "") << name;  // no dialog on this platform
        EXPECT_EQ(Real("keyboard_check", {65}), 0) << name;
    }
    g_dialog = DialogAnswer{};
    // From here a dialog is there but says no, which must look the same to the script as having
    // none.
    Dialog_SetFileDialogHook(AnswerDialog);
    EXPECT_EQ(Text("get_open_filename_ext", {"Text|*.txt", "a.txt", "/tmp", "Pick one"}), "");
    ASSERT_EQ(g_dialog.requests.size(), 1u);
    EXPECT_FALSE(g_dialog.requests[0].save);
    EXPECT_EQ(g_dialog.filters[0], "Text|*.txt");
    EXPECT_EQ(g_dialog.names[0], "a.txt");
    EXPECT_EQ(g_dialog.folders[0], "/tmp");
    EXPECT_EQ(g_dialog.titles[0], "Pick one");
    // Opening passes no default extension, though the filter would yield "txt"; only saving
    // completes a bare name.
    EXPECT_EQ(g_dialog.extensions[0], "");
    // A cancelled dialog must not allow any path.
    EXPECT_EQ(BundleAllowList, nullptr);
}

TEST_F(InteractionTest, AChosenPathIsAllowedForReadingOrWritingAndReturned) {
    g_dialog = DialogAnswer{};
    g_dialog.answer = true;
    Dialog_SetFileDialogHook(AnswerDialog);
    // Only the text of these paths matters: the test creates neither the folder nor the files.
    const std::string folder = std::filesystem::temp_directory_path().string() + "/elsewhere_w5";

    g_dialog.path = folder + "/level.dat";
    // A key is held again to show that a dialog that succeeds clears the input just as a cancelled
    // one does.
    HoldKeyA();
    EXPECT_EQ(Text("get_open_filename", {"Levels|*.dat", ""}), g_dialog.path);
    EXPECT_EQ(Real("keyboard_check", {65}), 0);
    // The short form has no folder argument and passes null on, not an empty text.
    EXPECT_EQ(g_dialog.folders[0], "<null>");
    ASSERT_NE(BundleAllowList, nullptr);
    EXPECT_TRUE(StringFilterList_MatchAny(BundleAllowList, g_dialog.path.c_str()));
    // Opening allows reading only; the path must not become writable as well.
    EXPECT_EQ(SaveAllowList, nullptr);

    g_dialog.path = folder + "/save";  // a bare name takes the filter's first extension
    EXPECT_EQ(Text("get_save_filename_ext", {"Saves|*.sav;*.bak|All|*.*", "save", folder.c_str(), "Save"}),
              folder + "/save.sav");
    // Index 1 because this is the second dialog since g_dialog was reset. The first pattern of
    // "*.sav;*.bak" gives "sav".
    EXPECT_EQ(g_dialog.extensions[1], "sav");
    ASSERT_NE(SaveAllowList, nullptr);
    // The path that is allowed has to be the completed one, as that is the one the script gets and
    // will write to.
    EXPECT_TRUE(StringFilterList_MatchAny(SaveAllowList, (folder + "/save.sav").c_str()));
    // The newest path heads the list.
    EXPECT_STREQ(SaveAllowList->text, (folder + "/save.sav").c_str());
}

TEST_F(InteractionTest, DefaultExtensionComesFromTheFirstPattern) {
    // The extension is taken from the first pattern after the first bar, up to a semicolon:
    // "Pictures|*.png;*.jpg" gives "png". Dots in the description don't count, and *.* or a
    // pattern without a dot gives an empty text.
    const struct {
        const char* filter;
        const char* extension;
    } cases[] = {
        {"Text|*.txt", "txt"}, {"Text|*.txt|All|*.*", "txt"}, {"Pictures|*.png;*.jpg", "png"},
        {"All|*.*", ""}, {"No patterns", ""}, {"", ""}, {"Odd|noext", ""}, {"Name.with.dot|*.ini", "ini"},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that a case without an extension passes only if the function
        // really writes the empty text.
        char out[64] = "unchanged";
        Dialog_DefaultExtension(c.filter, out, sizeof out);
        EXPECT_STREQ(out, c.extension) << c.filter;
    }
    char out[64] = "unchanged";
    Dialog_DefaultExtension(nullptr, out, sizeof out);
    EXPECT_STREQ(out, "");
}

TEST_F(InteractionTest, TheDefaultNameKeepsAt259BytesOfWholeCharacters) {
    g_dialog = DialogAnswer{};
    Dialog_SetFileDialogHook(AnswerDialog);
    const std::string ascii(300, 'n');
    // 258 bytes of x, then a character of two bytes at places 259 and 260. A plain cut at 259
    // would keep half of it, so the whole character goes and 258 bytes are left.
    std::string accented(258, 'x');
    accented += "\xC3\xA9\xC3\xA9";  // é twice: the first one straddles byte 259
    // The hook cancels both dialogs; only the names that reach it are of interest.
    Dialog_GetOpenFileName("", ascii.c_str(), nullptr, nullptr);
    Dialog_GetOpenFileName("", accented.c_str(), nullptr, nullptr);
    ASSERT_EQ(g_dialog.names.size(), 2u);
    EXPECT_EQ(g_dialog.names[0], std::string(259, 'n'));
    EXPECT_EQ(g_dialog.names[1], std::string(258, 'x'));
}

// ---------------------------------------------------------------------------
// Errors and the texts of what is not built

TEST_F(InteractionTest, ShowErrorReportsFatalOnlyWithAbort) {
    Do("show_error", {"first problem", 0});
    // Checked first, because a std::string is built from this pointer next.
    ASSERT_NE(error_last.GetStringText(), nullptr);
    std::string text = error_last.GetStringText();
    EXPECT_NE(text.find("first problem"), std::string::npos);
    EXPECT_EQ(text.find("FATAL"), std::string::npos);
    // Without abort the game goes on: no room change is pending.
    EXPECT_EQ(PendingRoom, kPendingRoomNone);

    // With abort the text gains the fatal heading, and the pending room is set to the value that
    // closes the runner.
    Do("show_error", {"second problem", 1});
    text = error_last.GetStringText();
    EXPECT_NE(text.find("FATAL ERROR in"), std::string::npos);
    EXPECT_NE(text.find("second problem"), std::string::npos);
    EXPECT_EQ(PendingRoom, kPendingRoomCloseRunner);
}

// What the call hands back: kNone is the undefined value, which is not the same as a real 0.
enum class Result { kNone, kZero, kOne, kEmptyText };

struct NotBuiltCase {
    const char* name;
    std::vector<Arg> args;
    const char* text;  // on the debug console; "" when nothing is printed
    Result result;
    bool clearsInput;
};

TEST_F(InteractionTest, WhatIsNotBuiltSaysSoGivesItsResultAndClearsInputWhereMarked) {
    // The texts are compared whole, spelling, spacing and line end included, so a change to a
    // message in the module has to be made here as well.
    const NotBuiltCase cases[] = {
        {"get_color", {0}, "get_color(def) is not implemented\n", Result::kZero, true},
        {"get_directory", {"d"}, "get_directory(dname) not implemented.\n", Result::kEmptyText, true},
        {"get_directory_alt", {"c", "r"}, "get_directory_alt(capt,root) not implemented.\n", Result::kEmptyText,
         true},
        {"show_info", {}, "show_info(str) not supported\n", Result::kNone, true},
        {"load_info", {"f"}, "load_info(str) not supported\n", Result::kZero, false},
        {"show_menu", {"a|b", 0}, "show_menu(str,default) not implemented.\n", Result::kZero, true},
        {"show_menu_pos", {1, 2, "a|b", 0}, "show_menu_pos(X,Y,str,default) not implemented.\n", Result::kZero,
         true},
        {"show_message_ext", {"m", "a", "b", "c"}, "show_message_ext(str,but1,but2,but3) not impleneted\n",
         Result::kOne, true},
        {"message_alpha", {0.5}, "message_alpha(alpha) not impleneted\n", Result::kNone, false},
        {"message_background", {1}, "message_background(back) not impleneted\n", Result::kNone, false},
        {"message_button", {1}, "message_button(spr) not impleneted\n", Result::kNone, false},
        {"message_button_font", {"f", 1, 2, 3}, "message_button_font(name,size,color,style) not impleneted\n",
         Result::kNone, false},
        {"message_caption", {1, "c"}, "message_caption(show,str) not impleneted\n", Result::kNone, false},
        {"message_input_color", {1}, "message_input_color(col) not impleneted\n", Result::kNone, false},
        {"message_input_font", {"f", 1, 2, 3}, "message_input_font(name,size,color,style) not impleneted\n",
         Result::kNone, false},
        {"message_mouse_color", {1}, "message_mouse_color(col) not impleneted\n", Result::kNone, false},
        {"message_position", {1, 2}, "message_position(x,y) not impleneted\n", Result::kNone, false},
        {"message_size", {1, 2}, "message_size(w,h)not impleneted\n", Result::kNone, false},
        {"message_text_font", {"f", 1, 2, 3}, "message_text_font(name,size,color,style) not impleneted\n",
         Result::kNone, false},
        {"splash_show_image", {"a.png", 10}, "", Result::kNone, true},
        {"splash_show_text", {"a.txt", 10}, "", Result::kNone, true},
        {"splash_show_video", {"a.avi", 0}, "", Result::kNone, true},
        {"show_image", {"a.png", 1, 10}, "", Result::kNone, true},
        {"show_video", {"a.avi", 0, 0}, "", Result::kNone, true},
        {"show_text", {"a.txt", 0, 255, 10}, "", Result::kNone, true},
        {"keyboard_virtual_show", {0, 0, 0, 0}, "", Result::kNone, false},
        {"keyboard_virtual_hide", {}, "", Result::kNone, false},
        {"keyboard_virtual_status", {}, "", Result::kNone, false},
        {"keyboard_virtual_height", {}, "", Result::kNone, false},
        {"browser_input_capture", {1}, "", Result::kNone, false},
        {"gpio_set", {1, 2}, "", Result::kNone, false},
        {"gpio_clear", {1}, "", Result::kNone, false},
        {"gpio_get", {1}, "", Result::kNone, false},
        {"gpio_set_mode", {1, 2}, "", Result::kNone, false},
        {"F_GPIO_Set_Function", {1, 2}, "", Result::kNone, false},
    };
    for (const NotBuiltCase& c : cases) {
        HoldKeyA();
        // Leaves only what this case prints, so an empty expected text proves that the call was
        // silent.
        debug.text.clear();
        ScriptValue r = builtincall::Call(c.name, c.args);
        EXPECT_EQ(debug.text, c.text) << c.name;
        switch (c.result) {
            case Result::kNone: EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined)) << c.name; break;
            case Result::kZero: EXPECT_EQ(builtincall::TakeReal(r, c.name), 0.0); break;
            case Result::kOne: EXPECT_EQ(builtincall::TakeReal(r, c.name), 1.0); break;
            case Result::kEmptyText: EXPECT_EQ(builtincall::TakeText(r, c.name), ""); break;
        }
        r.Free();
        // Tested both ways: where a case is not marked, A must still be down, so a clear too many
        // fails as well as one too few.
        EXPECT_EQ(IO_KeyIsDown(65), !c.clearsInput) << c.name;
    }
}

TEST_F(InteractionTest, SplashAndShowSettingsAreStored) {
    Do("splash_set_caption", {"Loading"});
    // The second caption replaces the first; it is not added to it.
    Do("splash_set_caption", {"Loading again"});
    Do("splash_set_size", {320, 200});
    Do("splash_set_color", {0x00FF00});
    Do("splash_set_scale", {1.5});
    Do("splash_set_stop_key", {1});
    Do("splash_set_top", {1});
    // A reference to the live settings, so the calls further down show through s without asking
    // for it again.
    const SplashSettings& s = Splash_Settings();
    EXPECT_STREQ(s.caption, "Loading again");
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 200);
    EXPECT_EQ(s.colour, 0x00FF00);
    EXPECT_EQ(s.scale, 1.5);
    EXPECT_TRUE(s.stopKey);
    EXPECT_TRUE(s.top);
    // Not set by any call above, so it still has its default.
    EXPECT_FALSE(s.stopMouse);
    // The show_ calls write into the same settings as the splash_set_ ones: the second argument
    // sets fullscreen, and this call turns main off.
    Do("show_image", {"a.png", 1, 0});
    EXPECT_TRUE(s.fullscreen);
    EXPECT_FALSE(s.main);
    // show_text gives its third argument as the colour, replacing the 0x00FF00 set earlier, and
    // takes back the fullscreen of the call before.
    Do("show_text", {"a.txt", 0, 0x123456, 0});
    EXPECT_FALSE(s.fullscreen);
    EXPECT_TRUE(s.main);
    EXPECT_EQ(s.colour, 0x123456);
}

// ---------------------------------------------------------------------------
// Splash

class FakeGraphics final : public IRunnerGraphics {
public:
    void SetMatrix(int32_t kind, const float matrix[16]) override {
        matrixKinds.push_back(kind);
        // The size is taken from the destination, since an array parameter is only a pointer. The
        // kind is used as an index unchecked, so it must be 0 to 2.
        std::memcpy(matrices[kind], matrix, sizeof matrices[kind]);
    }
    // Hands out the same four vertices each time, so they hold the corners of the latest draw. It
    // has room for one quad only, whatever count is asked for; the test of the bundle's image
    // checks that the count is 4.
    void* AllocVertices(int32_t primitive, int32_t texture, int32_t stride, int32_t count) override {
        ++allocations;
        lastPrimitive = primitive;
        lastTexture = texture;
        lastStride = stride;
        lastCount = count;
        return vertices;
    }
    std::vector<int32_t> matrixKinds;
    float matrices[3][16] = {};
    int allocations = 0;
    int32_t lastPrimitive = 0, lastTexture = 0, lastStride = 0, lastCount = 0;
    BatchVertex vertices[4] = {};
};

struct TextureLog {
    std::vector<int32_t> builtins;  // images asked for
    std::vector<std::string> datas;  // bytes made into textures
    std::vector<int32_t> released;
    // One size for all textures, which a test may change between draws.
    int32_t width = 100, height = 50;  // of every texture
};
TextureLog g_textures;
int32_t FromBuiltin(int32_t image) {
    g_textures.builtins.push_back(image);
    // Keeps the image number readable in the texture: 116 means image 16. None of these can be
    // mistaken for the 7 that FromData returns.
    return 100 + image;
}
int32_t FromData(const uint8_t* data, uint64_t size) {
    // Copies the bytes, with their size given, so the log stays valid after the caller drops its
    // buffer.
    g_textures.datas.emplace_back(reinterpret_cast<const char*>(data), size);
    return 7;
}
bool TextureSize(int32_t, int32_t* w, int32_t* h) {
    *w = g_textures.width;
    *h = g_textures.height;
    return true;
}
void Release(int32_t texture) { g_textures.released.push_back(texture); }

std::string g_bundle;
// The pointer is good only until g_bundle is assigned again, so SetUp fills g_bundle before this
// function is installed.
const char* BundleFolder() { return g_bundle.c_str(); }

class SplashTest : public InteractionTest {
protected:
    void SetUp() override {
        InteractionTest::SetUp();
        g_textures = TextureLog{};
        // The texture functions go in before the reset, and both come after the base set-up, which
        // provides the window and the sleeper.
        Splash_SetTextures(SplashTextures{FromBuiltin, FromData, TextureSize, Release});
        Splash_Reset();
        previousGraphics_ = RunnerHost_SetGraphics(&graphics);
        window.clientWidth = 200;
        window.clientHeight = 100;
        // The process id keeps test processes running side by side out of each other's folder. The
        // slash at the end is needed because file names are appended directly.
        g_bundle = std::filesystem::temp_directory_path().string() + "/splash_w5_" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(g_bundle);
        LoadSavePathSources sources;
        sources.gameDirectory = BundleFolder;
        previousSources_ = LoadSave_SetPathSources(sources);
    }
    void TearDown() override {
        // Closes the splash while the fake texture functions are still installed, so a texture it
        // still holds is released through them. Only then are the functions and the graphics taken
        // away, and the base tear-down comes last.
        Splash_Draw(-1);
        Splash_Reset();
        Splash_SetTextures(SplashTextures{});
        LoadSave_SetPathSources(previousSources_);
        std::filesystem::remove_all(g_bundle);
        RunnerHost_SetGraphics(previousGraphics_);
        // Undoes ReadHeaderFlags, whose flags would otherwise give later tests one of the engine's
        // own images.
        GameHeader_Reset();
        InteractionTest::TearDown();
    }
    void WriteSplashFile(const std::string& bytes) {
        FILE* f = std::fopen((g_bundle + "splash.png").c_str(), "wb");
        // In a helper this ends only the helper, not the test; the test goes on and fails at its
        // first draw.
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // A header of format 8 with the given info flags.
    static void ReadHeaderFlags(uint32_t infoFlags) {
        chunktest::ReadEarlyHeader("GEN8", 8,
                                   {{chunktest::kHeaderWindowWidth, 640},
                                    {chunktest::kHeaderWindowHeight, 480},
                                    {chunktest::kHeaderInfoFlags, infoFlags}});
        // Confirms that the header was really taken in, so that a later failure points at the
        // splash and not at the chunk.
        ASSERT_EQ(GameHeader_Get().infoFlags, infoFlags);
    }
    // The four corners drawn: x, y, u, v each.
    std::vector<std::vector<float>> Corners() const {
        std::vector<std::vector<float>> out;
        for (const BatchVertex& v : graphics.vertices) out.push_back({v.x, v.y, v.u, v.v});
        return out;
    }

    FakeGraphics graphics;

private:
    IRunnerGraphics* previousGraphics_ = nullptr;
    LoadSavePathSources previousSources_;
};

TEST_F(SplashTest, TheBundlesImageIsReadOnceFittedIntoTheWindowAndReleased) {
    // Need not be a real image, because FromData only logs the bytes and returns 7.
    WriteSplashFile("picture bytes");
    g_textures.width = 100;
    g_textures.height = 100;  // square in a 2:1 window: margins of a quarter at the sides
    // The scale is the smaller of 200/100 and 100/100, so 1: the picture stays 100 by 100 and
    // leaves (200 - 100) / 2 = 50 at each side, which gives x from 50 to 150.
    EXPECT_EQ(Splash_Draw(0), 1);
    EXPECT_EQ(Splash_Draw(1), 1);
    // Two draws but a single entry: the texture is kept between draws.
    EXPECT_EQ(g_textures.datas, (std::vector<std::string>{"picture bytes"}));
    EXPECT_EQ(graphics.allocations, 2);
    EXPECT_EQ(graphics.lastPrimitive, 6);
    EXPECT_EQ(graphics.lastTexture, 7);
    EXPECT_EQ(graphics.lastStride, 24);
    EXPECT_EQ(graphics.lastCount, 4);
    const std::vector<std::vector<float>> expected = {
        {50, 0, 0, 0}, {150, 0, 1, 0}, {150, 100, 1, 1}, {50, 100, 0, 1}};
    EXPECT_EQ(Corners(), expected);
    for (const BatchVertex& v : graphics.vertices) EXPECT_EQ(v.colour, 0xFFFFFFFFu);
    // World identity; a projection two pixels per window width.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(graphics.matrices[2][i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_FLOAT_EQ(graphics.matrices[1][0], 2.0f / 200.0f);
    // Negative, so that y grows downwards as in the corners above, with the top of the window at y
    // 0.
    EXPECT_FLOAT_EQ(graphics.matrices[1][5], -2.0f / 100.0f);

    // -1 closes the splash: it releases the texture and returns 1 because there was one. The
    // second call finds nothing left and returns 0.
    EXPECT_EQ(Splash_Draw(-1), 1);
    EXPECT_EQ(g_textures.released, (std::vector<int32_t>{7}));
    EXPECT_EQ(Splash_Draw(-1), 0);
}

TEST_F(SplashTest, FittingLeavesMarginsOnTheLongerSideOnly) {
    WriteSplashFile("p");
    // The last case traced: 400/100 is 4 and 100/50 is 2, so the scale is 2 and the picture 200 by
    // 100, with (400 - 200) / 2 = 100 left and right and nothing above or below.
    const struct {
        int32_t windowW, windowH, imageW, imageH;
        float left, top, right, bottom;
    } cases[] = {
        {200, 100, 100, 100, 50, 0, 150, 100},   // relatively wider window
        {100, 200, 100, 100, 0, 50, 100, 150},   // relatively taller
        {300, 150, 200, 100, 0, 0, 300, 150},    // the same shape
        {400, 100, 100, 50, 100, 0, 300, 100},
    };
    for (const auto& c : cases) {
        window.clientWidth = c.windowW;
        window.clientHeight = c.windowH;
        g_textures.width = c.imageW;
        g_textures.height = c.imageH;
        // Window and image sizes change between the draws without a reset, so both must be asked
        // for anew at each draw, not kept from the first.
        ASSERT_EQ(Splash_Draw(0), 1);
        const std::vector<std::vector<float>> expected = {
            {c.left, c.top, 0, 0}, {c.right, c.top, 1, 0}, {c.right, c.bottom, 1, 1}, {c.left, c.bottom, 0, 1}};
        EXPECT_EQ(Corners(), expected) << c.windowW << "x" << c.windowH;
    }
}

TEST_F(SplashTest, EveryDrawAfterTheFirstSleepsHalfASecond) {
    WriteSplashFile("p");
    for (int frame = 0; frame < 5; ++frame) Splash_Draw(frame);
    EXPECT_EQ(Splash_DrawCount(), 5);
    // Five draws give four sleeps, as the first one shows its picture without delay.
    EXPECT_EQ(g_sleeps, (std::vector<int32_t>{500, 500, 500, 500}));
}

TEST_F(SplashTest, NoImageMeansNoSplash) {
    // No file was written to the bundle folder. The draw gives 0, and such a draw neither counts
    // nor sleeps.
    EXPECT_EQ(Splash_Draw(0), 0);
    EXPECT_EQ(graphics.allocations, 0);
    EXPECT_EQ(Splash_DrawCount(), 0);
    EXPECT_TRUE(g_sleeps.empty());
    EXPECT_EQ(Splash_Draw(-1), 0);
}

TEST_F(SplashTest, TheEnginesOwnImagesComeFromTheDisplayKindOrTheHeaderFlagAndAreKept) {
    WriteSplashFile("p");  // present, but the engine's image wins
    // Display kind 4 selects image 16, which the fake turns into texture 116.
    Splash_SetDisplayKind(4);
    window.clientWidth = 1024;
    window.clientHeight = 768;
    ASSERT_EQ(Splash_Draw(0), 1);
    EXPECT_EQ(graphics.lastTexture, 116);
    // 1024 by 768 whatever the texture's size; only its upper three quarters.
    const std::vector<std::vector<float>> expected = {
        {0, 0, 0, 0}, {1024, 0, 1, 0}, {1024, 768, 1, 0.75f}, {0, 768, 0, 0.75f}};
    // Fitting the fake's 100 by 50 texture here would give 1024 by 512 with margins of 128 above
    // and below, so these corners show that the fitting is left out for this image.
    EXPECT_EQ(Corners(), expected);

    // With kind 2 the header flag decides instead and brings image 17, drawn over its full height.
    Splash_SetDisplayKind(2);
    ReadHeaderFlags(kInfoSplash);
    ASSERT_EQ(Splash_Draw(1), 1);
    EXPECT_EQ(graphics.lastTexture, 117);
    EXPECT_EQ(graphics.vertices[2].v, 1.0f);
    ASSERT_EQ(Splash_Draw(2), 1);
    EXPECT_EQ(g_textures.builtins, (std::vector<int32_t>{16, 17}));  // each made once
    EXPECT_TRUE(g_textures.datas.empty());
    // The engine's own images are kept for later, so closing has nothing to release and reports 0.
    EXPECT_EQ(Splash_Draw(-1), 0);
    EXPECT_TRUE(g_textures.released.empty());
}

}  // namespace test_interaction_builtins
