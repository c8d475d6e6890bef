// One player's input for this step, from exactly one source: the keyboard
// and mouse for the keyboard player, else the gamepad in player_pad. Every
// value lands in the player's own variables, which its state script reads.
#include <algorithm>
#include <initializer_list>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/controller/InputRead.h"

namespace {

namespace var = game::var;
using namespace input_read;

constexpr double kKeyX = 88;             // dismiss
constexpr double kPlayerDeadZone = 0.05;

// The keys this step reads, kept for the sums that follow.
struct KeyLocals {
    double right = 0, left = 0, up = 0, down = 0;                  // movement bindings
    double fireRight = 0, fireLeft = 0, fireUp = 0, fireDown = 0;  // arrow keys
    double aimRight = 0, aimLeft = 0, aimUp = 0, aimDown = 0;      // aim bindings
};

double Binding(const VariableRefEntry& bind) { return script::GetGlobal(bind); }

void KeyboardPath(script::Frame& frame, CInstance* self, CInstance* other) {
    using script::Set;
    KeyLocals k;
    frame.Line(1);
    k.right = KeyHeld(self, other, Binding(var::bind_key_right));
    k.left = KeyHeld(self, other, Binding(var::bind_key_left));
    k.up = KeyHeld(self, other, Binding(var::bind_key_up));
    k.down = KeyHeld(self, other, Binding(var::bind_key_down));
    Set(self, var::key_right, k.right);
    Set(self, var::key_left, k.left);
    Set(self, var::key_up, k.up);
    Set(self, var::key_down, k.down);

    frame.Line(2);
    // A window that has lost the focus gets no key-up for keys let go
    // meanwhile: the movement keys read as up from the next step until they
    // are pressed again, this step keeping what was just read.
    if (!script::Truth(script::BuiltinReal(self, other, game::builtin::window_has_focus))) {
        script::Value r;
        for (const VariableRefEntry* bind :
             {&var::bind_key_right, &var::bind_key_left, &var::bind_key_up, &var::bind_key_down})
            script::Builtin(self, other, r, game::builtin::keyboard_clear, Binding(*bind));
    }

    frame.Line(3);
    k.fireRight = KeyHeld(self, other, kKeyRight);
    k.fireLeft = KeyHeld(self, other, kKeyLeft);
    k.fireUp = KeyHeld(self, other, kKeyUp);
    k.fireDown = KeyHeld(self, other, kKeyDown);
    Set(self, var::key_fire_right, k.fireRight);
    Set(self, var::key_fire_left, k.fireLeft);
    Set(self, var::key_fire_up, k.fireUp);
    Set(self, var::key_fire_down, k.fireDown);

    frame.Line(4);
    k.aimRight = KeyHeld(self, other, Binding(var::bind_key_aim_right));
    k.aimLeft = KeyHeld(self, other, Binding(var::bind_key_aim_left));
    k.aimUp = KeyHeld(self, other, Binding(var::bind_key_aim_up));
    k.aimDown = KeyHeld(self, other, Binding(var::bind_key_aim_down));
    Set(self, var::key_fire_right2, k.aimRight);
    Set(self, var::key_fire_left2, k.aimLeft);
    Set(self, var::key_fire_up2, k.aimUp);
    Set(self, var::key_fire_down2, k.aimDown);

    frame.Line(5);
    // The running level's menus steer by the arrow keys alone.
    Set(self, var::popup_yaxis, k.fireDown - k.fireUp);
    Set(self, var::popup_xaxis, k.fireRight - k.fireLeft);

    frame.Line(6);
    Set(self, var::key_start, KeyPressed(self, other, kKeyEscape));
    Set(self, var::key_action, KeyPressed(self, other, kKeyEnter));
    Set(self, var::key_action2, KeyPressed(self, other, Binding(var::bind_key_action)));
    Set(self, var::key_back, KeyPressed(self, other, kKeyEscape));
    Set(self, var::key_dismis, KeyPressed(self, other, kKeyX));

    frame.Line(7);
    Set(self, var::xaxis, k.right - k.left);
    Set(self, var::yaxis, k.down - k.up);

    frame.Line(8);
    if (script::Eq(script::GetGlobal(var::no_mouse), 0.0)) {
        // The mouse aims elsewhere; here it only fires and uses the ability.
        Set(self, var::key_fire, MouseHeld(self, other, kMouseLeft));
        Set(self, var::key_ability, MouseHeld(self, other, kMouseRight));
        Set(self, var::fire_xaxis, 0.0);
        Set(self, var::fire_yaxis, 0.0);
    } else {
        Set(self, var::key_fire, KeyHeld(self, other, Binding(var::bind_key_nmm_fire)));
        Set(self, var::key_ability, KeyPressed(self, other, Binding(var::bind_key_nmm_ability)));
        // An arrow and the aim binding of one direction count once.
        // As the built-in max: the second only where it is larger, so a tie
        // or a NaN keeps the first.
        Set(self, var::fire_xaxis, std::max(k.fireRight, k.aimRight) - std::max(k.fireLeft, k.aimLeft));
        Set(self, var::fire_yaxis, std::max(k.fireDown, k.aimDown) - std::max(k.fireUp, k.aimUp));
    }
}

void GamepadPath(script::Frame& frame, CInstance* self, CInstance* other) {
    using script::Set;
    const double pad = script::Get(self, var::player_pad);
    frame.Line(1);
    if (!PadConnected(self, other, pad)) {
        // A lost pad reads as released. key_dismis goes too: a press kept
        // from the last read would repeat in every step until the pad returns.
        for (const VariableRefEntry* v :
             {&var::xaxis, &var::yaxis, &var::key_fire, &var::fire_xaxis, &var::fire_yaxis, &var::key_ability,
              &var::key_start, &var::key_action, &var::key_action2, &var::key_back, &var::key_change,
              &var::key_dismis})
            Set(self, *v, 0.0);
        return;
    }

    frame.Line(2);
    // The dead zone is the pad's own setting, which the menu reader sets to
    // its value on the same pad: each reader sets its own just before reading.
    script::BuiltinReal(self, other, game::builtin::gamepad_set_axis_deadzone, pad, kPlayerDeadZone);

    frame.Line(3);
    double x = script::BuiltinReal(self, other, game::builtin::gamepad_axis_value, pad, kAxisLH);
    double y = script::BuiltinReal(self, other, game::builtin::gamepad_axis_value, pad, kAxisLV);

    frame.Line(4);
    // The D-pad steers the pause menu; during play it does not move the player.
    if (script::Eq(script::GetGlobal(var::paused), 1.0)) DpadOverStick(self, other, pad, x, y);
    Set(self, var::xaxis, x);
    Set(self, var::yaxis, y);

    frame.Line(5);
    // Trigger and bumper of a side do the same thing.
    double fire = PadHeld(self, other, pad, kShoulderRB);
    double ability = PadHeld(self, other, pad, kShoulderLB);
    if (script::Truth(PadHeld(self, other, pad, kShoulderR))) fire = 1;
    if (script::Truth(PadHeld(self, other, pad, kShoulderL))) ability = 1;
    Set(self, var::key_fire, fire);
    Set(self, var::key_ability, ability);

    frame.Line(6);
    Set(self, var::fire_xaxis, script::BuiltinReal(self, other, game::builtin::gamepad_axis_value, pad, kAxisRH));
    Set(self, var::fire_yaxis, script::BuiltinReal(self, other, game::builtin::gamepad_axis_value, pad, kAxisRV));

    frame.Line(7);
    Set(self, var::key_start, PadPressed(self, other, pad, kStart));
    Set(self, var::key_action, PadPressed(self, other, pad, kFace1));
    Set(self, var::key_action2, 0.0);
    Set(self, var::key_back, PadPressed(self, other, pad, kFace2));
    Set(self, var::key_change, PadPressed(self, other, pad, kFace4));
    Set(self, var::key_dismis, PadPressed(self, other, pad, kFace3));
}

}  // namespace

ScriptValue* tsl_Script_Input(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    // The keyboard player never reads a pad, even one named in player_pad.
    if (script::Eq(script::GetGlobal(var::with_keyboard), script::Get(self, var::player_number)))
        KeyboardPath(frame, self, other);
    else
        GamepadPath(frame, self, other);
    return result;
}
