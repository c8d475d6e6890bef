// The gamepad_* built-ins over the pad table and a fake controller system:
// their names and counts, the preset results of invalid devices, the texts
// of missing GUIDs and mappings, the range errors, the colour and option
// lines, the one report of a missing XInput, the hardware mapping list; the
// legacy joystick built-ins and the legacy joystick events of a frame.
#include "engine/input/GamepadBuiltins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/input/InteractionBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/input/Gamepad.h"
#include "engine/input/GamepadSystem.h"
#include "engine/input/GamepadXInput.h"
#include "engine/input/InputEvents.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/RunLoop.h"
#include "engine/system/AsyncEvents.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/runner/FrameGameSupport.h"

namespace gamepad_builtins {

using builtincall::Arg;
using builtincall::Real;
using builtincall::Text;

// Standard pads for the users the test connects, and two legacy joysticks
// whose positions and capabilities the test sets.
class FakeSystem final : public IGamepadSystem {
public:
    // Only the test without XInput clears this flag. It does so after Gamepad_Shutdown, because
    // SetUp has already run the start-up with the flag true.
    bool XInputLoad() override { return loads; }
    // A connected user gets a freshly initialised state, so the fake itself never reports a moved
    // stick or a held button. Tests that need input hand their own state to XInput_UpdatePad
    // instead. Users outside 0 to 3 fail before the array is indexed.
    bool XInputGetState(int32_t user, XInputPadState* state) override {
        if (user < 0 || user >= 4 || !connected[user]) return false;
        *state = XInputPadState{};
        return true;
    }
    // Answers for any user, connected or not, so whether a pad is there shows only through
    // XInputGetState.
    bool XInputGetSubtype(int32_t, int32_t* subtype) override {
        *subtype = 1;
        return true;
    }
    // The counter rises before the checks, so a read of an absent joystick counts too. A count of
    // 0 therefore proves that nothing asked for a position at all, which the event tests rely on.
    bool JoyGetPos(int32_t index, JoystickPosition* position) override {
        ++positionReads;
        if (index < 0 || index > 1 || !present[index]) return false;
        *position = positions[index];
        return true;
    }
    // Capability reads are not counted; positionReads covers JoyGetPos alone.
    bool JoyGetCaps(int32_t index, JoystickCaps* out) override {
        if (index < 0 || index > 1 || !present[index]) return false;
        *out = caps[index];
        return true;
    }

    bool loads = true;
    bool connected[4] = {true, false, false, false};
    // Indexed from 0, while the script ids start at 1: present[0] is joystick 1 and present[1] is
    // joystick 2. The same holds for positions and caps.
    bool present[2] = {false, false};
    JoystickPosition positions[2];
    JoystickCaps caps[2];
    int positionReads = 0;
};

// A fresh table with the interaction names, then the gamepad module's; the
// four XInput slots (user 0 connected) and, when asked, DirectInput slots
// holding the test's own pads.
class GamepadBuiltinsTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        // The fake goes in before Function_Gamepad_Init and XInput_InitSlots, so that the slots
        // are set up from the fake's answers and not from the machine's real controllers. The
        // previous pointers are kept for TearDown.
        previousSystem_ = Gamepad_SetSystem(&system_);
        previousDebug_ = Console_SetDebug(&debug_);
        previousOutput_ = Console_SetOutput(&output_);
        // The table starts empty, then the interaction module must come before the gamepad module:
        // it registers the joystick names, and Function_Gamepad_Init gives those names their
        // routines.
        Function_FreeTable();
        Function_Interaction_Init();
        Function_Gamepad_Init();
        Gamepad_PrepareMappings();  // as start-up does once the save area is known
        XInput_InitSlots(0);
        // Drops whatever the start-up calls printed, so a test can compare the whole console text
        // with the lines it caused itself.
        output_.text.clear();
        debug_.text.clear();
    }
    void TearDown() override {
        // The slot is cleared before the pad is deleted, so the table never holds a pointer to a
        // freed pad, and both happen before Gamepad_Shutdown goes over the table. Pads made by
        // PlacePad belong to the fixture.
        for (CGamepad* pad : ownPads_) {
            Gamepad_SetSlot(Gamepad_SlotOf(pad), nullptr);
            delete pad;
        }
        Gamepad_Shutdown();
        Async_FreeRequests();
        // Function_Gamepad_Init switched the joystick phase of the frame on, so it is switched off
        // here and its state reset, or later tests in the same process would inherit it.
        Joystick_InstallEvents(false);
        Joystick_ResetEvents();
        Function_FreeTable();
        Console_SetOutput(previousOutput_);
        Console_SetDebug(previousDebug_);
        // The fake and the capture consoles are members of the fixture, so the previous ones must
        // be back before the fixture is destroyed; otherwise the globals would point at dead
        // objects.
        Gamepad_SetSystem(previousSystem_);
        QuietErrorsTest::TearDown();
    }

    // A pad of its own in a slot past the XInput ones (the table grows to 12).
    CGamepad* PlacePad(int32_t slot, int32_t buttons, int32_t axes) {
        // Grows the table before the slot is filled and never shrinks it. With 12 entries, slots 0
        // to 3 are the XInput ones, so a test passes a slot from 4 to 11.
        if (Gamepad_Count() < 12) Gamepad_SetCount(12);
        auto* pad = new CGamepad(buttons, axes);
        ownPads_.push_back(pad);
        Gamepad_SetSlot(slot, pad);
        return pad;
    }

    FakeSystem system_;
    consoletest::CaptureConsole debug_, output_;
    std::vector<CGamepad*> ownPads_;

private:
    IGamepadSystem* previousSystem_ = nullptr;
    tagIConsole* previousDebug_ = nullptr;
    tagIConsole* previousOutput_ = nullptr;
};

TEST_F(GamepadBuiltinsTest, TheModuleRegistersItsNamesInOrderAndFillsTheJoystickNames) {
    // Here the gamepad module is registered without the interaction module, so that the rows and
    // the count are its own alone.
    Function_FreeTable();
    Function_Gamepad_Init();
    static const builtincall::Row kRows[] = {
        {"gamepad_is_supported", 0},
        {"gamepad_get_device_count", 0},
        {"gamepad_is_connected", 1},
        {"gamepad_get_description", 1},
        {"gamepad_get_guid", 1},
        {"gamepad_get_mapping", 1},
        {"gamepad_get_button_threshold", 1},
        {"gamepad_set_button_threshold", 2},
        {"gamepad_get_axis_deadzone", 1},
        {"gamepad_set_axis_deadzone", 2},
        {"gamepad_button_count", 1},
        {"gamepad_axis_count", 1},
        {"gamepad_hat_count", 1},
        {"gamepad_button_check", 2},
        {"gamepad_button_check_pressed", 2},
        {"gamepad_button_check_released", 2},
        {"gamepad_button_value", 2},
        {"gamepad_axis_value", 2},
        {"gamepad_hat_value", 2},
        {"gamepad_set_vibration", 3},
        {"gamepad_set_colour", 2},
        {"gamepad_set_color", 2},
        {"gamepad_get_option", 2},
        {"gamepad_set_option", 3},
        {"gamepad_test_mapping", 2},
        {"gamepad_remove_mapping", 1},
        {"gamepad_add_hardware_mapping_from_string", 1},
        {"gamepad_add_hardware_mapping_from_file", 1},
        {"gamepad_get_hardware_mappings", 0},
    };
    builtincall::ExpectRegisteredRows(kRows);
    // The 29 rows are all gamepad names: without the interaction module, no joystick name is added
    // to the table.
    EXPECT_EQ(g_BuiltinTable.count, 29);

    // After the interaction module, every joystick name has a routine.
    Function_FreeTable();
    Function_Interaction_Init();
    // The interaction module alone leaves this routine null. The check stands before
    // Function_Gamepad_Init so that the loop after it proves which module supplies the routines.
    EXPECT_EQ(builtincall::RoutineOf("joystick_pov"), nullptr);
    Function_Gamepad_Init();
    for (const char* name : {"joystick_exists", "joystick_direction", "joystick_name", "joystick_axes",
                             "joystick_buttons", "joystick_has_pov", "joystick_check_button", "joystick_xpos",
                             "joystick_ypos", "joystick_zpos", "joystick_rpos", "joystick_upos", "joystick_vpos",
                             "joystick_pov"})
        EXPECT_NE(builtincall::RoutineOf(name), nullptr) << name;
    // The frame's joystick phase is on.
    EXPECT_TRUE(Joystick_EventsInstalled());
}

// What each built-in gives for a device that is no pad: a negative slot, one
// past the table and an empty slot inside it.
struct PresetCase {
    const char* name;
    std::vector<Arg> rest;  // the arguments after the device
    // Selects which of the fields below counts: number for kNumber, text for kText, neither for
    // the other two. kFalse is apart from kNumber because the result must be a bool, not a real 0.
    enum Kind { kNumber, kText, kUndefined, kFalse } kind;
    double number = 0.0;
    const char* text = "";
};

TEST_F(GamepadBuiltinsTest, InvalidDevicesGiveThePresetResults) {
    // Without this the table would have four entries and slot 7 would be past its end; with 12
    // entries it is an empty slot inside, and 12 is the first index outside.
    Gamepad_SetCount(12);  // slots 4..11 stay empty
    output_.text.clear();
    const std::vector<PresetCase> cases = {
        {"gamepad_is_connected", {}, PresetCase::kNumber, 0},
        {"gamepad_get_description", {}, PresetCase::kText, 0, ""},
        {"gamepad_get_guid", {}, PresetCase::kText, 0, "device index out of range"},
        {"gamepad_get_mapping", {}, PresetCase::kText, 0, "device index out of range"},
        {"gamepad_get_button_threshold", {}, PresetCase::kNumber, 0},
        {"gamepad_set_button_threshold", {0.5}, PresetCase::kNumber, 0},
        {"gamepad_get_axis_deadzone", {}, PresetCase::kNumber, 0},
        {"gamepad_set_axis_deadzone", {0.5}, PresetCase::kNumber, 0},
        {"gamepad_button_count", {}, PresetCase::kNumber, 0},
        {"gamepad_axis_count", {}, PresetCase::kNumber, 0},
        {"gamepad_hat_count", {}, PresetCase::kUndefined},
        {"gamepad_button_check", {kGpFace1}, PresetCase::kNumber, 0},
        {"gamepad_button_check_pressed", {kGpFace1}, PresetCase::kNumber, 0},
        {"gamepad_button_check_released", {kGpFace1}, PresetCase::kNumber, 0},
        {"gamepad_button_value", {kGpFace1}, PresetCase::kNumber, 0},
        {"gamepad_axis_value", {kGpAxisLH}, PresetCase::kNumber, 0},
        {"gamepad_hat_value", {0}, PresetCase::kUndefined},
        {"gamepad_set_vibration", {1, 1}, PresetCase::kNumber, 0},
        {"gamepad_set_colour", {0xFF}, PresetCase::kNumber, 0},
        {"gamepad_get_option", {"x"}, PresetCase::kUndefined},
        {"gamepad_set_option", {"x", "y"}, PresetCase::kFalse},
        {"gamepad_test_mapping", {"x"}, PresetCase::kUndefined},
        {"gamepad_remove_mapping", {}, PresetCase::kUndefined},
    };
    // One slot for each way to be invalid: -1 is below the table, 12 is just past its end, 99 is
    // far past it, and 7 is inside but holds no pad.
    for (int32_t slot : {-1, 12, 99, 7}) {
        for (const PresetCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " slot " + std::to_string(slot));
            std::vector<Arg> args = {slot};
            // The device always comes first, so the row for gamepad_set_vibration with slot 7
            // becomes the call (7, 1, 1).
            args.insert(args.end(), c.rest.begin(), c.rest.end());
            ScriptValue r = builtincall::Call(c.name, args);
            switch (c.kind) {
                case PresetCase::kNumber: EXPECT_EQ(builtincall::TakeReal(r, c.name), c.number); break;
                case PresetCase::kText: EXPECT_EQ(builtincall::TakeText(r, c.name), c.text); break;
                case PresetCase::kUndefined:
                    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
                    r.Free();
                    break;
                case PresetCase::kFalse:
                    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindBool));
                    EXPECT_EQ(r.real, 0.0);
                    r.Free();
                    break;
            }
        }
    }
    // No error and no line for any of them (XInput is loaded).
    EXPECT_EQ(error_occurred, 0);
    EXPECT_EQ(output_.text, "");
    EXPECT_EQ(debug_.text, "");
}

// Calls the routines directly, because the result must hold a known value beforehand. A string
// left in it shows that the routine did not write to it for an invalid device, which is why such a
// call gives undefined in the preset table above.
TEST_F(GamepadBuiltinsTest, ABuiltinWithoutPresetSetsOnlyValidDevicesAndLeavesTheRestAsPassed) {
    ScriptValue r{};
    r.SetString("kept");
    ScriptValue args[2]{};
    args[0].SetReal(99);
    args[1].SetReal(0);
    builtincall::RoutineOf("gamepad_hat_count")(r, nullptr, nullptr, 1, args);
    EXPECT_STREQ(r.GetStringText(), "kept");
    builtincall::RoutineOf("gamepad_hat_value")(r, nullptr, nullptr, 2, args);
    EXPECT_STREQ(r.GetStringText(), "kept");
    // The same argument array now names slot 0, a valid device, so this time the routine must
    // replace the string with a real.
    args[0].SetReal(0);
    builtincall::RoutineOf("gamepad_hat_count")(r, nullptr, nullptr, 1, args);
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(r.real, 0.0);  // XInput pads have no hats
    r.Free();
}

TEST_F(GamepadBuiltinsTest, CountsDescriptionsAndTheTextsOfMissingGuidsAndMappings) {
    EXPECT_EQ(Real("gamepad_is_supported", {}), 1.0);
    // The count is the number of slots, not of connected pads: only user 0 is connected, yet all
    // four slots count.
    EXPECT_EQ(Real("gamepad_get_device_count", {}), 4.0);
    EXPECT_EQ(Real("gamepad_is_connected", {0}), 1.0);
    EXPECT_EQ(Real("gamepad_is_connected", {1}), 0.0);
    EXPECT_EQ(Real("gamepad_button_count", {0}), 16.0);
    EXPECT_EQ(Real("gamepad_axis_count", {0}), 4.0);
    EXPECT_EQ(Real("gamepad_button_count", {1}), 0.0);  // not connected
    EXPECT_EQ(Text("gamepad_get_description", {1}), "");
    EXPECT_NE(Text("gamepad_get_description", {0}), "");
    // A valid pad without a GUID gives "none", while a slot outside the table gives the range
    // text. Mappings make the same distinction with "no mapping".
    EXPECT_EQ(Text("gamepad_get_guid", {0}), "none");
    EXPECT_EQ(Text("gamepad_get_guid", {99}), "device index out of range");
    EXPECT_EQ(Text("gamepad_get_mapping", {0}), "no mapping");

    CGamepad* pad = PlacePad(4, 17, 4);
    // The text is the 16 bytes in memory order, two lowercase hex digits each: 0x4c, 0x05 become
    // "4c05", and the letter P, 0x50, becomes "50". No byte pair is swapped, so the result has 32
    // digits.
    const uint8_t guid[16] = {0x4c, 0x05, 0xc4, 0x05, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    pad->SetGUID(guid);
    EXPECT_EQ(Text("gamepad_get_guid", {4}), "4c05c405000000000000504944564944");

    // A private mapping reads back as the printer writes it; removing it leaves none.
    builtincall::ExpectUndefined("gamepad_test_mapping",
                                 {4, "00112233445566778899aabbccddeeff,Test Pad,a:b1,b:b2,leftx:a0,platform:Windows,"});
    // An ASSERT and not an EXPECT, because the next call needs a mapping to print.
    ASSERT_NE(pad->Mapping(), nullptr);
    // The printer hands out a buffer that the caller must release with MM_FREE. Comparing with its
    // output, rather than with a literal, keeps this test independent of the exact order and form
    // in which the printer writes the entries.
    char* printed = GamepadMapping_ToString(pad->Mapping());
    const std::string mapping = Text("gamepad_get_mapping", {4});
    EXPECT_EQ(mapping, printed);
    EXPECT_NE(mapping.find("Test Pad"), std::string::npos);
    MM_FREE(printed);
    builtincall::ExpectUndefined("gamepad_remove_mapping", {4});
    EXPECT_EQ(Text("gamepad_get_mapping", {4}), "no mapping");
}

// Thresholds and dead zones: in range they are kept (0 and 1 included);
// outside, and NaN, the non-aborting error shows and the old value stays.
TEST_F(GamepadBuiltinsTest, ThresholdsAndDeadZonesOutsideZeroToOneShowTheErrorAndKeepTheOldValue) {
    struct Case {
        const char* setter;
        const char* getter;
        const char* message;
    };
    for (const Case& c : {Case{"gamepad_set_button_threshold", "gamepad_get_button_threshold",
                               "Button threshold is outside the accepted range"},
                          Case{"gamepad_set_axis_deadzone", "gamepad_get_axis_deadzone",
                               "Axis dead zone is outside the accepted range"}}) {
        SCOPED_TRACE(c.setter);
        // The order matters: 0.25 comes last, so it is the old value that the rejected values
        // below must leave in place.
        for (double value : {0.0, 1.0, 0.25}) {
            EXPECT_EQ(Real(c.setter, {0, value}), 0.0);
            EXPECT_FLOAT_EQ(static_cast<float>(Real(c.getter, {0})), static_cast<float>(value));
        }
        // NaN needs its own case because each ordered comparison with it is false: a test for
        // "below 0 or above 1" alone would let it through.
        for (double bad : {1.5, -0.01, std::nan("")}) {
            // Clears the error flag and the console text for each value, so that the checks below
            // see the error of this call and not one left by the value before.
            Error_ResetState();
            output_.text.clear();
            EXPECT_EQ(Real(c.setter, {0, bad}), 0.0);
            EXPECT_EQ(error_occurred, 1) << bad;
            EXPECT_NE(output_.text.find(c.message), std::string::npos) << output_.text;
            EXPECT_FLOAT_EQ(static_cast<float>(Real(c.getter, {0})), 0.25f);
        }
        // The error is shown but is not fatal, and no room change is pending either, so the script
        // carries on after the setter.
        EXPECT_TRUE(fatalErrors.empty());
        EXPECT_EQ(PendingRoom, kPendingRoomNone);  // the game goes on
    }
}

// An XInput pad through the script constants: the left stick pushed down
// reads positive on gp_axislv, face 1 is button 12, the left trigger button 10.
TEST_F(GamepadBuiltinsTest, ReadersTakeTheSlotsCodesForTheConstants) {
    XInputPadState state;
    // XInput counts up as positive, while the script axis counts down as positive, so the sign is
    // turned on the way: the lowest raw value must read above 0.9.
    state.thumbLY = -32768;  // down
    // Reads as exactly 0.5, since 16384 / 32768 = 0.5. The float comparison is tight enough that
    // dividing by 32767 would fail it.
    state.thumbLX = 16384;
    state.buttons = 1u << 12;
    // The trigger is scaled by 256: 128 / 256 = 0.5. With 255 the value would be about 0.502 and
    // the check below would fail.
    state.leftTrigger = 128;
    // Hands the state straight to the pad of slot 0 and stands for one poll. Pressed and released
    // are worked out between one such call and the one before it.
    XInput_UpdatePad(0, state);
    EXPECT_GT(Real("gamepad_axis_value", {0, kGpAxisLV}), 0.9);
    EXPECT_FLOAT_EQ(static_cast<float>(Real("gamepad_axis_value", {0, kGpAxisLH})), 0.5f);
    EXPECT_EQ(Real("gamepad_button_check", {0, kGpFace1}), 1.0);
    EXPECT_EQ(Real("gamepad_button_check", {0, kGpFace2}), 0.0);
    EXPECT_EQ(Real("gamepad_button_check_pressed", {0, kGpFace1}), 1.0);
    EXPECT_EQ(Real("gamepad_button_check_released", {0, kGpFace1}), 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(Real("gamepad_button_value", {0, kGpShoulderLB})), 0.5f);
    // A raw code below 32768 goes to the pad unchanged: button 12 is face 1.
    EXPECT_EQ(Real("gamepad_button_check", {0, 12}), 1.0);
    // Out-of-range raw codes read 0.
    EXPECT_EQ(Real("gamepad_button_check", {0, 16}), 0.0);
    // The pad has 16 buttons, so 16 is the first raw code past the end and -1 the first below the
    // range.
    EXPECT_EQ(Real("gamepad_button_check", {0, -1}), 0.0);

    // The next poll: still held is not pressed; let go is released once.
    XInput_UpdatePad(0, state);
    // Feeding the same state twice gives a button that was down before and is down now, so the
    // pressed edge is gone although the button is still held.
    EXPECT_EQ(Real("gamepad_button_check_pressed", {0, kGpFace1}), 0.0);
    state.buttons = 0;
    XInput_UpdatePad(0, state);
    EXPECT_EQ(Real("gamepad_button_check_released", {0, kGpFace1}), 1.0);
    EXPECT_EQ(Real("gamepad_button_check", {0, kGpFace1}), 0.0);

    // A dead zone of 0.6 swallows the half-tilted stick.
    Real("gamepad_set_axis_deadzone", {0, 0.6});
    // No poll lies between the setter and this read: the stick still holds 0.5 from the last
    // update, and 0.5 is within 0.6, so the new dead zone acts on the stored state at once.
    EXPECT_EQ(Real("gamepad_axis_value", {0, kGpAxisLH}), 0.0);

    // Vibration is kept on the pad for the poll to send.
    EXPECT_EQ(Real("gamepad_set_vibration", {0, 0.25, 0.75}), 0.0);
    EXPECT_FLOAT_EQ(Gamepad_Get(0)->VibrationLeft(), 0.25f);
    EXPECT_FLOAT_EQ(Gamepad_Get(0)->VibrationRight(), 0.75f);
}

TEST_F(GamepadBuiltinsTest, HatsReadTheirDirectionBitsAndZeroPastTheCount) {
    CGamepad* pad = PlacePad(5, 2, 0);
    // PlacePad takes only button and axis counts, so the two hats are added by resizing to 2
    // buttons, 0 axes and 2 hats.
    pad->Resize(2, 0, 2);
    pad->SetConnected(true);
    const float buttons[2] = {0, 0};
    const int32_t hats[2] = {kHatUp | kHatLeft, kHatDown};
    // The axis array may be null here because the pad has no axes to copy.
    pad->SetState(buttons, nullptr, hats);
    EXPECT_EQ(Real("gamepad_hat_count", {5}), 2.0);
    // The value is the plain combination of the direction bits, so up with left gives 9 in one
    // number.
    EXPECT_EQ(Real("gamepad_hat_value", {5, 0}), 9.0);
    EXPECT_EQ(Real("gamepad_hat_value", {5, 1}), 4.0);
    // A bad hat index on a valid pad reads 0, whereas a bad device gives undefined. Index 2 is the
    // first past the count of two.
    EXPECT_EQ(Real("gamepad_hat_value", {5, 2}), 0.0);
    EXPECT_EQ(Real("gamepad_hat_value", {5, -1}), 0.0);
}

TEST_F(GamepadBuiltinsTest, SetColourPrintsTheColourWithTheFlagBitOnTheDebugConsole) {
    struct Case {
        double colour;
        const char* line;
    };
    // Only the low 24 bits of the colour are kept and 0x1000000 is added: 0x12345678 becomes
    // 0x345678 and then 0x1345678. The flag bit also makes colour 0 print as seven digits.
    for (const Case& c : {Case{0x12345678, "setting pad color to 0x1345678\n"},
                          Case{0, "setting pad color to 0x1000000\n"},
                          Case{0xFFFFFF, "setting pad color to 0x1ffffff\n"}}) {
        debug_.text.clear();
        EXPECT_EQ(Real("gamepad_set_colour", {0, c.colour}), 0.0);
        EXPECT_EQ(debug_.text, c.line);
    }
    debug_.text.clear();
    // Slot 1 has no connected pad but is a valid device, so the line is still printed. Slot 42
    // below is outside the table and prints nothing.
    Real("gamepad_set_color", {1, 255});
    EXPECT_EQ(debug_.text, "setting pad color to 0x10000ff\n");
    debug_.text.clear();
    Real("gamepad_set_color", {42, 255});
    EXPECT_EQ(debug_.text, "");
}

TEST_F(GamepadBuiltinsTest, PadsHaveNoOptionsSoGetAndSetPrintTheirFailureLines) {
    ScriptValue r = builtincall::Call("gamepad_get_option", {0, "Deadzone"});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
    r.Free();
    EXPECT_EQ(output_.text, "Could not get option 'Deadzone' for gamepad 0.\n");
    output_.text.clear();
    r = builtincall::Call("gamepad_get_option", {2, 5});  // a name that is no string
    r.Free();
    EXPECT_EQ(output_.text, "Could not get option '' for gamepad 2.\n");
    output_.text.clear();
    // For a valid slot the false result comes with a line on the output console; for an invalid
    // device the same false is silent. Slot 3 is valid although no pad is connected to it.
    r = builtincall::Call("gamepad_set_option", {3, "led", 1});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindBool));
    EXPECT_EQ(r.real, 0.0);
    r.Free();
    EXPECT_EQ(output_.text, "Failed to set option 'led' for gamepad 3.\n");
}

TEST_F(GamepadBuiltinsTest, WithoutXInputTheCheckedBuiltinsReportItOnceAndGoOn) {
    // SetUp has already started the system with XInput present, so it is shut down first, then the
    // flag is changed, and then the start-up calls run again in their usual order. Changing the
    // flag alone would come too late.
    Gamepad_Shutdown();
    system_.loads = false;
    Gamepad_PrepareMappings();
    XInput_InitSlots(0);
    debug_.text.clear();
    // Unchecked ones stay silent.
    EXPECT_EQ(Real("gamepad_is_supported", {}), 0.0);
    // The four slots are made even when XInput does not load; only their use is reported.
    EXPECT_EQ(Real("gamepad_get_device_count", {}), 4.0);
    Real("gamepad_is_connected", {0});
    EXPECT_EQ(debug_.text, "");
    // The first built-in that checks for XInput. It prints the line once and still returns its
    // normal 0 result.
    EXPECT_EQ(Real("gamepad_button_check", {0, kGpFace1}), 0.0);
    EXPECT_EQ(debug_.text, "!!!!! xinput1_3.dll not found. Gamepad support disabled\n");
    Real("gamepad_axis_value", {0, kGpAxisLH});
    Real("gamepad_set_vibration", {0, 1, 1});
    // Slot 9 is outside the table of four, so this shows that an invalid device does not bring the
    // report back either.
    Real("gamepad_button_check", {9, kGpFace1});
    EXPECT_EQ(debug_.text, "!!!!! xinput1_3.dll not found. Gamepad support disabled\n");
}

TEST_F(GamepadBuiltinsTest, HardwareMappingsAreListedNewestFirstEachWithALineBreak) {
    // Empties the list left by the start-up, so that the text and the count of line breaks below
    // come from the two mappings added here.
    Gamepad_FreeHardwareMappings();
    EXPECT_EQ(Text("gamepad_get_hardware_mappings", {}), "");
    const char* first = "00000000000000000000000000000001,First Pad,a:b0,platform:Windows,";
    const char* second = "00000000000000000000000000000002,Second Pad,b:b1,platform:Windows,";
    builtincall::ExpectUndefined("gamepad_add_hardware_mapping_from_string", {first});
    builtincall::ExpectUndefined("gamepad_add_hardware_mapping_from_string", {second});
    std::string expected;
    // Walks the list from its head, the order the built-in must use, and adds one line break after
    // each entry, the last one included.
    for (const GamepadMapping* m = Gamepad_HardwareMappings(); m; m = m->next) {
        char* text = GamepadMapping_ToString(m);
        expected += std::string(text) + "\n";
        MM_FREE(text);
    }
    const std::string all = Text("gamepad_get_hardware_mappings", {});
    EXPECT_EQ(all, expected);
    const size_t secondAt = all.find("Second Pad"), firstAt = all.find("First Pad");
    ASSERT_NE(secondAt, std::string::npos);
    ASSERT_NE(firstAt, std::string::npos);
    // The comparison with the list alone would accept either order; this pins that the mapping
    // added last is at the head.
    EXPECT_LT(secondAt, firstAt);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 2);

    output_.text.clear();
    // A string that does not parse still returns undefined like a good one. The failure shows only
    // as a line on the output console, and the list stays as it was.
    builtincall::ExpectUndefined("gamepad_add_hardware_mapping_from_string", {"no mapping here"});
    EXPECT_NE(output_.text.find("Unable to parse mapping string - no mapping here\n"), std::string::npos);
    EXPECT_EQ(Text("gamepad_get_hardware_mappings", {}), all);
    // A file that is nowhere adds nothing.
    EXPECT_EQ(Real("gamepad_add_hardware_mapping_from_file", {"no-such-mappings.txt"}), 0.0);
}

// ---------------------------------------------------------------------------
// Legacy joysticks

TEST_F(GamepadBuiltinsTest, JoystickDirectionIsTheKeypadKeyOfTheStick) {
    // 101 is the key of keypad 5, the centre, so an absent joystick cannot be told from one at
    // rest by its direction.
    EXPECT_EQ(Real("joystick_direction", {1}), 101.0);  // no joystick
    EXPECT_EQ(Joystick_Direction(2), 101);
    system_.present[0] = true;
    struct Case {
        uint32_t x, y;
        int32_t key;
    };
    // The y value grows downwards, so (0, 0) is up and left, keypad 7, key 103. The last two rows
    // pin the limits: x 20000 and y 44000 still count as centred, while 19999 is left and 44001 is
    // down, which together give keypad 1, key 97.
    for (const Case& c : {Case{0, 0, 103}, Case{32767, 0, 104}, Case{65535, 0, 105}, Case{0, 32767, 100},
                          Case{32767, 32767, 101}, Case{65535, 32767, 102}, Case{0, 65535, 97},
                          Case{32767, 65535, 98}, Case{65535, 65535, 99}, Case{20000, 44000, 101},
                          Case{19999, 44001, 97}}) {
        system_.positions[0].x = c.x;
        system_.positions[0].y = c.y;
        EXPECT_EQ(Real("joystick_direction", {1}), c.key) << c.x << "," << c.y;
    }
    // Every id but 2 is joystick 1; joystick 2 is absent.
    system_.positions[0].x = 65535;
    system_.positions[0].y = 65535;
    EXPECT_EQ(Real("joystick_direction", {0}), 99.0);
    EXPECT_EQ(Real("joystick_direction", {7}), 99.0);
    EXPECT_EQ(Real("joystick_direction", {2}), 101.0);
}

TEST_F(GamepadBuiltinsTest, JoystickPositionsButtonsPovAndCapabilities) {
    // Absent: the fallbacks.
    EXPECT_EQ(Real("joystick_exists", {1}), 0.0);
    EXPECT_EQ(Text("joystick_name", {1}), "");
    EXPECT_EQ(Real("joystick_axes", {1}), 0.0);
    EXPECT_EQ(Real("joystick_buttons", {1}), 0.0);
    EXPECT_EQ(Real("joystick_has_pov", {1}), 0.0);
    EXPECT_EQ(Real("joystick_check_button", {1, 1}), 0.0);
    // The fallback is -1 and not 0, because 0 is a real direction of the hat.
    EXPECT_EQ(Real("joystick_pov", {1}), -1.0);
    EXPECT_EQ(Real("joystick_xpos", {1}), 0.0);

    system_.present[1] = true;
    // A reference into the fake, so each later change of p is what the next built-in call reads.
    JoystickPosition& p = system_.positions[1];
    p.x = 0;
    p.y = 65534;
    p.z = 32767;
    p.r = 16383;
    p.u = 65535;
    p.v = 49150;
    // Button n is bit n - 1: the value has bits 2 and 31 set, hence buttons 3 and 32, the latter
    // being the highest bit of the word.
    p.buttons = 0x80000004u;  // buttons 3 and 32
    p.pov = 0xFFFF;           // centred
    std::snprintf(system_.caps[1].name, sizeof system_.caps[1].name, "%s", "Stick Two");
    system_.caps[1].axes = 3;
    system_.caps[1].buttons = 12;
    system_.caps[1].flags = 0x10;  // any flag counts
    EXPECT_EQ(Real("joystick_exists", {2}), 1.0);
    EXPECT_EQ(Real("joystick_exists", {1}), 0.0);
    EXPECT_EQ(Text("joystick_name", {2}), "Stick Two");
    EXPECT_EQ(Real("joystick_axes", {2}), 3.0);
    EXPECT_EQ(Real("joystick_buttons", {2}), 12.0);
    EXPECT_EQ(Real("joystick_has_pov", {2}), 1.0);
    struct Axis {
        const char* name;
        double value;
    };
    // Each axis is position / 32767 - 1: 0 gives -1, 32767 gives 0 and 65534 gives 1. The full
    // 65535 gives slightly more than 1, about 1.00003, so the result is not clamped.
    for (const Axis& a : {Axis{"joystick_xpos", -1.0}, Axis{"joystick_ypos", 65534 / 32767.0 - 1},
                          Axis{"joystick_zpos", 0.0}, Axis{"joystick_rpos", 16383 / 32767.0 - 1},
                          Axis{"joystick_upos", 65535 / 32767.0 - 1}, Axis{"joystick_vpos", 49150 / 32767.0 - 1}})
        EXPECT_DOUBLE_EQ(Real(a.name, {2}), a.value) << a.name;
    // Goes one or more past both ends of 1 to 32. Ids such as 0 and 33 must read 0, since shifting
    // a 32-bit word by -1 or by 32 places is undefined in C++.
    for (int32_t button = -1; button <= 33; ++button)
        EXPECT_EQ(Real("joystick_check_button", {2, button}), (button == 3 || button == 32) ? 1.0 : 0.0) << button;
    EXPECT_EQ(Real("joystick_pov", {2}), -1.0);
    // The position is in hundredths of a degree, so 31500 reads 315. 36000 is still accepted and
    // reads 360; from 36001 on, as with the centred value 0xFFFF, the result is -1.
    for (uint32_t pov : {0u, 9000u, 31500u, 36000u}) {
        p.pov = pov;
        EXPECT_DOUBLE_EQ(Real("joystick_pov", {2}), pov / 100.0);
    }
    p.pov = 36001;
    EXPECT_EQ(Real("joystick_pov", {2}), -1.0);
    // The answer comes from the capability flags, not from the hat's position.
    system_.caps[1].flags = 0;
    EXPECT_EQ(Real("joystick_has_pov", {2}), 0.0);
}

// ---------------------------------------------------------------------------
// Legacy joystick events

void OnEvent(CInstance* self, CInstance*) { frametest::Log("mouse " + std::to_string(EventContext.subtype), self); }
// All bound subtypes share this one handler, which tells them apart by EventContext.subtype.
// Subtype 23 is logged as "mouse 23 0", where the logger adds the last part for the instance.
const ScriptTableEntry kEventRows[] = {{"on_event", nullptr, OnEvent}};

class JoystickEventsTest : public frametest::GameFixture {
protected:
    const ScriptTableEntry* Rows() const override { return kEventRows; }
    // Must match the number of entries in kEventRows.
    int32_t RowCount() const override { return 1; }

    void SetUp() override {
        GameFixture::SetUp();
        previousSystem_ = Gamepad_SetSystem(&system_);
        Joystick_ResetEvents();
        // Starts each test with a presence check due, so the first frame that wants joysticks
        // looks for them whatever an earlier test found.
        WinMM_SetPresenceBits(kJoystickRecheck);
        // The settings are shared by the whole process, so the flag is saved here and put back in
        // TearDown after a test changes it.
        noDirectInput_ = Runner_Settings().noDirectInput;
    }
    void TearDown() override {
        Runner_Settings().noDirectInput = noDirectInput_;
        Joystick_ResetEvents();
        WinMM_SetPresenceBits(kJoystickRecheck);
        Gamepad_SetSystem(previousSystem_);
        GameFixture::TearDown();
    }
    // One instance of an object with these mouse events.
    void StartWith(const std::vector<int32_t>& subtypes) {
        std::vector<EventRow> rows;
        // One row for each subtype, so only the subtypes passed in have an event to run; the tests
        // use this to show which joystick events the frame looks for.
        for (int32_t s : subtypes) rows.push_back({kEventMouse, s, 0});
        MakeRooms(MakeObject(rows), {{10.0f, 10.0f}});
        Start();
    }
    std::vector<std::string> Frame() {
        // Clears the log first, so the returned list holds the events of this one joystick phase
        // only, in the order they ran.
        frametest::g_log.clear();
        Joystick_Events();
        return frametest::g_log;
    }

    FakeSystem system_;

private:
    IGamepadSystem* previousSystem_ = nullptr;
    bool noDirectInput_ = false;
};

// Gives 24 subtypes, 12 for each joystick. Joystick 1 has its directions at 16 to 19 and its
// buttons at 21 to 28; joystick 2 has 31 to 34 and 36 to 43. The four skipped numbers lie between
// these groups.
std::vector<int32_t> AllJoystickSubtypes() {
    std::vector<int32_t> all;
    for (int32_t s = 16; s <= 43; ++s)
        if (s != 20 && s != 29 && s != 30 && s != 35) all.push_back(s);
    return all;
}

TEST_F(JoystickEventsTest, OnlyTheHeldButtonsEventRunsEachFrame) {
    StartWith(AllJoystickSubtypes());
    system_.present[0] = true;
    // The stick is centred, so no direction runs. Bit 2 is button 3, and its subtype is 21 + 2 =
    // 23. The event repeats in all three frames because it follows the held state, not the moment
    // of pressing.
    system_.positions[0] = JoystickPosition{32767, 32767, 0, 0, 0, 0, 1u << 2, 0xFFFF};
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(Frame(), std::vector<std::string>{"mouse 23 0"}) << frame;
    // The first frame used up the recheck bit and left only the bit of the joystick it found.
    EXPECT_EQ(WinMM_PresenceBits(), kJoystickPresent1);
}

TEST_F(JoystickEventsTest, DirectionsThenButtonsOfJoystickOneThenJoystickTwo) {
    StartWith(AllJoystickSubtypes());
    system_.present[0] = system_.present[1] = true;
    // Bits 0 and 7 give subtypes 21 + 0 = 21 and 21 + 7 = 28, the first and last button events of
    // joystick 1.
    system_.positions[0] = JoystickPosition{0, 65535, 0, 0, 0, 0, 0x81u, 0xFFFF};  // left, down, buttons 1 and 8
    // The directions of joystick 2 start at 31 and its buttons at 36, so right is 32, up is 33 and
    // bit 1 is 36 + 1 = 37.
    system_.positions[1] = JoystickPosition{65535, 0, 0, 0, 0, 0, 0x102u, 0xFFFF};  // right, up, button 2 (bit 8 is no event)
    EXPECT_EQ(Frame(), (std::vector<std::string>{"mouse 16 0", "mouse 19 0", "mouse 21 0", "mouse 28 0", "mouse 32 0",
                                                 "mouse 33 0", "mouse 37 0"}));
}

TEST_F(JoystickEventsTest, NoObjectWithAJoystickEventMeansNoEventAndNoPresenceCheckEver) {
    StartWith({kMouseLeftButton, 20, 29, 30, 35, 44});  // neighbours of the joystick subtypes
    system_.present[0] = true;
    system_.positions[0].buttons = 0xFF;
    for (int frame = 0; frame < 2; ++frame) EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(system_.positionReads, 0);
    // The recheck bit is still set: with no joystick event in any object, the frame leaves before
    // the presence check and does not use the bit up.
    EXPECT_EQ(WinMM_PresenceBits(), kJoystickRecheck);
}

TEST_F(JoystickEventsTest, WithoutDirectInputNothingHappens) {
    StartWith(AllJoystickSubtypes());
    // The object has all the joystick events and a joystick is present, so this setting is the one
    // thing that keeps the frame silent.
    Runner_Settings().noDirectInput = true;
    system_.present[0] = true;
    system_.positions[0].buttons = 0xFF;
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(system_.positionReads, 0);
}

TEST_F(JoystickEventsTest, AJoystickFoundAbsentStaysSilentUntilTheNextPresenceCheck) {
    StartWith(AllJoystickSubtypes());
    EXPECT_TRUE(Frame().empty());  // the first check finds none
    system_.present[0] = true;
    system_.positions[0] = JoystickPosition{32767, 32767, 0, 0, 0, 0, 1u, 0xFFFF};
    // The first frame used up the recheck bit, so the joystick that has since appeared is not
    // looked for and its held button runs nothing.
    EXPECT_TRUE(Frame().empty());
    // The bit is added to the present ones, so what is already known about the joysticks is kept
    // until the next frame checks again.
    WinMM_SetPresenceBits(WinMM_PresenceBits() | kJoystickRecheck);  // a device change asks again
    EXPECT_EQ(Frame(), std::vector<std::string>{"mouse 21 0"});
}

}  // namespace gamepad_builtins
