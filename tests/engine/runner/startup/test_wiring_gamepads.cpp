// Gamepads through the real start-up over a fake controller system: the pad
// connected at window creation reaches the game as the system event's
// "gamepad discovered" with its slot, the game reads its face button and
// left stick through the built-ins, and a restart announces it again. The
// mapping file is read from the game's save area, else from its folder.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/input/Gamepad.h"
#include "engine/input/GamepadSystem.h"
#include "engine/room/RoomSwitch.h"
#include "engine/system/AsyncEvents.h"
#include "tests/engine/function/DsMapTestValues.h"

namespace wiring_gamepads {

constexpr int32_t kOtherSystem = 75;
constexpr int32_t kGpFace1 = 32769;
constexpr int32_t kGpAxisLH = 32785;
constexpr int32_t kGpFace2 = 32770;

enum Ref { kButtonCheck, kAxisValue, kDeviceCount, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"gamepad_button_check", -7}, {"gamepad_axis_value", -7}, {"gamepad_get_device_count", -7}};

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// User 0 holds A with the left stick half right; nobody else is there.
class OnePadSystem final : public IGamepadSystem {
public:
    bool XInputLoad() override { return true; }
    bool XInputGetState(int32_t user, XInputPadState* state) override {
        if (user != 0) return false;
        *state = XInputPadState{};
        state->buttons = 0x1000;
        state->thumbLX = 16384;
        return true;
    }
    bool XInputGetSubtype(int32_t user, int32_t* subtype) override {
        *subtype = 1;
        return user == 0;
    }
};

struct SystemEvent {
    int game;
    std::string type;
    double padIndex;
};
struct Seen {
    int games = 0;
    int frame = 0;
    std::vector<SystemEvent> events;
    double face1 = -9, face2 = -9, axis = -9, devices = -9;
};
Seen g_seen;

using dsmapvalues::MapReal;
using dsmapvalues::MapText;

void GameStart(CInstance*, CInstance*) {
    ++g_seen.games;
    g_seen.frame = 0;
}

void OnSystem(CInstance*, CInstance*) {
    const int32_t map = Async_LoadMap();
    if (!DsMap_Get(map)) return;
    // The audio system's status comes through the same event.
    const std::string type = MapText(map, "event_type");
    if (type.rfind("gamepad", 0) == 0) g_seen.events.push_back({g_seen.games, type, MapReal(map, "pad_index")});
}

void Step(CInstance* self, CInstance*) {
    ++g_seen.frame;
    if (g_seen.games == 1 && g_seen.frame == 3) {
        g_seen.face1 = Call(kButtonCheck, self, {0, kGpFace1});
        g_seen.face2 = Call(kButtonCheck, self, {0, kGpFace2});
        g_seen.axis = Call(kAxisValue, self, {0, kGpAxisLH});
        g_seen.devices = Call(kDeviceCount, self, {});
        Command_RestartGame();
    } else if (g_seen.games == 2 && g_seen.frame == 3) {
        rungame::EndGame(0);
    } else if (g_seen.frame > 20) {
        rungame::EndGame(7);
    }
}

class GamepadWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        previous_ = Gamepad_SetSystem(&system_);
        rungame::BindBuiltinRefs(g_refs);
    }
    void TearDown() override {
        Gamepad_SetSystem(previous_);
        RunnerGameTest::TearDown();
    }
    OnePadSystem system_;
    IGamepadSystem* previous_ = nullptr;
};

TEST_F(GamepadWiring, APadIsDiscoveredReadAndAnnouncedAgainAfterARestart) {
    AddObject("o_pad", {{kEventOther, kOtherGameStart, GameStart},
                        {kEventStep, 0, Step},
                        {kEventOther, kOtherSystem, OnSystem}});
    RoomDesc& room = AddRoom("r_pad");
    Place(room, "o_pad", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;

    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    EXPECT_NE(output.find("Attempting to set gamepadcount to 12\n"), std::string::npos) << output;
    EXPECT_EQ(g_seen.face1, 1.0);
    EXPECT_EQ(g_seen.face2, 0.0);
    EXPECT_DOUBLE_EQ(g_seen.axis, 0.5);
    EXPECT_EQ(g_seen.devices, 12.0);
    std::string seen;
    for (const SystemEvent& e : g_seen.events) seen += std::to_string(e.game) + " " + e.type + " " + std::to_string(e.padIndex) + "\n";
    ASSERT_EQ(g_seen.events.size(), 2u) << seen;
    for (int game = 1; game <= 2; ++game) {
        const SystemEvent& e = g_seen.events[size_t(game - 1)];
        EXPECT_EQ(e.game, game);
        EXPECT_EQ(e.type, "gamepad discovered");
        EXPECT_EQ(e.padIndex, 0.0);
    }
    // The run's end destroyed every pad.
    EXPECT_EQ(Gamepad_Count(), 0);
}

// Without DirectInput the table has the four XInput slots only.
TEST_F(GamepadWiring, NoDirectInputLeavesFourSlots) {
    AddObject("o_pad", {{kEventOther, kOtherGameStart, GameStart}, {kEventStep, 0, Step}});
    Place(AddRoom("r_pad"), "o_pad", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run({"-nodirectinput"}), 0) << output;
    EXPECT_NE(output.find("Attempting to set gamepadcount to 4\n"), std::string::npos) << output;
    EXPECT_EQ(g_seen.devices, 4.0);
    EXPECT_EQ(g_seen.face1, 1.0);
}

// One mapped controller in the first DirectInput slot (4): a pad whose
// built-in mapping reads its triggers from axes 3 and 4, the left one pulled
// all the way.
class MappedPadSystem final : public IGamepadSystem {
public:
    bool DInputCreate() override { return true; }
    bool DInputEnumerate(EnumCallback found, void* context) override {
        DInputDeviceInstance pad;
        pad.instanceGuid[0] = 1;
        // The product of the built-in mapping "Sony DualShock 4" (vendor 054c, product 05c4).
        const uint8_t product[16] = {0x4c, 0x05, 0xc4, 0x05, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
        std::memcpy(pad.productGuid, product, 16);
        std::snprintf(pad.instanceName, sizeof pad.instanceName, "%s", "Wireless Controller");
        std::snprintf(pad.productName, sizeof pad.productName, "%s", "Wireless Controller");
        found(pad, context);
        return true;
    }
    void* DInputOpen(const uint8_t[16]) override { return this; }
    int32_t DInputObjects(void*, DInputObjectInstance* out, int32_t max) override {
        int32_t n = 0;
        for (int32_t axis = 0; axis < 6 && n < max; ++axis) out[n++] = {kDInputObjectAxis, axis};
        for (int32_t b = 0; b < 14 && n < max; ++b) out[n++] = {kDInputObjectButton, -1};
        if (n < max) out[n++] = {kDInputObjectHat, -1};
        return n;
    }
    int32_t DInputPoll(void*, uint8_t state[kDInputStateBytes]) override {
        std::memset(state, 0, kDInputStateBytes);
        Put(state, 12, 1000);   // axis 3 (Rx): the left trigger
        Put(state, 16, -1000);  // axis 4 (Ry): the right trigger at rest
        Put(state, 32, -1);     // the hat centred
        return kDInputOk;
    }

private:
    static void Put(uint8_t* state, int32_t offset, int32_t value) {
        const auto v = static_cast<uint32_t>(value);
        for (int32_t i = 0; i < 4; ++i) state[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

struct MappedSeen {
    double description = -9, axes = -9, buttons = -9, leftTrigger = -9, rightTrigger = -9;
    std::vector<double> axisValues;
    std::string name;
};
MappedSeen g_mapped;

enum MappedRef { kAxisCount, kButtonCount, kAxisValueOf, kButtonValue, kDescription, kMappedRefCount };
BuiltinRefEntry g_mappedRefs[kMappedRefCount] = {{"gamepad_axis_count", -7},
                                                 {"gamepad_button_count", -7},
                                                 {"gamepad_axis_value", -7},
                                                 {"gamepad_button_value", -7},
                                                 {"gamepad_get_description", -7}};

void ReadMappedPad(CInstance* self, CInstance*) {
    // The first frame's poll has read the controller.
    g_mapped.axes = rungame::CallBoundReal(g_mappedRefs[kAxisCount], self, {4});
    g_mapped.buttons = rungame::CallBoundReal(g_mappedRefs[kButtonCount], self, {4});
    for (int32_t a = 0; a < static_cast<int32_t>(g_mapped.axes) && a < 8; ++a)
        g_mapped.axisValues.push_back(rungame::CallBoundReal(g_mappedRefs[kAxisValueOf], self, {4, a}));
    g_mapped.leftTrigger = rungame::CallBoundReal(g_mappedRefs[kButtonValue], self, {4, 32775});
    g_mapped.rightTrigger = rungame::CallBoundReal(g_mappedRefs[kButtonValue], self, {4, 32776});
    ScriptValue name = rungame::CallBound(g_mappedRefs[kDescription], self, {4});
    g_mapped.name = name.GetStringText() ? name.GetStringText() : "";
    name.Free();
    rungame::EndGame(0);
}

class MappedPadWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_mapped = MappedSeen{};
        previous_ = Gamepad_SetSystem(&system_);
        rungame::BindBuiltinRefs(g_mappedRefs);
    }
    void TearDown() override {
        Gamepad_SetSystem(previous_);
        RunnerGameTest::TearDown();
    }
    MappedPadSystem system_;
    IGamepadSystem* previous_ = nullptr;
};

// The triggers are axes the mapping reads as buttons: they stay among the
// pad's raw axes after the layout's four, in raw order.
TEST_F(MappedPadWiring, AxesAMappingReadsAsButtonsStayAmongTheRawAxes) {
    AddObject("o_pad", {{kEventStep, 0, ReadMappedPad}});
    Place(AddRoom("r_pad"), "o_pad", 0, 0);
    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_mappedRefs) EXPECT_GE(r.index, 0) << r.name;
    EXPECT_EQ(g_mapped.name, "Sony DualShock 4");
    // 17 layout buttons, then the raw buttons no element reads (6, 7 and 8).
    EXPECT_EQ(g_mapped.buttons, 20.0);
    EXPECT_EQ(g_mapped.axes, 6.0);
    EXPECT_EQ(g_mapped.axisValues, (std::vector<double>{0, 0, 0, 0, 1, -1}));
    EXPECT_EQ(g_mapped.leftTrigger, 1.0);
    EXPECT_EQ(g_mapped.rightTrigger, 0.0);
}

// The names of the hardware mappings as the game's first step finds them, newest first.
std::vector<std::string> g_mappingNames;
void ReadMappings(CInstance*, CInstance*) {
    for (const GamepadMapping* m = Gamepad_HardwareMappings(); m; m = m->next)
        if (m->name) g_mappingNames.push_back(m->name);
    rungame::EndGame(0);
}

class GamepadMappingWiring : public rungame::SaveAreaGameTest {
protected:
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream f(path, std::ios::binary);
        f << text;
    }
    bool Has(const std::string& name) const {
        for (const std::string& n : g_mappingNames)
            if (n == name) return true;
        return false;
    }
};

// The file in the save area (the game's name under the data home), not the
// one beside the game; without one there, the one beside the game.
TEST_F(GamepadMappingWiring, TheMappingFileIsReadFromTheSaveAreaElseBesideTheGame) {
    struct Case {
        bool saved;
        const char* want;
        const char* notWanted;
    };
    for (const Case& c : {Case{true, "Saved Pad", "Bundled Pad"}, Case{false, "Bundled Pad", "Saved Pad"}}) {
        SCOPED_TRACE(c.saved ? "with a file in the save area" : "with the game's file only");
        StartNewGame();
        g_mappingNames.clear();
        const std::string saveArea = dir_ + "/" + desc.header.gameName;
        ::mkdir(saveArea.c_str(), 0700);
        std::remove((saveArea + "/gamecontrollerdb.txt").c_str());
        if (c.saved) Write(saveArea + "/gamecontrollerdb.txt", "# kept by the player\n5a0000000000000000000000000000aa,Saved Pad,a:b0,platform:Linux,\n");
        Write(dir_ + "/gamecontrollerdb.txt", "5a0000000000000000000000000000bb,Bundled Pad,a:b1,platform:Linux,\n");
        AddObject("o_reader", {{kEventStep, 0, ReadMappings}});
        Place(AddRoom("r_pad"), "o_reader", 0, 0);
        ASSERT_EQ(Run(), 0) << output;
        EXPECT_TRUE(Has(c.want));
        EXPECT_FALSE(Has(c.notWanted));
    }
}

}  // namespace wiring_gamepads
