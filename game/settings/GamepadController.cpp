// One o_GamepadController per connected pad keeps player_gamepad current: an
// unassigned pad that is touched takes the first free player slot (in the
// menu scene, when all are taken, the next slot in turn), and a pad that
// goes away frees its slot and, in the menu scene, its joined menu slot.
#include "game/AimingCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;
// Slots run from 0 to 3. The wrap in GamepadController spells out its own 3, so a change here has
// to be made there too.
constexpr int32_t kSlots = 4;
constexpr double kFirstButton = 32769;  // gp_face1
constexpr double kLastButton = 32784;   // gp_padr
constexpr double kFirstAxis = 32785;    // gp_axislh
constexpr double kLastAxis = 32788;     // gp_axisrv
// Compared with the axis value's magnitude, so a stick at -0.8 counts as touched just as one at
// 0.8 does, while a drift of 0.1 does not.
constexpr double kAxisThreshold = 0.5;

bool InMenuScene(CInstance* self, CInstance* other) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, kMainMenuGenerator));
}

// True while a button is held or a stick is pushed past the threshold, not just on the step it
// begins. A button still down when a slot comes free therefore claims that slot.
bool Touched(CInstance* self, CInstance* other, double pad) {
    if (!script::Truth(script::BuiltinReal(self, other, builtin::gamepad_is_connected, pad))) return false;
    bool pressed = false;
    // Every button is polled, as the engine counts each check.
    for (double b = kFirstButton; b <= kLastButton; ++b)
        if (script::Truth(script::BuiltinReal(self, other, builtin::gamepad_button_check, pad, b))) pressed = true;
    // The axes are read only when no button was down, and the loop ends at the first one past the
    // threshold.
    for (double a = kFirstAxis; a <= kLastAxis && !pressed; ++a)
        if (script::Gt(std::fabs(script::BuiltinReal(self, other, builtin::gamepad_axis_value, pad, a)), kAxisThreshold))
            pressed = true;
    return pressed;
}

}  // namespace

ScriptValue* tsl_Script_GamepadControllerCreate(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // -1 is also the mark of a free slot. Until a real pad number is set here, the step matches
    // any free slot in its first loop and returns without claiming one.
    script::Set(self, var::pad_num, -1);
    return result;
}

ScriptValue* tsl_Script_GamepadController(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using script::GetGlobal;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    const double pad = script::Get(self, var::pad_num);
    frame.Line(1);
    // A pad that holds a slot stops here, before any polling. This also keeps a pad from being
    // given a second slot below.
    for (int32_t i = 0; i < kSlots; ++i)
        if (script::Eq(GetGlobal(var::player_gamepad, i), pad)) return result;
    frame.Line(2);
    if (!Touched(self, other, pad)) return result;
    frame.Line(4);
    // The lowest free slot wins: with slots 0 and 2 taken, the pad gets slot 1.
    for (int32_t i = 0; i < kSlots; ++i) {
        if (script::Eq(GetGlobal(var::player_gamepad, i), -1)) {
            script::SetGlobal(var::player_gamepad, pad, i);
            return result;
        }
    }
    frame.Line(5);
    // Outside the menu scene a full set of slots stays as it is, and the extra pad is ignored
    // until one is freed.
    if (!InMenuScene(self, other)) return result;
    // Despite its name, this holds the slot to take now. At 2 the pad goes into slot 2 and 3 is
    // stored; at 3 it goes into slot 3 and 0 is stored. The pad pushed out no longer finds itself
    // in the list, so a later touch lets it claim again.
    const double last = GetGlobal(var::player_gamepad_last_used);
    script::SetGlobal(var::player_gamepad, pad, static_cast<int32_t>(last));
    script::SetGlobal(var::player_gamepad_last_used, script::Lt(last, 3) ? last + 1 : 0);
    return result;
}

ScriptValue* tsl_Script_GamepadControllerDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using script::GetGlobal;
    using script::GetOf;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    const double pad = script::Get(self, var::pad_num);
    frame.Line(1);
    if (InMenuScene(self, other)) {
        for (int32_t i = 0; i < kSlots; ++i) {
            if (!script::Eq(GetGlobal(var::player_gamepad, i), pad)) continue;
            // Freed before the figure is looked up, so the slot opens even when nobody has joined
            // in it.
            script::SetGlobal(var::player_gamepad, -1, i);
            // A menu slot with no player in it has nobody to send away.
            CInstance* player = menuscene::MenuPlayer(menuscene::Generator(), i);
            if (!player) break;
            const auto m = static_cast<int32_t>(player->id);
            // The figure played with the keyboard stays joined, as it does not depend on the pad;
            // only its slot's pad entry is cleared.
            if (menuscene::FigureActive(player) &&
                script::Ne(GetOf(m, var::player_number), GetGlobal(var::with_keyboard))) {
                script::SetOf(m, var::active, 0);
                script::SetOf(m, var::visible, 0);
                script::SetOf(m, var::player_ready, 0);
                script::Value r;
                aiming::SelectSmoke(self, other, r, {.place = i, .locked = GetOf(m, var::locked)});
                break;
            }
        }
        return result;
    }
    frame.Line(2);
    for (int32_t i = 0; i < kSlots; ++i) {
        // During play only the assignment is dropped; the player's own state is not touched here.
        if (script::Eq(GetGlobal(var::player_gamepad, i), pad)) {
            script::SetGlobal(var::player_gamepad, -1, i);
            break;
        }
    }
    return result;
}

void tsl_Object_o_GamepadController_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    settings::GamepadControllerCreate(self, other, r);
}

void tsl_Object_o_GamepadController_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    settings::GamepadController(self, other, r);
}

void tsl_Object_o_GamepadController_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    settings::GamepadControllerDestroy(self, other, r);
}
