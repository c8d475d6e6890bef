// The SDL controller interfaces on virtual devices: game controllers as
// standard pad users, other joysticks as device-interface controllers with
// their GUIDs, objects and state block, and the two legacy joysticks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/gamepad/SDLGamepadSystem.h"
#include "tests/host/gamepad/GamepadTestSupport.h"

namespace test_sdl_gamepad_system {

using gamepadtest::Virtual;

// Bytes are printed in memory order, two lowercase digits each, so a GUID becomes 32 characters
// that can be compared with a literal. The buffer holds two digits and the terminator.
std::string Hex(const uint8_t guid[16]) {
    std::string text;
    char b[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(b, sizeof b, "%02x", guid[i]);
        text += b;
    }
    return text;
}

// Lowest byte first, whatever the host's byte order. Each byte is widened to unsigned before the
// shift, because a byte of 0x80 or more moved up by 24 would not fit a signed int. Four 0xFF bytes
// read as -1, which is how the tests recognise a centred hat.
int32_t ReadLE32(const uint8_t* at) {
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

// Both ids appear low byte first: 0x054c gives 4c05 and 0x05c4 gives c405. The 0xffff vendor with
// product 0 shows that a vendor of all ones does not spill into the product's bytes.
TEST(SDLGamepadGuid, ProductGuidHoldsProductAboveVendorThenPidVid) {
    uint8_t guid[16];
    SDLGamepad_ProductGuid(0x054c, 0x05c4, guid);
    EXPECT_EQ("4c05c405000000000000504944564944", Hex(guid));
    SDLGamepad_ProductGuid(0x0e8f, 0x0012, guid);
    EXPECT_EQ("8f0e1200000000000000504944564944", Hex(guid));
    SDLGamepad_ProductGuid(0xffff, 0x0000, guid);
    EXPECT_EQ("ffff0000000000000000504944564944", Hex(guid));
}

// The same id must give the same GUID each time, since the fixture's Open computes it again from
// the id instead of taking it from an enumeration.
TEST(SDLGamepadGuid, InstanceGuidsDifferPerInstance) {
    uint8_t a[16], b[16], a2[16];
    SDLGamepad_InstanceGuid(3, a);
    SDLGamepad_InstanceGuid(4, b);
    SDLGamepad_InstanceGuid(3, a2);
    EXPECT_NE(0, std::memcmp(a, b, 16));
    EXPECT_EQ(0, std::memcmp(a, a2, 16));
}

// Angles run clockwise from up in hundredths of a degree, so right-up is 45 * 100 = 4500. Up is 0,
// hence the centre needs a value of its own. Opposite directions together, and bits outside the
// four directions, count as centred.
TEST(SDLGamepadValues, HatBitsAsPovHundredths) {
    const struct {
        uint8_t hat;
        uint32_t pov;
    } cases[] = {
        {SDL_HAT_CENTERED, 0xFFFFFFFFu}, {SDL_HAT_UP, 0},           {SDL_HAT_RIGHTUP, 4500},
        {SDL_HAT_RIGHT, 9000},           {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
        {SDL_HAT_LEFTDOWN, 22500},       {SDL_HAT_LEFT, 27000},      {SDL_HAT_LEFTUP, 31500},
        {SDL_HAT_UP | SDL_HAT_DOWN, 0xFFFFFFFFu}, {0xF0, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) EXPECT_EQ(c.pov, SDLGamepad_HatToPov(c.hat)) << int(c.hat);
}

// Both ends of an axis reach a full 1000 although the negative side is one step longer. The
// trigger values fit rounding to the nearest multiple of 128: 63 gives 0, 64 gives 1, and 16383
// gives 128, where a 255/32767 scale would give 127. 32704 would round to 256 and is held at 255.
TEST(SDLGamepadValues, AxesScaleToThousandsAndTriggersToBytes) {
    const struct {
        int16_t in;
        int32_t out;
    } axes[] = {{-32768, -1000}, {32767, 1000}, {0, 0}, {16384, 500}, {-16384, -500}, {33, 1}, {-33, -1}};
    for (const auto& c : axes) EXPECT_EQ(c.out, SDLGamepad_ScaleAxis(c.in)) << c.in;
    const struct {
        int16_t in;
        int out;
    } triggers[] = {{0, 0}, {-5, 0}, {32767, 255}, {32704, 255}, {16384, 128}, {16383, 128}, {128, 1}, {63, 0}, {64, 1}};
    for (const auto& c : triggers) EXPECT_EQ(c.out, SDLGamepad_TriggerByte(c.in)) << c.in;
}

// An entry counts only with both halves present: "0x054c/" must not match product 0, so a missing
// number is not read as zero. Hex digits match in either case, and malformed words are passed over
// without hiding a good entry after them.
TEST(SDLGamepadValues, IgnoreListsMatchVendorAndProduct) {
    const struct {
        const char* list;
        uint16_t vendor, product;
        bool in;
    } cases[] = {
        {"0x054c/0x05c4", 0x054c, 0x05c4, true},
        {"0x054C/0x05C4", 0x054c, 0x05c4, true},
        {"0x045e/0x028e, 0x054c/0x05c4", 0x054c, 0x05c4, true},
        {"0x054c/0x05c4", 0x054c, 0x09cc, false},
        {"0x054c", 0x054c, 0x05c4, false},
        {"0x054c/", 0x054c, 0, false},
        {"", 0x054c, 0x05c4, false},
        {nullptr, 0x054c, 0x05c4, false},
        {"junk 0x/0x 0x054c/0x05c4", 0x054c, 0x05c4, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.in, SDLGamepad_IdInList(c.list, c.vendor, c.product)) << (c.list ? c.list : "(null)");
    }
}

class SDLGamepadSystemTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests may rely on a working
    // joystick subsystem.
    void SetUp() override { ASSERT_TRUE(devices.Up()) << SDL_GetError(); }
    // The system lets go of its devices first, while they are still attached; only then are the
    // virtual ones removed.
    void TearDown() override {
        system.Close();
        devices.DetachAll();
    }

    // What enumeration reports, by name.
    struct Listed {
        std::string name, product, instanceHex, productHex;
    };
    // The callback is a plain function without captures, so the result vector travels through the
    // context pointer. Names and GUIDs are copied into the list, which therefore stays valid after
    // the call. DInputCreate has to come first, or the expectation inside fails.
    std::vector<Listed> Enumerate() {
        std::vector<Listed> out;
        EXPECT_TRUE(system.DInputEnumerate(
            [](const DInputDeviceInstance& d, void* context) {
                static_cast<std::vector<Listed>*>(context)->push_back(
                    {d.instanceName, d.productName, Hex(d.instanceGuid), Hex(d.productGuid)});
            },
            &out));
        return out;
    }
    // Works from the id alone, without enumerating. The result may be null, which the caller has
    // to check, and an opened handle is the caller's to close.
    void* Open(const Virtual& v) {
        uint8_t guid[16];
        SDLGamepad_InstanceGuid(v.id, guid);
        return system.DInputOpen(guid);
    }

    // Declared before the system so that it is built first and destroyed last: the hints are set
    // and SDL is running for the system's whole life.
    gamepadtest::VirtualDevices devices;
    SDLGamepadSystem system;
};

TEST_F(SDLGamepadSystemTest, ControllerIsUserZeroWithTriggerBytesAndUpwardSticks) {
    XInputPadState state;
    Virtual pad = devices.AttachController("Test Pad");
    EXPECT_FALSE(system.XInputGetState(0, &state)) << "no standard pads before loading";
    ASSERT_TRUE(system.XInputLoad());
    EXPECT_EQ(pad.id, system.UserInstance(0));

    // Axis value 0 is the middle of -32768..32767, which comes out near 128 of 255. The check
    // allows one step either way for rounding.
    SDL_JoystickSetVirtualAxis(pad.handle, 4, 0);  // left trigger half way (its rest is the axis minimum)
    SDL_JoystickSetVirtualAxis(pad.handle, 5, -32768);
    SDL_JoystickSetVirtualAxis(pad.handle, 1, -32768);  // left stick up
    SDL_JoystickSetVirtualAxis(pad.handle, 0, 16384);
    SDL_JoystickSetVirtualAxis(pad.handle, 3, 32767);  // right stick down
    SDL_JoystickSetVirtualButton(pad.handle, 0, 1);    // a
    SDL_JoystickSetVirtualButton(pad.handle, 11, 1);   // dpad up
    SDL_JoystickSetVirtualButton(pad.handle, 6, 1);    // start
    ASSERT_TRUE(system.XInputGetState(0, &state));
    EXPECT_NEAR(128, state.leftTrigger, 1);
    EXPECT_EQ(0, state.rightTrigger);
    // SDL counts stick down as positive and this state counts up as positive, so the sign flips.
    // -32768 would become 32768, which no signed 16-bit value holds, and is limited to 32767;
    // 32767 simply becomes -32767.
    EXPECT_EQ(32767, state.thumbLY);
    EXPECT_EQ(16384, state.thumbLX);
    EXPECT_EQ(-32767, state.thumbRY);
    // SDL's button numbers are not the bit numbers: a (0) sets bit 12, dpad up (11) sets bit 0 and
    // start (6) sets bit 4, together 4113. Comparing the whole word also shows that the
    // half-pressed trigger sets no button.
    EXPECT_EQ((1u << 12) | (1u << 0) | (1u << 4), state.buttons);

    int32_t subtype = 0;
    ASSERT_TRUE(system.XInputGetSubtype(0, &subtype));
    EXPECT_EQ(1, subtype);
    // User 1 is a valid number with no pad; -1 and 4 lie outside the range 0 to 3. All three are
    // refused alike.
    EXPECT_FALSE(system.XInputGetState(1, &state));
    EXPECT_FALSE(system.XInputGetState(-1, &state));
    EXPECT_FALSE(system.XInputGetState(4, &state));
    EXPECT_FALSE(system.XInputGetSubtype(1, &subtype));
}

// Loading comes before any pad is attached, so users have to be filled from later device changes
// and not just from a scan at load.
TEST_F(SDLGamepadSystemTest, UsersStayUntilRemovedAndAFifthWaits) {
    ASSERT_TRUE(system.XInputLoad());
    Virtual pads[5];
    for (int i = 0; i < 5; ++i) pads[i] = devices.AttachController(("Pad " + std::to_string(i)).c_str());
    XInputPadState state;
    for (int u = 0; u < 4; ++u) {
        EXPECT_TRUE(system.XInputGetState(u, &state)) << u;
        EXPECT_EQ(pads[u].id, system.UserInstance(u)) << u;
    }
    for (int u = 0; u < 4; ++u) EXPECT_NE(pads[4].id, system.UserInstance(u)) << "the fifth waits";
    devices.Detach(pads[1]);
    // The waiting fifth takes the freed user; the others keep theirs.
    EXPECT_TRUE(system.XInputGetState(1, &state));
    EXPECT_EQ(pads[4].id, system.UserInstance(1));
    EXPECT_EQ(pads[0].id, system.UserInstance(0));
    EXPECT_EQ(pads[3].id, system.UserInstance(3));

    // No pad is waiting now, so user 0 becomes empty and the others do not move down. The next pad
    // attached takes that gap.
    devices.Detach(pads[0]);
    EXPECT_FALSE(system.XInputGetState(0, &state));
    EXPECT_EQ(-1, system.UserInstance(0));
    Virtual again = devices.AttachController("Pad again");
    EXPECT_TRUE(system.XInputGetState(0, &state));
    EXPECT_EQ(again.id, system.UserInstance(0));
}

TEST_F(SDLGamepadSystemTest, VibrationGoesToTheUsersMotors) {
    gamepadtest::Rumble rumble;
    devices.AttachController("Rumble Pad", &rumble);
    // The early call is dropped, not stored: had it been replayed at loading, the count below
    // would be 2.
    system.XInputSetState(0, 65535, 32768);
    EXPECT_EQ(0, rumble.calls) << "nothing before loading";
    ASSERT_TRUE(system.XInputLoad());
    system.XInputSetState(0, 65535, 32768);
    EXPECT_EQ(1, rumble.calls);
    EXPECT_EQ(65535, rumble.low);
    EXPECT_EQ(32768, rumble.high);
    system.XInputSetState(0, 0, 0);
    EXPECT_EQ(0, rumble.low);
    EXPECT_EQ(0, rumble.high);
    // The record still holds 0 from the stop above; a call that reached the pad would have left 1
    // there.
    system.XInputSetState(3, 1, 1);  // no such user: nothing
    system.XInputSetState(9, 1, 1);
    EXPECT_EQ(0, rumble.low);
}

TEST_F(SDLGamepadSystemTest, IgnoredControllerIsAPlainDeviceWithTheProductGuid) {
    ASSERT_TRUE(system.DInputCreate());
    ASSERT_TRUE(system.XInputLoad());
    // SDL sorts both as controllers; the hint keeps the DualShock out.
    Virtual ds4 = devices.AttachJoystick("Wireless Controller", gamepadtest::kSonyVendor, gamepadtest::kDualShock4, 14,
                                         6, 1, SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    Virtual pad = devices.AttachController("Test Pad");
    // Enumeration lists both devices in order of attachment, the standard pad included. Telling
    // the two kinds apart is left to DInputIsXInputDevice, which goes by product GUID.
    const std::vector<Listed> listed = Enumerate();
    ASSERT_EQ(2u, listed.size());
    EXPECT_EQ("Wireless Controller", listed[0].product);
    EXPECT_EQ("Wireless Controller", listed[0].name);
    EXPECT_EQ("4c05c405000000000000504944564944", listed[0].productHex);
    EXPECT_EQ("34127856000000000000504944564944", listed[1].productHex);
    EXPECT_NE(listed[0].instanceHex, listed[1].instanceHex);

    uint8_t guid[16];
    SDLGamepad_ProductGuid(gamepadtest::kSonyVendor, gamepadtest::kDualShock4, guid);
    EXPECT_FALSE(system.DInputIsXInputDevice(guid));
    SDLGamepad_ProductGuid(0x1234, 0x5678, guid);
    EXPECT_TRUE(system.DInputIsXInputDevice(guid));
    // No attached device has these ids, so the answer is false.
    SDLGamepad_ProductGuid(0x1111, 0x2222, guid);
    EXPECT_FALSE(system.DInputIsXInputDevice(guid));
    // The pad was attached second and still becomes user 0: an ignored device uses up no number.
    EXPECT_EQ(pad.id, system.UserInstance(0));
    EXPECT_EQ(-1, system.UserInstance(1)) << "the ignored one is no user";
    (void)ds4;
}

TEST_F(SDLGamepadSystemTest, ExceptHintKeepsOnlyTheListedControllers) {
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT, "0x1234/0x5678");
    ASSERT_TRUE(system.DInputCreate());
    devices.AttachController("Listed");
    devices.AttachController("Other", nullptr, 0x1234, 0x9999);
    uint8_t guid[16];
    SDLGamepad_ProductGuid(0x1234, 0x5678, guid);
    EXPECT_TRUE(system.DInputIsXInputDevice(guid));
    SDLGamepad_ProductGuid(0x1234, 0x9999, guid);
    EXPECT_FALSE(system.DInputIsXInputDevice(guid));
    // Hints are process-wide, so this one must not stay set for later tests. The GUID still names
    // 0x1234/0x9999, and its answer changes with the same devices attached, so it follows the
    // current hint.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT, "");
    EXPECT_TRUE(system.DInputIsXInputDevice(guid));
}

TEST_F(SDLGamepadSystemTest, ObjectsAreCappedAndOrderedByKind) {
    ASSERT_TRUE(system.DInputCreate());
    Virtual big = devices.AttachJoystick("Big Stick", 0x0001, 0x0002, 200, 12, 6);
    Virtual small = devices.AttachJoystick("Small Stick", 0x0001, 0x0003, 3, 2, 0);
    void* bigDevice = Open(big);
    void* smallDevice = Open(small);
    ASSERT_NE(nullptr, bigDevice);
    ASSERT_NE(nullptr, smallDevice);

    std::vector<DInputObjectInstance> objects(256);
    const int32_t n = system.DInputObjects(bigDevice, objects.data(), 256);
    // 200 buttons are cut to 128, 12 axes to 8 and 6 hats to 4, 140 objects in all.
    ASSERT_EQ(128 + 8 + 4, n);
    int buttons = 0, hats = 0;
    std::vector<int32_t> axisTypes;
    for (int32_t i = 0; i < n; ++i) {
        if (objects[i].kind == kDInputObjectButton) ++buttons;
        if (objects[i].kind == kDInputObjectHat) ++hats;
        if (objects[i].kind == kDInputObjectAxis) axisTypes.push_back(objects[i].axisType);
    }
    EXPECT_EQ(128, buttons);
    EXPECT_EQ(4, hats);
    // The first six axes keep their index as type; the seventh and eighth both become sliders.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5, kDInputAxisSlider, kDInputAxisSlider}), axisTypes);
    EXPECT_EQ(10, system.DInputObjects(bigDevice, objects.data(), 10)) << "at most max";
    EXPECT_EQ(5, system.DInputObjects(smallDevice, objects.data(), 256));

    // Any address the system did not hand out must be refused, not used as a device. A closed
    // handle is treated the same way below.
    int dummy = 0;
    EXPECT_EQ(-1, system.DInputObjects(&dummy, objects.data(), 256)) << "a handle that is none of ours";
    uint8_t state[kDInputStateBytes];
    EXPECT_NE(kDInputOk, system.DInputPoll(&dummy, state));
    system.DInputClose(&dummy);  // ignored
    system.DInputClose(smallDevice);
    EXPECT_EQ(-1, system.DInputObjects(smallDevice, objects.data(), 256));
    system.DInputClose(bigDevice);
}

TEST_F(SDLGamepadSystemTest, StateBlockHoldsAxesSlidersPovsAndButtons) {
    ASSERT_TRUE(system.DInputCreate());
    Virtual stick = devices.AttachJoystick("Stick", 0x0001, 0x0002, 130, 8, 2);
    void* device = Open(stick);
    ASSERT_NE(nullptr, device);
    SDL_JoystickSetVirtualAxis(stick.handle, 0, 32767);
    SDL_JoystickSetVirtualAxis(stick.handle, 1, -32768);
    SDL_JoystickSetVirtualAxis(stick.handle, 5, 16384);
    SDL_JoystickSetVirtualAxis(stick.handle, 7, -16384);  // the second slider
    SDL_JoystickSetVirtualHat(stick.handle, 0, SDL_HAT_RIGHTUP);
    SDL_JoystickSetVirtualButton(stick.handle, 3, 1);
    SDL_JoystickSetVirtualButton(stick.handle, 127, 1);
    // Written without a limit it would land at 48 + 129 = 177, in the tail that is checked for
    // zeros.
    SDL_JoystickSetVirtualButton(stick.handle, 129, 1);  // past the block's 128: not read
    uint8_t state[kDInputStateBytes];
    // A non-zero fill exposes any byte the poll leaves unwritten.
    std::memset(state, 0xAB, sizeof state);
    ASSERT_EQ(kDInputOk, system.DInputPoll(device, state));
    EXPECT_EQ(1000, ReadLE32(state + 0));
    EXPECT_EQ(-1000, ReadLE32(state + 4));
    EXPECT_EQ(0, ReadLE32(state + 8));
    // Each axis takes four bytes, so axis 5 is at 20 and axis 7, the second slider, at 28. Four
    // hats follow from 32 and one byte per button from 48 to 175.
    EXPECT_EQ(500, ReadLE32(state + 20));
    EXPECT_EQ(-500, ReadLE32(state + 28));
    EXPECT_EQ(4500, ReadLE32(state + 32));
    EXPECT_EQ(-1, ReadLE32(state + 36)) << "centred";
    EXPECT_EQ(-1, ReadLE32(state + 40)) << "no such hat";
    for (int b = 0; b < 128; ++b) EXPECT_EQ(b == 3 || b == 127, state[48 + b] != 0) << b;
    for (int i = 176; i < kDInputStateBytes; ++i) EXPECT_EQ(0, state[i]) << i;
    // The second poll reuses the buffer, so released inputs must be written back and not just left
    // alone.
    SDL_JoystickSetVirtualHat(stick.handle, 0, SDL_HAT_CENTERED);
    SDL_JoystickSetVirtualButton(stick.handle, 3, 0);
    ASSERT_EQ(kDInputOk, system.DInputPoll(device, state));
    EXPECT_EQ(-1, ReadLE32(state + 32));
    EXPECT_EQ(0, state[48 + 3]);
}

TEST_F(SDLGamepadSystemTest, DetachedDeviceIsGoneAndComesBackAsANewInstance) {
    ASSERT_TRUE(system.DInputCreate());
    Virtual stick = devices.AttachJoystick("Stick", 0x0001, 0x0002, 4, 2, 1);
    void* device = Open(stick);
    ASSERT_NE(nullptr, device);
    const std::string firstInstance = Enumerate().at(0).instanceHex;
    uint8_t state[kDInputStateBytes];
    EXPECT_EQ(kDInputOk, system.DInputPoll(device, state));
    devices.Detach(stick);
    // The handle outlives the device: polling reports the loss, and the handle still has to be
    // closed.
    EXPECT_EQ(kSDLDeviceGone, system.DInputPoll(device, state));
    EXPECT_TRUE(Enumerate().empty());
    system.DInputClose(device);

    Virtual back = devices.AttachJoystick("Stick", 0x0001, 0x0002, 4, 2, 1);
    const std::vector<Listed> listed = Enumerate();
    ASSERT_EQ(1u, listed.size());
    EXPECT_NE(firstInstance, listed[0].instanceHex);
    EXPECT_EQ("01000200000000000000504944564944", listed[0].productHex);
    void* again = Open(back);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(kDInputOk, system.DInputPoll(again, state));
    // Detach clears only the handle in the test's copy, so the old id is still there. Its GUID
    // must not open the new stick, although vendor, product and name are the same.
    uint8_t stale[16];
    SDLGamepad_InstanceGuid(stick.id, stale);
    EXPECT_EQ(nullptr, system.DInputOpen(stale));
}

TEST_F(SDLGamepadSystemTest, NothingWithoutTheDeviceInterface) {
    devices.AttachJoystick("Stick", 0x0001, 0x0002, 4, 2, 1);
    int calls = 0;
    // A stick is attached, yet without DInputCreate the call fails and the callback does not run.
    EXPECT_FALSE(system.DInputEnumerate([](const DInputDeviceInstance&, void* c) { ++*static_cast<int*>(c); }, &calls));
    EXPECT_EQ(0, calls);
    ASSERT_TRUE(system.DInputCreate());
    EXPECT_TRUE(system.DInputEnumerate([](const DInputDeviceInstance&, void* c) { ++*static_cast<int*>(c); }, &calls));
    EXPECT_EQ(1, calls);
    system.DInputRelease();
    EXPECT_FALSE(system.DInputEnumerate([](const DInputDeviceInstance&, void* c) { ++*static_cast<int*>(c); }, &calls));
}

TEST_F(SDLGamepadSystemTest, LegacyJoysticksAreTheFirstTwo) {
    JoystickPosition position;
    JoystickCaps caps;
    EXPECT_FALSE(system.JoyGetPos(0, &position));
    Virtual first = devices.AttachJoystick("First Stick", 0x0001, 0x0002, 40, 3, 1);
    Virtual second = devices.AttachJoystick("Second Stick", 0x0001, 0x0003, 2, 2, 0);
    devices.AttachJoystick("Third Stick", 0x0001, 0x0004, 2, 2, 0);
    SDL_JoystickSetVirtualAxis(first.handle, 0, -32768);
    SDL_JoystickSetVirtualAxis(first.handle, 1, 32767);
    SDL_JoystickSetVirtualHat(first.handle, 0, SDL_HAT_LEFT);
    SDL_JoystickSetVirtualButton(first.handle, 2, 1);
    SDL_JoystickSetVirtualButton(first.handle, 35, 1);  // past the word
    ASSERT_TRUE(system.JoyGetPos(0, &position));
    // Positions are shifted to an unsigned range: -32768 becomes 0, 32767 becomes 65535, and the
    // untouched third axis rests at 32768. The stick has no fourth axis, so r is 0 and not the
    // middle.
    EXPECT_EQ(0u, position.x);
    EXPECT_EQ(65535u, position.y);
    EXPECT_EQ(32768u, position.z);
    EXPECT_EQ(0u, position.r);
    EXPECT_EQ(27000u, position.pov);
    // Button 35 must not wrap round to bit 3 (35 - 32), which the exact comparison would show.
    EXPECT_EQ(1u << 2, position.buttons);
    ASSERT_TRUE(system.JoyGetCaps(0, &caps));
    EXPECT_STREQ("First Stick", caps.name);
    EXPECT_EQ(3, caps.axes);
    EXPECT_EQ(32, caps.buttons);
    EXPECT_NE(0u, caps.flags);

    ASSERT_TRUE(system.JoyGetPos(1, &position));
    // The centre is 0xFFFF here, not the 0xFFFFFFFF of the state block.
    EXPECT_EQ(0xFFFFu, position.pov) << "no hat: centred";
    ASSERT_TRUE(system.JoyGetCaps(1, &caps));
    EXPECT_STREQ("Second Stick", caps.name);
    EXPECT_EQ(0u, caps.flags) << "two axes, no hat";
    // A third stick is attached, but only indices 0 and 1 exist in this interface.
    EXPECT_FALSE(system.JoyGetPos(2, &position));
    EXPECT_FALSE(system.JoyGetPos(-1, &position));
    EXPECT_FALSE(system.JoyGetCaps(2, &caps));

    SDL_JoystickSetVirtualHat(first.handle, 0, SDL_HAT_CENTERED);
    ASSERT_TRUE(system.JoyGetPos(0, &position));
    EXPECT_EQ(0xFFFFu, position.pov);

    // The first goes: the second and third move up.
    devices.Detach(first);
    // An index is a place in the current order and is not tied to a device, unlike a standard
    // pad's user number, which stays with its pad.
    ASSERT_TRUE(system.JoyGetCaps(0, &caps));
    EXPECT_STREQ("Second Stick", caps.name);
    ASSERT_TRUE(system.JoyGetCaps(1, &caps));
    EXPECT_STREQ("Third Stick", caps.name);
    (void)second;
}

}  // namespace test_sdl_gamepad_system
