// The real start-up and gamepad back-ends over the SDL controller system on
// virtual devices: a game controller in slot 0, an ignored 054c:05c4 pad in
// slot 4 read through its built-in mapping, plain joysticks in slots 4, 5, 6
// in reverse order of attachment, and a device pulled out during the run.
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/input/Gamepad.h"
#include "engine/input/GamepadSystem.h"
#include "engine/system/AsyncEvents.h"
#include "host/gamepad/SDLGamepadSystem.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/engine/runner/startup/RunnerGame.h"
#include "tests/host/gamepad/GamepadTestSupport.h"

namespace test_sdl_gamepad_game {

constexpr int32_t kOtherSystem = 75;
constexpr int32_t kGpFace1 = 32769, kGpFace2 = 32770, kGpShoulderLB = 32775, kGpPadU = 32781, kGpPadD = 32782;
constexpr int32_t kGpAxisLV = 32786;

enum Ref { kDescription, kConnected, kButtonCheck, kButtonValue, kAxisValue, kButtonCount, kGuid, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"gamepad_get_description", -7}, {"gamepad_is_connected", -7},
                                     {"gamepad_button_check", -7},    {"gamepad_button_value", -7},
                                     {"gamepad_axis_value", -7},      {"gamepad_button_count", -7},
                                     {"gamepad_get_guid", -7}};

double Real(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}
std::string Text(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, args);
    const char* text = r.GetStringText();
    std::string out = text ? text : "(not a text)";
    r.Free();
    return out;
}

struct PadEvent {
    std::string type;
    double padIndex;
};

// What the game saw; the step reads it at fixed frames.
struct Seen {
    int frame = 0;
    std::vector<PadEvent> events;
    std::string description[8];
    double connected[8] = {};
    double face1Slot0 = -9, trigger = -9, axisLV = -9;
    double face1 = -9, face2 = -9, padUp = -9, padDown = -9, buttons = -9;
    std::string guid;
    double connectedAfter = -9, face1After = -9;
};
Seen g_seen;

gamepadtest::VirtualDevices* g_devices = nullptr;
gamepadtest::Virtual g_controller, g_ds4;

using dsmapvalues::MapReal;
using dsmapvalues::MapText;

void OnSystem(CInstance*, CInstance*) {
    const int32_t map = Async_LoadMap();
    if (!DsMap_Get(map)) return;
    // Other system events (audio and the like) come here too.
    const std::string type = MapText(map, "event_type");
    if (type.rfind("gamepad", 0) == 0) g_seen.events.push_back({type, MapReal(map, "pad_index")});
}

void Step(CInstance* self, CInstance*) {
    ++g_seen.frame;
    if (g_seen.frame == 1) {
        // Left trigger half way (SDL's trigger rest is the axis minimum), left
        // stick up, a; on the DualShock its "a" (raw button 1) and hat up.
        SDL_JoystickSetVirtualAxis(g_controller.handle, 4, 0);
        SDL_JoystickSetVirtualAxis(g_controller.handle, 1, -32768);
        SDL_JoystickSetVirtualButton(g_controller.handle, 0, 1);
        SDL_JoystickSetVirtualButton(g_ds4.handle, 1, 1);
        SDL_JoystickSetVirtualHat(g_ds4.handle, 0, SDL_HAT_UP);
    } else if (g_seen.frame == 3) {
        for (int slot = 0; slot < 8; ++slot) {
            g_seen.description[slot] = Text(kDescription, self, {slot});
            g_seen.connected[slot] = Real(kConnected, self, {slot});
        }
        g_seen.face1Slot0 = Real(kButtonCheck, self, {0, kGpFace1});
        g_seen.trigger = Real(kButtonValue, self, {0, kGpShoulderLB});
        g_seen.axisLV = Real(kAxisValue, self, {0, kGpAxisLV});
        g_seen.face1 = Real(kButtonCheck, self, {4, kGpFace1});
        g_seen.face2 = Real(kButtonCheck, self, {4, kGpFace2});
        g_seen.padUp = Real(kButtonCheck, self, {4, kGpPadU});
        g_seen.padDown = Real(kButtonCheck, self, {4, kGpPadD});
        g_seen.buttons = Real(kButtonCount, self, {4});
        g_seen.guid = Text(kGuid, self, {4});
    } else if (g_seen.frame == 4) {
        g_devices->Detach(g_ds4);
    } else if (g_seen.frame == 7) {
        g_seen.connectedAfter = Real(kConnected, self, {4});
        g_seen.face1After = Real(kButtonCheck, self, {4, kGpFace1});
        rungame::EndGame(0);
    } else if (g_seen.frame > 30) {
        rungame::EndGame(7);
    }
}

class SDLGamepadGame : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        ASSERT_TRUE(devices_.Up()) << SDL_GetError();
        g_seen = Seen{};
        g_devices = &devices_;
        previous_ = Gamepad_SetSystem(&system_);
        rungame::BindBuiltinRefs(g_refs);
    }
    void TearDown() override {
        Gamepad_SetSystem(previous_);
        system_.Close();
        devices_.DetachAll();
        g_devices = nullptr;
        RunnerGameTest::TearDown();
    }
    void MakeGame() {
        AddObject("o_pad", {{kEventStep, 0, Step}, {kEventOther, kOtherSystem, OnSystem}});
        Place(AddRoom("r_pad"), "o_pad", 0, 0);
        desc.header.lastInstanceId += 1;
    }

    gamepadtest::VirtualDevices devices_;
    SDLGamepadSystem system_;
    IGamepadSystem* previous_ = nullptr;
};

TEST_F(SDLGamepadGame, ControllersTakeTheirSlotsReadThroughMappingsAndAreLostOnce) {
    g_controller = devices_.AttachController("Test Pad");
    devices_.AttachJoystick("Stick One", 0x0001, 0x0101, 4, 2, 0);
    devices_.AttachJoystick("Stick Two", 0x0001, 0x0102, 4, 2, 0);
    // SDL would take it for a game controller; the ignore hint says no.
    g_ds4 = devices_.AttachJoystick("Wireless Controller", gamepadtest::kSonyVendor, gamepadtest::kDualShock4, 14, 6,
                                    1, SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    MakeGame();
    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;

    EXPECT_EQ("XInput STANDARD GAMEPAD", g_seen.description[0]);
    EXPECT_EQ("Sony DualShock 4", g_seen.description[4]) << "the built-in mapping's name";
    EXPECT_EQ("Stick Two", g_seen.description[5]);
    EXPECT_EQ("Stick One", g_seen.description[6]);
    EXPECT_EQ("", g_seen.description[7]);
    const double connected[8] = {1, 0, 0, 0, 1, 1, 1, 0};
    for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(connected[slot], g_seen.connected[slot]) << slot;

    EXPECT_EQ(1.0, g_seen.face1Slot0);
    EXPECT_DOUBLE_EQ(0.5, g_seen.trigger);
    EXPECT_LT(g_seen.axisLV, -0.99) << "stick up reads negative";

    EXPECT_EQ(1.0, g_seen.face1);
    EXPECT_EQ(0.0, g_seen.face2);
    EXPECT_EQ(1.0, g_seen.padUp) << "hat up through the mapping's h0.1";
    EXPECT_EQ(0.0, g_seen.padDown);
    // 17 mapped buttons, then the raw buttons 6, 7 and 8 that no element uses.
    EXPECT_EQ(20.0, g_seen.buttons);
    EXPECT_EQ("4c05c405000000000000504944564944", g_seen.guid);

    EXPECT_EQ(0.0, g_seen.connectedAfter);
    EXPECT_EQ(0.0, g_seen.face1After);
    int discovered[8] = {}, lost[8] = {};
    for (const PadEvent& e : g_seen.events) {
        ASSERT_GE(e.padIndex, 0) << e.type;
        ASSERT_LT(e.padIndex, 8) << e.type;
        if (e.type == "gamepad discovered") ++discovered[int(e.padIndex)];
        if (e.type == "gamepad lost") ++lost[int(e.padIndex)];
    }
    const int wantDiscovered[8] = {1, 0, 0, 0, 1, 1, 1, 0};
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(wantDiscovered[slot], discovered[slot]) << slot;
        EXPECT_EQ(slot == 4 ? 1 : 0, lost[slot]) << slot;
    }
    EXPECT_NE(output.find("Lost device -> Wireless Controller - 80040001\n"), std::string::npos) << output;
}

// A controller attached after the start waits for a device change; without
// any controller slot 0 stays lost and the game still runs.
TEST_F(SDLGamepadGame, NoDevicesLeaveEverySlotLost) {
    g_controller = devices_.AttachController("Unused");
    devices_.Detach(g_controller);
    g_ds4 = {};
    MakeGame();
    // The step's virtual writes need handles: with none they do nothing.
    ASSERT_EQ(Run(), 0) << output;
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(0.0, g_seen.connected[slot]) << slot;
        EXPECT_EQ("", g_seen.description[slot]) << slot;
    }
    EXPECT_TRUE(g_seen.events.empty());
    EXPECT_EQ(0.0, g_seen.face1);
}

}  // namespace test_sdl_gamepad_game
