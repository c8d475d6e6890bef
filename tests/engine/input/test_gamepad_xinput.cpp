// The XInput back-end over a fake controller system: slots, the poll, element
// codes, descriptions, rechecks, legacy joystick presence, the start-up
// mapping list and the shut-down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "engine/datafile/GameHeader.h"
#include "engine/function/DsTables.h"
#include "engine/input/Gamepad.h"
#include "engine/input/GamepadBuiltins.h"
#include "engine/input/GamepadSystem.h"
#include "engine/input/GamepadXInput.h"
#include "engine/input/InputState.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/InputServices.h"
#include "engine/runner/MainWindow.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/Transitions.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/AsyncEvents.h"
#include "tests/engine/datafile/ChunkTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace {

// Takes the place of the system's controller calls. A test changes the public fields between calls
// to attach or remove a pad, and reads the counters to see which calls were made.
class FakeSystem final : public IGamepadSystem {
public:
    bool loads = true;
    bool connected[4] = {};
    XInputPadState states[4];
    // Type 1 is the standard gamepad, so a pad has an ordinary description unless a test changes
    // this.
    int32_t subtypes[4] = {1, 1, 1, 1};
    int32_t getStateCalls = 0;
    int32_t setStateCalls[4] = {};
    // The last motor speeds sent to each slot. Sending equal speeds again shows only in
    // setStateCalls.
    uint16_t left[4] = {}, right[4] = {};
    bool joysticks[2] = {};

    bool XInputLoad() override { return loads; }
    bool XInputGetState(int32_t user, XInputPadState* state) override {
        // Counted before the check, so a read of an absent pad counts too. That lets a count of
        // zero prove that no slot was even tried.
        ++getStateCalls;
        // A failed read leaves the caller's state as it was, and a false result is how the
        // back-end learns that a pad has gone.
        if (user < 0 || user >= 4 || !connected[user]) return false;
        *state = states[user];
        return true;
    }
    bool XInputGetSubtype(int32_t user, int32_t* subtype) override {
        if (user < 0 || user >= 4 || !connected[user]) return false;
        *subtype = subtypes[user];
        return true;
    }
    void XInputSetState(int32_t user, uint16_t l, uint16_t r) override {
        ++setStateCalls[user];
        left[user] = l;
        right[user] = r;
    }
    // Only two joysticks exist here. The position is zeroed, as the tests ask just whether the
    // call succeeds.
    bool JoyGetPos(int32_t index, JoystickPosition* position) override {
        if (index < 0 || index >= 2 || !joysticks[index]) return false;
        *position = JoystickPosition{};
        return true;
    }
};

// Stands for the game window, whose active state decides whether a poll reads the pads.
class FakeWindow final : public IRunnerWindow {
public:
    bool active = true;
    bool IsActive() override { return active; }
};

// Header format 12 with these feature flags.
void ReadFeatureFlags(uint64_t flags) {
    // The 64 flags are stored as two 32-bit words, the low half at 112 and the high half at 116,
    // so bit 32 becomes bit 0 of the second word.
    chunktest::ReadEarlyHeader("GEN7", 12, {{112, static_cast<uint32_t>(flags)}, {116, static_cast<uint32_t>(flags >> 32)}});
}

class GamepadXInputTest : public ::testing::Test {
protected:
    // The fakes go in before anything touches a pad, and what they replace is kept for the end.
    // The settings are reset before the DirectInput switch is set, so that the switch is what
    // remains.
    void SetUp() override {
        previousSystem_ = Gamepad_SetSystem(&system_);
        previousWindow_ = RunnerHost_SetWindow(&window_);
        Runner_ResetSettings();
        Runner_Settings().noDirectInput = true;  // the XInput half alone
        GameHeader_Reset();
    }
    // The shut-down runs while the fakes are still installed. Both must be taken out before the
    // fixture is destroyed, because the engine holds plain pointers to these members.
    void TearDown() override {
        Gamepad_Shutdown();
        Runner_ResetSettings();
        GameHeader_Reset();
        RunnerHost_SetWindow(previousWindow_);
        Gamepad_SetSystem(previousSystem_);
        Async_FreeRequests();
        DataStructures_DestroyAll();
    }
    // Loads XInput and makes the four slots (no DirectInput ones).
    void Start() {
        // Loading comes first, because making the slots also reads which pads are there, and
        // nothing is read without the library.
        ASSERT_TRUE(XInput_Load());
        XInput_InitSlots(0);
    }

    FakeSystem system_;
    FakeWindow window_;
    IGamepadSystem* previousSystem_ = nullptr;
    IRunnerWindow* previousWindow_ = nullptr;
    runnertest::ConsoleCapture console_;
};

TEST_F(GamepadXInputTest, InitSlotsMakesFourPadsAndReadsWhichAreConnected) {
    // Set before Start, since the connections are read while the slots are made. A pad attached
    // later needs a recheck.
    system_.connected[0] = system_.connected[2] = true;
    system_.subtypes[2] = 8;
    Start();
    ASSERT_EQ(Gamepad_Count(), 4);
    // Searches the output for the line instead of comparing all of it, so other start-up messages
    // do not matter.
    EXPECT_NE(console_.output.text.find("Attempting to set gamepadcount to 4\n"), std::string::npos);
    for (int32_t slot = 0; slot < 4; ++slot) {
        CGamepad* pad = Gamepad_Get(slot);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->Connected(), slot == 0 || slot == 2) << slot;
    }
    // The description follows the subtype: slot 0 keeps type 1, slot 2 was given type 8. An
    // unconnected slot has an empty text, not a null one.
    EXPECT_STREQ(Gamepad_Get(0)->Description(), "XInput STANDARD GAMEPAD");
    EXPECT_STREQ(Gamepad_Get(2)->Description(), "XInput DRUM KIT");
    EXPECT_STREQ(Gamepad_Get(1)->Description(), "");
    EXPECT_EQ(Gamepad_Get(0)->ButtonCount(), kXInputPadButtons);
    EXPECT_EQ(Gamepad_Get(0)->AxisCount(), kXInputPadAxes);
}

// Without the library or without the game's feature bit no pad is read.
TEST_F(GamepadXInputTest, NoPadIsReadWithoutXInputOrTheFeatureBit) {
    system_.connected[0] = true;
    struct Case {
        bool loads;
        uint64_t flags;
    };
    // Each case takes away one condition and leaves the other in place: first the library is
    // missing with all flags set, then only the gamepad bit is cleared. Either one alone is enough
    // to stop the reads.
    for (const Case& c : {Case{false, ~uint64_t(0)}, Case{true, ~uint64_t(0) & ~kGamepadFeatureBit}}) {
        system_.loads = c.loads;
        ReadFeatureFlags(c.flags);
        system_.getStateCalls = 0;
        // Goes through load, slot making, poll and recheck, so one count covers each way by which
        // a pad could be read.
        XInput_Load();
        XInput_InitSlots(0);
        XInput_Poll();
        XInput_Recheck();
        EXPECT_EQ(system_.getStateCalls, 0) << c.loads;
        // The slots are there even when no pad may be read. They just stay unconnected.
        EXPECT_FALSE(Gamepad_Get(0)->Connected()) << c.loads;
        // Empties the table, so the next case makes its slots anew.
        Gamepad_Shutdown();
    }
}

TEST_F(GamepadXInputTest, UpdatePadSetsButtonsTriggersAndSticks) {
    system_.connected[0] = true;
    Start();
    XInputPadState s;
    // Sets bits 0, 4 and 12, which come out as buttons 0, 4 and 12 below. Buttons 1 and 13 are
    // checked as neighbours that must stay up.
    s.buttons = 0x1001 | 0x0010;  // dpad up, start, A
    s.leftTrigger = 128;
    s.rightTrigger = 255;
    s.thumbLX = -32768;
    s.thumbLY = 16384;
    s.thumbRX = 32767;
    s.thumbRY = 0;
    // Hands the state straight to the slot, without a poll, so neither the window nor the fake's
    // own state plays a part.
    XInput_UpdatePad(0, s);
    CGamepad* pad = Gamepad_Get(0);
    EXPECT_FLOAT_EQ(pad->ButtonValue(0), 1.0f);
    EXPECT_FLOAT_EQ(pad->ButtonValue(4), 1.0f);
    EXPECT_FLOAT_EQ(pad->ButtonValue(12), 1.0f);
    EXPECT_FLOAT_EQ(pad->ButtonValue(1), 0.0f);
    EXPECT_FLOAT_EQ(pad->ButtonValue(13), 0.0f);
    // Triggers are buttons 10 and 11 and are divided by 256: 128 gives exactly 0.5, and a full
    // pull of 255 stays just under 1.
    EXPECT_FLOAT_EQ(pad->ButtonValue(10), 0.5f);
    EXPECT_FLOAT_EQ(pad->ButtonValue(11), 255.0f / 256.0f);
    EXPECT_TRUE(pad->ButtonDown(10));  // half a trigger reaches the 0.5 threshold
    // Sticks are divided by 32768, so the lowest value reaches -1 exactly while the highest,
    // 32767, falls just short of 1.
    EXPECT_FLOAT_EQ(pad->AxisValue(0), -1.0f);
    EXPECT_FLOAT_EQ(pad->AxisValue(1), 0.5f);
    EXPECT_FLOAT_EQ(pad->AxisValue(2), 32767.0f / 32768.0f);
    // Up is positive on the pad; the script's vertical axis reads it inverted.
    EXPECT_FLOAT_EQ(pad->AxisValue(XInput_AxisCode(0, 32786)), -0.5f);
}

// The motor levels go out on every update, clamped to 0..1 first.
TEST_F(GamepadXInputTest, VibrationIsClampedAndSentEachUpdate) {
    system_.connected[1] = true;
    Start();
    struct Case {
        float level;
        uint16_t speed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The level is scaled by 65535 and cut to a whole number, so 0.5 gives 32767.5 and then 32767.
    // Levels outside the range end at 0 or 65535, and a NaN, which fails every ordered comparison,
    // must still end as 0.
    for (const Case& c : {Case{0.0f, 0}, Case{0.5f, 32767}, Case{1.0f, 65535}, Case{2.0f, 65535},
                          Case{-1.0f, 0}, Case{nan, 0}}) {
        // The right motor stays at full level in all the cases, which shows that the left level
        // does not leak into it.
        Gamepad_Get(1)->SetVibration(c.level, 1.0f);
        const int32_t before = system_.setStateCalls[1];
        XInput_UpdatePad(1, XInputPadState{});
        // One more call for each update, even though the state is empty and the right level has
        // not changed.
        EXPECT_EQ(system_.setStateCalls[1], before + 1);
        EXPECT_EQ(system_.left[1], c.speed) << c.level;
        EXPECT_EQ(system_.right[1], 65535);
    }
}

TEST_F(GamepadXInputTest, PollReadsOnlyConnectedPadsWhileTheWindowIsActive) {
    system_.connected[0] = true;
    Start();
    system_.states[0].buttons = 0x1000;
    system_.connected[3] = true;  // attached since: found only by a recheck
    // Making the slots has already read them, so the count starts again for the polls.
    system_.getStateCalls = 0;
    window_.active = false;
    XInput_Poll();
    EXPECT_EQ(system_.getStateCalls, 0);
    EXPECT_FALSE(Gamepad_Get(0)->ButtonDown(12));
    window_.active = true;
    XInput_Poll();
    // One read for four slots: only slot 0 is known to be connected. Slot 3 answers by now but is
    // not asked.
    EXPECT_EQ(system_.getStateCalls, 1);
    // Pressed holds only for the poll in which the button goes down. The next poll sees the same
    // state, so the button stays down but is no longer pressed.
    EXPECT_TRUE(Gamepad_Get(0)->ButtonPressed(12));
    EXPECT_FALSE(Gamepad_Get(3)->Connected());
    XInput_Poll();
    EXPECT_TRUE(Gamepad_Get(0)->ButtonDown(12));
    EXPECT_FALSE(Gamepad_Get(0)->ButtonPressed(12));
}

TEST_F(GamepadXInputTest, AFailedReadLosesThePadAndARecheckFindsItAgain) {
    system_.connected[0] = true;
    system_.subtypes[0] = 2;
    Start();
    // Gives 16384 / 32768 = 0.5, a value that must not linger once the pad is gone.
    system_.states[0].thumbLX = 16384;
    XInput_Poll();
    ASSERT_FLOAT_EQ(Gamepad_Get(0)->AxisValue(0), 0.5f);
    system_.connected[0] = false;
    // The failing read itself marks the pad as lost. It also clears the description and the axes,
    // so a stick held at that moment does not stay pushed.
    XInput_Poll();
    EXPECT_FALSE(Gamepad_Get(0)->Connected());
    EXPECT_STREQ(Gamepad_Get(0)->Description(), "");
    EXPECT_FLOAT_EQ(Gamepad_Get(0)->AxisValue(0), 0.0f);
    system_.getStateCalls = 0;
    XInput_Poll();
    EXPECT_EQ(system_.getStateCalls, 0);  // a lost pad is not polled
    system_.connected[0] = true;
    system_.connected[1] = true;
    // Unlike a poll, a recheck asks unconnected slots too, so it finds the returning pad as well
    // as one that was not there at the start.
    XInput_Recheck();
    EXPECT_TRUE(Gamepad_Get(0)->Connected());
    EXPECT_TRUE(Gamepad_Get(1)->Connected());
    // The description was emptied with the loss, so it has been made again from the subtype.
    EXPECT_STREQ(Gamepad_Get(0)->Description(), "XInput WHEEL");
    EXPECT_FALSE(Gamepad_Get(2)->Connected());
}

TEST(GamepadXInputDescriptions, SubtypesNameTheDevice) {
    struct Case {
        int32_t subtype;
        const char* text;
    };
    // Types 6, 7 and 11 share one name. Numbers between or outside the known ones, negative ones
    // included, fall back to the general text.
    for (const Case& c : {Case{1, "XInput STANDARD GAMEPAD"}, Case{2, "XInput WHEEL"}, Case{3, "XInput ARCADE STICK"},
                          Case{4, "XInput FLIGHT STICK"}, Case{5, "XInput DANCE PAD"}, Case{6, "XInput GUITAR"},
                          Case{7, "XInput GUITAR"}, Case{11, "XInput GUITAR"}, Case{8, "XInput DRUM KIT"},
                          Case{19, "XInput ARCADE PAD"}, Case{0, "XInput device"}, Case{9, "XInput device"},
                          Case{-1, "XInput device"}, Case{20, "XInput device"}})
        EXPECT_STREQ(XInput_SubtypeDescription(c.subtype), c.text) << c.subtype;
}

TEST(GamepadXInputCodes, ConstantsBecomeElementCodesPerSlotKind) {
    struct Case {
        int32_t constant;
        int32_t xinput;
        int32_t dinput;
    };
    // The constants 32769 to 32784 name buttons. In the first four slots they follow the pad's own
    // numbering, so 32777 becomes 5; in later slots they simply count from 0, so it becomes 8.
    // Numbers below 32768 pass through in both. Other large numbers become 0 for an XInput slot
    // and stay unchanged for the rest.
    const Case buttons[] = {{32769, 12, 0}, {32770, 13, 1}, {32771, 14, 2},  {32772, 15, 3},
                            {32773, 8, 4},  {32774, 9, 5},  {32775, 10, 6},  {32776, 11, 7},
                            {32777, 5, 8},  {32778, 4, 9},  {32779, 6, 10},  {32780, 7, 11},
                            {32781, 0, 12}, {32782, 1, 13}, {32783, 2, 14},  {32784, 3, 15},
                            {5, 5, 5},      {-3, -3, -3},   {32767, 32767, 32767}, {32768, 0, 32768},
                            {32785, 0, 32785}, {40000, 0, 40000}};
    for (const Case& c : buttons) {
        // Slots 0 and 3 are the two ends of the XInput range. Slot 4 is the first one past it.
        for (int32_t slot : {0, 3}) EXPECT_EQ(XInput_ButtonCode(slot, c.constant), c.xinput) << c.constant;
        for (int32_t slot : {4, 11}) EXPECT_EQ(XInput_ButtonCode(slot, c.constant), c.dinput) << c.constant;
    }
    // The axis constants 32785 to 32788 become 0 to 3. For an XInput slot the two vertical ones
    // also carry 0x8000, which makes the axis read inverted: a raw 0.5 on axis 1 reads as -0.5.
    const Case axes[] = {{32785, 0, 0},         {32786, 1 | 0x8000, 1}, {32787, 2, 2}, {32788, 3 | 0x8000, 3},
                         {2, 2, 2},             {32769, 0, 32769},      {32789, 0, 32789}};
    for (const Case& c : axes) {
        EXPECT_EQ(XInput_AxisCode(1, c.constant), c.xinput) << c.constant;
        EXPECT_EQ(XInput_AxisCode(5, c.constant), c.dinput) << c.constant;
    }
}

TEST_F(GamepadXInputTest, MissingXInputIsReportedOnce) {
    system_.loads = false;
    XInput_Load();
    EXPECT_FALSE(XInput_IsLoaded());
    XInput_ReportMissing();
    XInput_ReportMissing();
    // An exact comparison, so a second copy of the line from the second call would fail here.
    EXPECT_EQ(console_.debug.text, "!!!!! xinput1_3.dll not found. Gamepad support disabled\n");
}

TEST_F(GamepadXInputTest, NothingIsReportedWithXInput) {
    XInput_Load();
    XInput_ReportMissing();
    EXPECT_EQ(console_.debug.text.find("not found"), std::string::npos);
}

TEST_F(GamepadXInputTest, JoystickPresenceIsCheckedOnlyWhenEventsWantIt) {
    system_.joysticks[1] = true;
    EXPECT_EQ(WinMM_PresenceBits(), kJoystickRecheck);
    WinMM_CheckJoysticks();
    // Nobody wants joystick events yet, so the check leaves the bits as they were, although a
    // joystick is attached.
    EXPECT_EQ(WinMM_PresenceBits(), kJoystickRecheck);
    WinMM_SetJoystickEventsWanted(true);
    // Plants an outdated answer. The check must replace it and not add to it: only the joystick at
    // index 1 is attached, so only the second bit may remain.
    WinMM_SetPresenceBits(kJoystickPresent1);
    WinMM_CheckJoysticks();
    EXPECT_EQ(WinMM_PresenceBits(), kJoystickPresent2);
    system_.joysticks[0] = true;
    system_.joysticks[1] = false;
    // A device change runs the same joystick check, so the swapped joysticks show up without a
    // direct call.
    Gamepad_DeviceChanged();
    EXPECT_EQ(WinMM_PresenceBits(), kJoystickPresent1);
}

TEST_F(GamepadXInputTest, ShutdownEmptiesTheTableOnceAndForgetsTheRun) {
    system_.connected[0] = true;
    Start();
    // Switched on so that the shut-down has something to undo. Without it the later check would
    // pass on the starting value.
    WinMM_SetJoystickEventsWanted(true);
    Gamepad_Shutdown();
    EXPECT_EQ(Gamepad_Count(), 0);
    EXPECT_EQ(Gamepad_Get(0), nullptr);
    EXPECT_FALSE(XInput_IsLoaded());
    EXPECT_FALSE(WinMM_JoystickEventsWanted());
    EXPECT_EQ(WinMM_PresenceBits(), kJoystickRecheck);
    console_.output.text.clear();
    // With the table already empty, the second call has nothing to do and writes nothing.
    Gamepad_Shutdown();
    EXPECT_EQ(console_.output.text, "");
}

// The built-in rows first, the file's after them, the environment's last:
// the newest is found first.
TEST_F(GamepadXInputTest, PrepareMappingsFillsTheListAndLoadsXInput) {
    // Carries an identifier that the built-in rows use as well, and its platform item comes last,
    // which is allowed.
    const char* row = "4c05c405000000000000504944564944,From The Environment,a:b7,platform:Windows,";
    ASSERT_EQ(::setenv("SDL_GAMECONTROLLERCONFIG", row, 1), 0);
    // Reads the variable during this call, so it can be removed right after. Left in place, it
    // would add a row in later tests.
    Gamepad_PrepareMappings();
    ::unsetenv("SDL_GAMECONTROLLERCONFIG");
    EXPECT_TRUE(XInput_IsLoaded());
    const GamepadMapping* head = Gamepad_HardwareMappings();
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->name, "From The Environment");
    int32_t rows = 0;
    for (const GamepadMapping* m = head; m; m = m->next) ++rows;
    // The 47 built-in rows and the one from the environment. No mapping file adds any here.
    EXPECT_EQ(rows, 48);
    const uint8_t acme[16] = {0x8f, 0x0e, 0x12, 0, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    // The older rows remain reachable behind the new head.
    const GamepadMapping* found = Gamepad_FindMapping(acme);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, "Acme");
}

TEST_F(GamepadXInputTest, PrepareMappingsSkipsAnEnvironmentValueThatIsNoMapping) {
    ASSERT_EQ(::setenv("SDL_GAMECONTROLLERCONFIG", "no mapping here", 1), 0);
    Gamepad_PrepareMappings();
    ::unsetenv("SDL_GAMECONTROLLERCONFIG");
    int32_t rows = 0;
    for (const GamepadMapping* m = Gamepad_HardwareMappings(); m; m = m->next) ++rows;
    // The built-in rows alone: a value that does not parse is left out and does not stop the rest
    // of the preparation.
    EXPECT_EQ(rows, 47);
}

// The runner's wiring: poll and shut-down in the input layer, the device
// change and the restart's announcement, all removed again.
TEST_F(GamepadXInputTest, InstallingTheRunnerInputWiresTheGamepads) {
    system_.connected[0] = true;
    // The slots are made before the wiring, so the input layer finds a table that is ready to
    // poll.
    Start();
    Runner_InstallInput(true);
    EXPECT_EQ(Runner_TransitionHooks().announceGamepads, &Gamepad_AnnounceAll);
    // Bit 13 is button 13. The next update must bring it in through the installed poll, as the
    // test does not call XInput_Poll itself.
    system_.states[0].buttons = 0x2000;
    IO_Update();
    EXPECT_TRUE(Gamepad_Get(0)->ButtonDown(13));
    system_.connected[1] = true;
    WindowMessage change;
    change.kind = WindowMessageKind::kDeviceChange;
    // The message takes the place of a direct recheck: slot 1 was attached after the start, and a
    // poll alone would not find it.
    Window_Proc(change);
    EXPECT_TRUE(Gamepad_Get(1)->Connected());
    Joystick_InstallEvents(true);  // as the built-ins' registration does
    Runner_InstallInput(false);
    EXPECT_EQ(Runner_TransitionHooks().announceGamepads, nullptr);
    EXPECT_FALSE(Joystick_EventsInstalled());
    // The fake pad lets go of the button, but with the wiring removed no update reads it, so the
    // old state stays.
    system_.states[0].buttons = 0;
    IO_Update();
    EXPECT_TRUE(Gamepad_Get(0)->ButtonDown(13));  // no longer polled
    // The table still has its four slots after this. The fixture's own shut-down empties it at the
    // end.
    IO_Shutdown();
    EXPECT_EQ(Gamepad_Count(), 4);  // nor shut down by the input layer
}

}  // namespace
