// The legacy joysticks through the real start-up over a fake controller
// system: with button 3 of joystick 1 held, the game's joystick button 3
// event runs on every frame and no other joystick event does, and the
// built-ins read the stick; with -nodirectinput no joystick event runs.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/input/GamepadSystem.h"

namespace wiring_joysticks {

constexpr int32_t kEventMouse = 6;

enum Ref { kDirection, kCheckButton, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"joystick_direction", -7}, {"joystick_check_button", -7}};

// Joystick 1 centred with button 3 held; joystick 2 absent.
class OneStickSystem final : public IGamepadSystem {
public:
    bool JoyGetPos(int32_t index, JoystickPosition* position) override {
        if (index != 0) return false;
        *position = JoystickPosition{};
        position->x = position->y = 32767;
        position->buttons = 1u << 2;
        return true;
    }
};

struct Seen {
    int frame = 0;
    std::vector<std::string> events;  // "frame:subtype"
    double direction = -9, button3 = -9, button4 = -9;
};
Seen g_seen;

void Step(CInstance* self, CInstance*) {
    ++g_seen.frame;
    if (g_seen.frame == 2) {
        g_seen.direction = rungame::CallBoundReal(g_refs[kDirection], self, {1});
        g_seen.button3 = rungame::CallBoundReal(g_refs[kCheckButton], self, {1, 3});
        g_seen.button4 = rungame::CallBoundReal(g_refs[kCheckButton], self, {1, 4});
    }
    if (g_seen.frame == 3) rungame::EndGame(0);
}

// One routine per joystick subtype, so the log names the event that ran.
template <int32_t Subtype>
void OnJoystick(CInstance*, CInstance*) {
    g_seen.events.push_back(std::to_string(g_seen.frame) + ":" + std::to_string(Subtype));
}

class JoystickWiring : public rungame::RunnerGameTest {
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
    void MakeGame() {
        ObjectDesc& object = AddObject("o_stick", {{kEventStep, 0, Step}});
        const struct {
            int32_t subtype;
            EventFunction routine;
        } listed[] = {{16, OnJoystick<16>}, {19, OnJoystick<19>}, {21, OnJoystick<21>},
                      {23, OnJoystick<23>}, {24, OnJoystick<24>}, {38, OnJoystick<38>}};
        for (const auto& e : listed)
            On(object, kEventMouse, e.subtype,
               Event("tsl_Object_o_stick_Mouse_" + std::to_string(e.subtype), e.routine));
        Place(AddRoom("r_stick"), "o_stick", 0, 0);
        desc.header.lastInstanceId += 1;
    }
    OneStickSystem system_;
    IGamepadSystem* previous_ = nullptr;
};

TEST_F(JoystickWiring, AHeldButtonRunsItsOwnEventEveryFrame) {
    MakeGame();
    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    // The joystick events run before the frame's step.
    EXPECT_EQ(g_seen.events, (std::vector<std::string>{"0:23", "1:23", "2:23"}));
    EXPECT_EQ(g_seen.direction, 101.0);
    EXPECT_EQ(g_seen.button3, 1.0);
    EXPECT_EQ(g_seen.button4, 0.0);
}

TEST_F(JoystickWiring, NoDirectInputRunsNoJoystickEvent) {
    MakeGame();
    ASSERT_EQ(Run({"-nodirectinput"}), 0) << output;
    EXPECT_TRUE(g_seen.events.empty());
    EXPECT_EQ(g_seen.button3, 1.0);  // the built-ins still read the joystick
}

}  // namespace wiring_joysticks
