// Gamepads on the SDL window: pulling a pad out and putting it back reach
// the runner as the window's device-change messages, so the game sees one
// loss and, after the re-scan, the pad discovered again in its slot.
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/input/GamepadSystem.h"
#include "engine/system/AsyncEvents.h"
#include "host/gamepad/SDLGamepadSystem.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/host/gamepad/GamepadTestSupport.h"
#include "tests/host/gl_game/GLRunnerGameTest.h"

namespace test_sdl_gamepad_window {

// The test body attaches a pad, places one object and runs a game; the checks come after the run
// ends. Step drives the scenario by frame number while OnSystem records the gamepad events, and
// both write to g_seen. The callbacks take no fixture, so SetUp lends them its virtual devices
// through g_devices.
constexpr int32_t kOtherSystem = 75;
constexpr int32_t kGpFace1 = 32769;

enum Ref { kDescription, kButtonCheck, kRefCount };
// Indexed by Ref, so the entries must stay in the enumerators' order.
BuiltinRefEntry g_refs[kRefCount] = {{"gamepad_get_description", -7}, {"gamepad_button_check", -7}};

struct PadEvent {
    int frame;
    std::string type;
    double padIndex;
};
struct Seen {
    int frame = 0;
    std::vector<PadEvent> events;
    int reattachedAt = -1;
    std::string description;
    // Neither 0 nor 1, so a button check that was never made cannot pass for a result.
    double face1 = -9;
};
Seen g_seen;
gamepadtest::VirtualDevices* g_devices = nullptr;
gamepadtest::Virtual g_pad;

using dsmapvalues::MapReal;
using dsmapvalues::MapText;

void OnSystem(CInstance*, CInstance*) {
    const int32_t map = Async_LoadMap();
    if (!DsMap_Get(map)) return;
    const std::string type = MapText(map, "event_type");
    // rfind from position 0 is a prefix test; other system events are left out, as they would
    // upset the exact count checked at the end.
    if (type.rfind("gamepad", 0) == 0) g_seen.events.push_back({g_seen.frame, type, MapReal(map, "pad_index")});
}

gamepadtest::Virtual AttachPad() {
    return g_devices->AttachJoystick("Wireless Controller", gamepadtest::kSonyVendor, gamepadtest::kDualShock4, 14, 6,
                                     1);
}

void Step(CInstance* self, CInstance*) {
    ++g_seen.frame;
    // The counter is raised first, so the first step is frame 1. The pad is away from frame 3 to
    // frame 8, and the queries wait until frame 14, which leaves frames for the events to arrive.
    if (g_seen.frame == 3) {
        g_devices->Detach(g_pad);
    } else if (g_seen.frame == 8) {
        g_pad = AttachPad();
        // Pressed on the new handle and never let go, so it is still down at frame 14.
        SDL_JoystickSetVirtualButton(g_pad.handle, 1, 1);  // the mapping's "a"
        g_seen.reattachedAt = g_seen.frame;
    } else if (g_seen.frame == 14) {
        ScriptValue r = rungame::CallBound(g_refs[kDescription], self, {4});
        const char* text = r.GetStringText();
        g_seen.description = text ? text : "(not a text)";
        // Freed only after description holds its own copy of the text.
        r.Free();
        g_seen.face1 = rungame::CallBoundReal(g_refs[kButtonCheck], self, {4, kGpFace1});
        rungame::EndGame(0);
    } else if (g_seen.frame > 60) {
        rungame::EndGame(7);
    }
}

class SDLGamepadWindowGame : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        GLRunnerGameTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested for here.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(devices_.Up()) << SDL_GetError();
        g_seen = Seen{};
        g_devices = &devices_;
        previous_ = Gamepad_SetSystem(&system_);
        rungame::BindBuiltinRefs(g_refs);
    }
    void TearDown() override {
        // The engine gets its former system back before this one is closed.
        Gamepad_SetSystem(previous_);
        system_.Close();
        devices_.DetachAll();
        g_devices = nullptr;
        GLRunnerGameTest::TearDown();
    }

    gamepadtest::VirtualDevices devices_;
    SDLGamepadSystem system_;
    IGamepadSystem* previous_ = nullptr;
};

TEST_F(SDLGamepadWindowGame, APulledPadIsLostOnceAndFoundAgainAfterTheDeviceChange) {
    g_pad = AttachPad();
    AddObject("o_pad", {{kEventStep, 0, Step}, {kEventOther, kOtherSystem, OnSystem}});
    Place(AddRoom("r_pad", 64, 64), "o_pad", 0, 0);
    desc.header.lastInstanceId += 1;
    desc.header.windowWidth = 64;
    desc.header.windowHeight = 64;
    ASSERT_EQ(Run({}, false), 0) << output;

    // Fatal on a mismatch, because the lines below index all three events.
    ASSERT_EQ(3u, g_seen.events.size()) << output;
    EXPECT_EQ("gamepad discovered", g_seen.events[0].type);
    EXPECT_EQ("gamepad lost", g_seen.events[1].type);
    EXPECT_GE(g_seen.events[1].frame, 3);
    EXPECT_EQ("gamepad discovered", g_seen.events[2].type);
    EXPECT_GE(g_seen.events[2].frame, g_seen.reattachedAt);
    for (const PadEvent& e : g_seen.events) EXPECT_EQ(4.0, e.padIndex) << e.type;
    EXPECT_EQ("Sony DualShock 4", g_seen.description);
    EXPECT_EQ(1.0, g_seen.face1);
}

}  // namespace test_sdl_gamepad_window
