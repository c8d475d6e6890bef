// The pad object: readers with dead zones and thresholds, presses and
// releases across polls, element codes of the other kind and out of range,
// discovery and loss events with the slot index, the slot table, and the
// description, GUID and mapping a pad holds.
#include "engine/input/Gamepad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/function/DsMap.h"
#include "engine/system/AsyncEvents.h"
#include "tests/engine/runner/RunnerTestSupport.h"
#include "tests/engine/system/AsyncTestSupport.h"

namespace test_gamepad {

// (event_type, pad_index) of every system event delivered.
std::vector<std::pair<std::string, double>> g_events;

// Runs while an event is being delivered, the time at which the event's map can be loaded. The
// text goes into a std::string, so the record stays valid after the map is gone.
void OnSystemEvent(CInstance*, CInstance*) {
    CDS_HashMap* map = DsMap_Get(Async_LoadMap());
    if (!map) return;
    ScriptValue type{}, index{};
    type.SetString("event_type");
    index.SetString("pad_index");
    const DsMapEntry* t = map->Find(type);
    const DsMapEntry* i = map->Find(index);
    const char* text = t ? t->value.GetStringText() : nullptr;
    // A missing index is recorded as -999 because -1 is a real answer, the one for a pad that sits
    // in no slot.
    g_events.emplace_back(text ? text : "<none>", i ? i->value.real : -999.0);
    // The two keys were given strings above, which are released here once both lookups are done.
    type.Free();
    index.Free();
}
const ScriptTableEntry kRows[] = {{"system", nullptr, OnSystemEvent}};

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        listener_.Begin(kRows, 1, {kAsyncEventSystem});
    }
    void TearDown() override {
        // The slots hold plain pointers to pads that are locals of the test body and are already
        // destroyed here, so the table is emptied before anything else is torn down.
        Gamepad_SetCount(0);
        Gamepad_FreeHardwareMappings();
        // Events posted but not delivered are dropped while the listener still stands, so they
        // cannot reach the next test.
        Async_FreeRequests();
        listener_.End();
    }
    // The events posted so far, delivered.
    std::vector<std::pair<std::string, double>> Events() {
        // Posted events wait in a queue until this call delivers them. The result holds all events
        // since g_events was last cleared, so a test clears it between steps.
        Async_ProcessRequests();
        return g_events;
    }

    runnertest::ConsoleCapture console_;
    asynctest::AsyncListener listener_;
};

// A pad with 4 buttons and 2 axes and the given current values (the
// previous values are the ones set before).
void Poll(CGamepad& pad, std::vector<float> buttons, std::vector<float> axes) {
    // SetState gets bare pointers and reads as many values as the pad has, so short lists are
    // filled up with zeros first. The vectors are taken by value to allow this.
    buttons.resize(4, 0.0f);
    axes.resize(2, 0.0f);
    pad.SetState(buttons.data(), axes.data());
}

int32_t AddMappings(const std::string& text) {
    return Gamepad_ParseMappingText(text.data(), static_cast<int32_t>(text.size()));
}

// Outside the dead zone the rest of the range is stretched to reach 1: (0.6 - 0.2) / (1 - 0.2) is
// 0.5. A value on the edge gives 0. With a dead zone of 1 the divisor would be 0, so a full
// deflection must give 1 by itself, and with 1.5 nothing gets through.
TEST_F(GamepadTest, AxisValuesScaleOutsideTheDeadZone) {
    struct Case {
        float deadZone, raw, expected;
    };
    const Case kCases[] = {
        {0.2f, 0.1f, 0.0f},   {0.2f, 0.6f, 0.5f},   {0.2f, -1.0f, -1.0f}, {0.2f, -0.6f, -0.5f},
        {0.2f, 0.2f, 0.0f},   {0.2f, -0.19f, 0.0f}, {1.0f, 0.99f, 0.0f},  {1.0f, -0.99f, 0.0f},
        {1.0f, 1.0f, 1.0f},   {1.0f, -1.0f, -1.0f}, {0.0f, 0.3f, 0.3f},   {0.0f, -0.05f, -0.05f},
        {1.5f, 1.0f, 0.0f},
    };
    CGamepad pad(4, 2);
    for (const Case& c : kCases) {
        pad.SetAxisDeadZone(c.deadZone);
        // Axis 0 stays at rest, so reading the wrong axis would give 0 and fail the cases outside
        // the dead zone.
        Poll(pad, {}, {0.0f, c.raw});
        EXPECT_NEAR(pad.AxisValue(1), c.expected, 1e-6f) << "dz " << c.deadZone << " raw " << c.raw;
        EXPECT_NEAR(pad.AxisValue(1 | kGamepadAxisInverted), -c.expected, 1e-6f) << "inverted, raw " << c.raw;
    }
}

// A half axis gives the size of the deflection on its own side and 0 on the other. It is cut off
// by the dead zone but not stretched: 0.9 with a dead zone of 0.2 stays 0.9, where the axis reader
// would give 0.875.
TEST_F(GamepadTest, HalfAxesReadAsButtonsEachOnItsOwnSideOfTheDeadZone) {
    struct Case {
        float deadZone, raw, positive, negative;
    };
    const Case kCases[] = {
        {0.0f, 0.7f, 0.7f, 0.0f},  {0.0f, -0.7f, 0.0f, 0.7f}, {0.0f, 0.0f, 0.0f, 0.0f},
        {0.2f, 0.1f, 0.0f, 0.0f},  {0.2f, -0.1f, 0.0f, 0.0f},  // at rest neither half reads
        {0.2f, 0.9f, 0.9f, 0.0f},  {0.2f, -0.9f, 0.0f, 0.9f},
    };
    CGamepad pad(4, 2);
    const int32_t positive = kGamepadOtherKind | kGamepadAxisPositive | 1;
    const int32_t negative = kGamepadOtherKind | kGamepadAxisNegative | 1;
    for (const Case& c : kCases) {
        pad.SetAxisDeadZone(c.deadZone);
        Poll(pad, {}, {0.0f, c.raw});
        EXPECT_FLOAT_EQ(pad.ButtonValue(positive), c.positive) << "raw " << c.raw << " dz " << c.deadZone;
        EXPECT_FLOAT_EQ(pad.ButtonValue(negative), c.negative) << "raw " << c.raw << " dz " << c.deadZone;
        // A new pad's threshold is 0.5, and the half axis is held against it just like a button's
        // value.
        EXPECT_EQ(pad.ButtonDown(positive), c.positive >= 0.5f) << c.raw;
        EXPECT_EQ(pad.ButtonDown(negative), c.negative >= 0.5f) << c.raw;
    }
}

// Each poll moves the current values to the previous ones, and presses and releases compare the
// two. Falling from 0.8 to 0.5 is no release, since a value equal to the threshold is still down.
TEST_F(GamepadTest, AButtonIsPressedOnceWhenItCrossesTheThresholdAndReleasedOnceWhenItFalls) {
    struct Poll_ {
        float value;
        bool down, pressed, released;
    };
    const Poll_ kPolls[] = {
        {0.0f, false, false, false}, {0.7f, true, true, false},   {0.8f, true, false, false},
        {0.5f, true, false, false},  {0.2f, false, false, true},  {0.1f, false, false, false},
        {1.0f, true, true, false},
    };
    CGamepad pad(4, 2);
    const int32_t axisButton = kGamepadOtherKind | kGamepadAxisNegative | 0;
    for (size_t i = 0; i < std::size(kPolls); ++i) {
        const Poll_& p = kPolls[i];
        // The axis gets the button's value negated and is read through its negative half, so one
        // table of expectations serves both kinds of element.
        Poll(pad, {0.0f, 0.0f, p.value}, {-p.value, 0.0f});
        EXPECT_EQ(pad.ButtonDown(2), p.down) << "poll " << i;
        EXPECT_EQ(pad.ButtonPressed(2), p.pressed) << "poll " << i;
        EXPECT_EQ(pad.ButtonReleased(2), p.released) << "poll " << i;
        EXPECT_EQ(pad.ButtonDown(axisButton), p.down) << "axis, poll " << i;
        EXPECT_EQ(pad.ButtonPressed(axisButton), p.pressed) << "axis, poll " << i;
        EXPECT_EQ(pad.ButtonReleased(axisButton), p.released) << "axis, poll " << i;
    }
}

// The threshold is applied when the button is read, not when it is polled: the 0.3 stored earlier
// becomes down without a new poll. The value itself is not changed.
TEST_F(GamepadTest, TheThresholdDecidesWhenAButtonIsDown) {
    CGamepad pad(4, 2);
    Poll(pad, {0.3f}, {});
    EXPECT_FALSE(pad.ButtonDown(0));
    pad.SetButtonThreshold(0.25f);
    EXPECT_TRUE(pad.ButtonDown(0));
    EXPECT_FLOAT_EQ(pad.ButtonValue(0), 0.3f);
}

TEST_F(GamepadTest, AButtonReadAsAnAxisGivesItsValue) {
    CGamepad pad(4, 2);
    Poll(pad, {0.0f, 0.0f, 0.0f, 0.75f}, {0.5f, 0.0f});
    // The other-kind flag makes each reader look at the opposite array, so for the axis reader the
    // 3 is a button number. No dead zone or sign is involved here.
    EXPECT_FLOAT_EQ(pad.AxisValue(kGamepadOtherKind | 3), 0.75f);
    EXPECT_FLOAT_EQ(pad.AxisValue(0), 0.5f);
}

TEST_F(GamepadTest, CodesThatAreNegativeOrPastTheCountReadNothing) {
    CGamepad pad(4, 2);
    Poll(pad, {1, 1, 1, 1}, {-1.0f, 1.0f});
    // With the previous values high as well, a release check that skipped the range test could
    // find something to report.
    Poll(pad, {1, 1, 1, 1}, {-1.0f, 1.0f});  // previous values held too
    // A code must be refused as a whole and not cut down to an index. The low 16 bits of 0x10000
    // and of the smallest int32 are zero, so cutting them off there would read button 0, which is
    // held down here.
    const int32_t kButtonCodes[] = {
        -1,
        4,
        100,
        0x10000,
        std::numeric_limits<int32_t>::min(),
        kGamepadOtherKind | kGamepadAxisPositive | 2,
        kGamepadOtherKind | kGamepadAxisNegative | 2,
        kGamepadOtherKind | 0x7ff,
        kGamepadAxisPositive | 1,  // a half-axis flag without the other kind is no button
    };
    for (int32_t code : kButtonCodes) {
        EXPECT_FALSE(pad.ButtonDown(code)) << std::hex << code;
        EXPECT_FALSE(pad.ButtonReleased(code)) << std::hex << code;
        EXPECT_EQ(pad.ButtonValue(code), 0.0f) << std::hex << code;
    }
    // The same holds for axes: a flag that does not belong to the requested kind makes the code
    // invalid, so an inverted button or a half axis asked for as an axis reads 0.
    const int32_t kAxisCodes[] = {
        -1, 2, 50, kGamepadAxisInverted | 2, kGamepadOtherKind | 4, kGamepadOtherKind | kGamepadAxisInverted | 0,
        std::numeric_limits<int32_t>::min(), kGamepadAxisPositive | 1,
    };
    for (int32_t code : kAxisCodes) EXPECT_EQ(pad.AxisValue(code), 0.0f) << std::hex << code;
    // Presses need a rising value: a fresh pad's first poll.
    CGamepad fresh(4, 2);
    // The polls above were equal, so no code could have counted as pressed. A new pad's previous
    // values are 0, which makes the first poll a rise for all elements, and only the range check
    // keeps the bad codes out.
    Poll(fresh, {1, 1, 1, 1}, {1.0f, 1.0f});
    for (int32_t code : {-1, 4, 0x10000, kGamepadOtherKind | kGamepadAxisPositive | 2}) {
        EXPECT_FALSE(fresh.ButtonPressed(code)) << std::hex << code;
    }
    EXPECT_TRUE(fresh.ButtonPressed(3));
    EXPECT_TRUE(fresh.ButtonPressed(kGamepadOtherKind | kGamepadAxisPositive | 1));
}

TEST_F(GamepadTest, CountsReadZeroUntilThePadIsConnectedAndHatsOutOfRangeReadZero) {
    CGamepad pad(16, 4);
    EXPECT_EQ(pad.ButtonCount(), 0);
    EXPECT_EQ(pad.AxisCount(), 0);
    // The constructor takes only buttons and axes; hats come in through the third argument here.
    pad.Resize(16, 4, 2);
    const float buttons[16] = {};
    const float axes[4] = {};
    const int32_t hats[2] = {kHatUp | kHatRight, kHatLeft};
    pad.SetConnected(true);
    pad.SetState(buttons, axes, hats);
    EXPECT_EQ(pad.ButtonCount(), 16);
    EXPECT_EQ(pad.AxisCount(), 4);
    EXPECT_EQ(pad.HatCount(), 2);
    // Hat directions are bits that can be combined: up with right is 3, and left alone is 8.
    EXPECT_EQ(pad.HatValue(0), 3);
    EXPECT_EQ(pad.HatValue(1), 8);
    EXPECT_EQ(pad.HatValue(2), 0);
    EXPECT_EQ(pad.HatValue(-1), 0);
}

// Values that still have a place are kept and added ones start at 0. After shrinking to two
// buttons and growing to three axes, button 1 and axis 1 hold their old values and axis 2 reads 0.
TEST_F(GamepadTest, ResizeKeepsValuesUpToTheSmallerCount) {
    CGamepad pad(4, 2);
    Poll(pad, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, -0.5f});
    pad.Resize(2, 3);
    pad.SetConnected(true);
    EXPECT_EQ(pad.ButtonCount(), 2);
    EXPECT_EQ(pad.AxisCount(), 3);
    EXPECT_FLOAT_EQ(pad.ButtonValue(1), 0.2f);
    EXPECT_EQ(pad.ButtonValue(2), 0.0f);
    EXPECT_FLOAT_EQ(pad.AxisValue(1), -0.5f);
    EXPECT_EQ(pad.AxisValue(2), 0.0f);
    const float buttons[2] = {1.0f, 0.0f};
    const float axes[3] = {0.0f, 0.0f, 0.25f};
    pad.SetState(buttons, axes);
    EXPECT_FLOAT_EQ(pad.AxisValue(2), 0.25f);
    // Button 0 still had its 0.1 from before the resize, below the threshold, so the rise to 1
    // counts as a press.
    EXPECT_TRUE(pad.ButtonPressed(0));
}

// An event is posted only when the connected state really changes, so a back-end may report the
// same state at each poll. Losing a pad also wipes its values, and nothing stays held down.
TEST_F(GamepadTest, ConnectingAndLosingAPadPostsOneEventPerChangeWithItsSlot) {
    Gamepad_SetCount(12);
    CGamepad pad(4, 2);
    Gamepad_SetSlot(5, &pad);
    pad.SetConnected(true);
    pad.SetConnected(true);
    EXPECT_EQ(Events(), (std::vector<std::pair<std::string, double>>{{"gamepad discovered", 5.0}}));
    Poll(pad, {1, 1, 1, 1}, {0.5f, -0.5f});
    EXPECT_TRUE(pad.ButtonDown(0));

    g_events.clear();
    pad.SetConnected(false);
    pad.SetConnected(false);
    EXPECT_EQ(Events(), (std::vector<std::pair<std::string, double>>{{"gamepad lost", 5.0}}));
    EXPECT_FALSE(pad.Connected());
    EXPECT_FALSE(pad.ButtonDown(0));
    EXPECT_EQ(pad.ButtonValue(0), 0.0f);
    EXPECT_EQ(pad.AxisValue(0), 0.0f);
    EXPECT_EQ(pad.ButtonCount(), 0);

    // A lost pad that the back-end still fills is cleared again.
    Poll(pad, {1, 1, 1, 1}, {0.5f, -0.5f});
    // The state is already disconnected, so this posts no event, but the values are wiped all the
    // same.
    pad.SetConnected(false);
    EXPECT_EQ(pad.ButtonValue(0), 0.0f);
    // A release needs a previous value above the threshold. Clearing only the current values would
    // make the buttons polled above look released.
    EXPECT_FALSE(pad.ButtonReleased(0));  // the previous values went too

    g_events.clear();
    pad.SetConnected(true);
    EXPECT_EQ(Events(), (std::vector<std::pair<std::string, double>>{{"gamepad discovered", 5.0}}));
}

TEST_F(GamepadTest, APadInNoSlotReportsIndexMinusOne) {
    Gamepad_SetCount(4);
    CGamepad pad(4, 2);
    pad.SetConnected(true);
    EXPECT_EQ(Events(), (std::vector<std::pair<std::string, double>>{{"gamepad discovered", -1.0}}));
}

TEST_F(GamepadTest, AnnounceAllPostsDiscoveryForEveryConnectedPadInSlotOrder) {
    Gamepad_SetCount(12);
    CGamepad a(4, 2), b(4, 2), c(4, 2);
    Gamepad_SetSlot(0, &a);
    Gamepad_SetSlot(6, &b);
    Gamepad_SetSlot(9, &c);
    // Connected in the reverse of their slot order, so the 0 before 9 expected below can only come
    // from walking the table. The pad in slot 6 stays unconnected and is passed over.
    c.SetConnected(true);
    a.SetConnected(true);
    // Delivers the discoveries caused by connecting, so that after the clear only the announced
    // ones are left to compare.
    Events();
    g_events.clear();
    Gamepad_AnnounceAll();
    EXPECT_EQ(Events(), (std::vector<std::pair<std::string, double>>{{"gamepad discovered", 0.0},
                                                                     {"gamepad discovered", 9.0}}));
    Gamepad_SetCount(0);
    g_events.clear();
    Gamepad_AnnounceAll();
    EXPECT_TRUE(Events().empty());
}

TEST_F(GamepadTest, SettingTheCountPrintsEveryTimeAndKeepsTheSlotsThatRemain) {
    CGamepad pad(4, 2);
    Gamepad_SetCount(12);
    Gamepad_SetSlot(3, &pad);
    // One pad may sit in two slots. Shrinking to 4 drops slot 11 and growing again does not bring
    // it back, so the lookup by pad gives 3.
    Gamepad_SetSlot(11, &pad);
    Gamepad_SetCount(12);
    EXPECT_EQ(Gamepad_Get(3), &pad);
    Gamepad_SetCount(4);
    EXPECT_EQ(Gamepad_Count(), 4);
    EXPECT_EQ(Gamepad_Get(3), &pad);
    EXPECT_EQ(Gamepad_Get(4), nullptr);
    Gamepad_SetCount(12);
    EXPECT_EQ(Gamepad_Get(11), nullptr);  // new slots start empty
    EXPECT_EQ(Gamepad_SlotOf(&pad), 3);
    // A negative count is printed as given but stored as 0, which leaves no slot to read or to
    // set.
    Gamepad_SetCount(-3);
    EXPECT_EQ(Gamepad_Count(), 0);
    EXPECT_EQ(Gamepad_Get(0), nullptr);
    EXPECT_EQ(Gamepad_SlotOf(&pad), -1);
    Gamepad_SetSlot(0, &pad);  // no slot to set: ignored
    EXPECT_EQ(console_.output.text,
              "Attempting to set gamepadcount to 12\n"
              "Attempting to set gamepadcount to 12\n"
              "Attempting to set gamepadcount to 4\n"
              "Attempting to set gamepadcount to 12\n"
              "Attempting to set gamepadcount to -3\n");
}

// The buffer has 512 bytes including the closing zero, so at most 511 characters are kept. The
// lengths 511, 512 and 600 cover the exact fit, one too many and far too many.
TEST_F(GamepadTest, DescriptionsAreCutToFitTheBufferAndNullChangesNothing) {
    CGamepad pad(4, 2);
    EXPECT_STREQ(pad.Description(), "");
    pad.SetDescription("XInput STANDARD GAMEPAD");
    EXPECT_STREQ(pad.Description(), "XInput STANDARD GAMEPAD");
    pad.SetDescription(nullptr);
    EXPECT_STREQ(pad.Description(), "XInput STANDARD GAMEPAD");
    for (size_t length : {511u, 512u, 600u}) {
        const std::string text(length, 'x');
        pad.SetDescription(text.c_str());
        EXPECT_EQ(std::string(pad.Description()), std::string(511, 'x')) << length;
    }
    pad.SetDescription("");
    EXPECT_STREQ(pad.Description(), "");
}

// The list text mixes upper and lower case while the pad's GUID text is lower case, so the
// comparison must ignore case. The newest entry names no platform and still matches.
TEST_F(GamepadTest, TheGuidPicksTheNewestMappingOfThisPlatformWhateverTheCase) {
    AddMappings(
        "4C05C405000000000000504944564944,Old,platform:Windows,a:b0,\n"
        "4c05c405000000000000504944564944,Linux pad,platform:Linux,a:b3,\n"
        "4C05c405000000000000504944564944,Newest,a:b1,\n");
    const uint8_t guid[16] = {0x4c, 0x05, 0xc4, 0x05, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    CGamepad pad(128, 40);
    EXPECT_EQ(pad.GUIDText(), nullptr);
    // Set before the GUID to show that SetGUID looks the mapping up again and puts the listed one
    // in place of a private one.
    pad.SetPrivateMapping("private,Mine,b:b2,");
    ASSERT_NE(pad.Mapping(), nullptr);
    EXPECT_FALSE(pad.Mapping()->registered);
    pad.SetGUID(guid);
    EXPECT_STREQ(pad.GUIDText(), "4c05c405000000000000504944564944");
    ASSERT_NE(pad.Mapping(), nullptr);
    EXPECT_STREQ(pad.Mapping()->name, "Newest");
    // The pad points at the list's own entry and holds no copy, which is why the pad must not
    // delete it.
    EXPECT_EQ(pad.Mapping(), Gamepad_FindMapping(guid));

    const uint8_t other[16] = {0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    pad.SetGUID(other);
    EXPECT_STREQ(pad.GUIDText(), "ffff0000000000000000504944564944");
    // No entry matches this GUID, so the earlier mapping is dropped and does not stay on from
    // another device.
    EXPECT_EQ(pad.Mapping(), nullptr);
}

// A pad owns its private mapping, while a shared one belongs to the global list. Replacing or
// removing therefore has to treat the two differently, and the head of the list is compared to
// show that it was left alone.
TEST_F(GamepadTest, APrivateMappingReplacesTheSharedOneAndTextThatIsNoMappingLeavesNone) {
    AddMappings("00112233445566778899aabbccddeeff,Shared,a:b0,\n");
    const uint8_t guid[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    CGamepad pad(4, 2);
    pad.SetGUID(guid);
    ASSERT_NE(pad.Mapping(), nullptr);
    GamepadMapping* shared = Gamepad_HardwareMappings();
    pad.SetPrivateMapping("00112233445566778899aabbccddeeff,Private,a:b5,");
    ASSERT_NE(pad.Mapping(), nullptr);
    EXPECT_STREQ(pad.Mapping()->name, "Private");
    EXPECT_EQ(pad.Mapping()->values[0].index, 5);
    EXPECT_EQ(Gamepad_HardwareMappings(), shared);  // the list is untouched
    // Text that cannot be parsed still takes the previous mapping away, leaving the pad with none.
    pad.SetPrivateMapping("one comma, only");
    EXPECT_EQ(pad.Mapping(), nullptr);
    pad.SetGUID(guid);
    pad.RemoveMapping();
    EXPECT_EQ(pad.Mapping(), nullptr);
    EXPECT_EQ(Gamepad_HardwareMappings(), shared);  // a shared mapping is dropped, not deleted
}

TEST_F(GamepadTest, VibrationLevelsAreKeptWithinZeroToOne) {
    struct Case {
        float given, kept;
    };
    const Case kCases[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {-0.5f, 0.0f}, {2.0f, 1.0f},
                           {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                           {std::numeric_limits<float>::infinity(), 1.0f}};
    CGamepad pad(4, 2);
    for (const Case& c : kCases) {
        // The right motor gets the complement, so in all but the 0.5 case a mix-up of the two
        // sides would be noticed. NaN fails ordinary comparisons, so plain limiting could let it
        // through; it has to end up as 0.
        pad.SetVibration(c.given, 1.0f - c.kept);
        EXPECT_EQ(pad.VibrationLeft(), c.kept) << c.given;
        EXPECT_EQ(pad.VibrationRight(), 1.0f - c.kept) << c.given;
    }
}

// Setting an option is refused and stores nothing, so a later search still finds none; a null name
// is accepted and finds nothing too.
TEST_F(GamepadTest, PadsHaveNoOptions) {
    CGamepad pad(4, 2);
    EXPECT_EQ(pad.FindOption("colour"), nullptr);
    EXPECT_EQ(pad.FindOption(nullptr), nullptr);
    EXPECT_FALSE(pad.SetOption("colour", "red"));
    EXPECT_EQ(pad.FindOption("colour"), nullptr);
}

TEST_F(GamepadTest, DefaultsOfANewPad) {
    CGamepad pad(16, 4);
    EXPECT_FALSE(pad.Connected());
    EXPECT_FLOAT_EQ(pad.ButtonThreshold(), 0.5f);
    EXPECT_EQ(pad.AxisDeadZone(), 0.0f);
    EXPECT_EQ(pad.Mapping(), nullptr);
    EXPECT_EQ(pad.VibrationLeft(), 0.0f);
    EXPECT_EQ(pad.HatCount(), 0);
    // Negative counts are taken as 0. The pad can still be connected, and since it has no buttons,
    // code 0 is already out of range.
    CGamepad empty(-1, -5);  // nonsense counts make an empty pad
    empty.SetConnected(true);
    EXPECT_EQ(empty.ButtonCount(), 0);
    EXPECT_EQ(empty.AxisCount(), 0);
    EXPECT_FALSE(empty.ButtonDown(0));
}

}  // namespace test_gamepad
