// The input that drives menus, on the calling instance: its gamepad
// (pad_num) into one group of variables and, in the same step, the keyboard
// and mouse into another, so a menu can take either.
#include <initializer_list>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/controller/InputRead.h"

namespace {

namespace var = game::var;
using namespace input_read;

constexpr double kMenuDeadZone = 0.6;
constexpr double kKeyB = 66;  // page right
constexpr double kKeyI = 73;  // start
constexpr double kKeyK = 75;  // change
constexpr double kKeyV = 86;  // page left
constexpr double kKeyX = 88;  // dismiss

void ClearPadGroup(CInstance* self) {
    for (const VariableRefEntry* v : {&var::xaxis, &var::yaxis, &var::key_action0, &var::key_back0, &var::key_dismis0,
                                      &var::key_change0, &var::key_page_right0, &var::key_page_left0, &var::key_start0})
        script::Set(self, *v, 0.0);
}

void ReadPad(CInstance* self, CInstance* other, double pad) {
    using script::Set;
    // The dead zone is the pad's own setting, which a player's reader sets to
    // its value on the same pad: each reader sets its own just before reading.
    script::BuiltinReal(self, other, game::builtin::gamepad_set_axis_deadzone, pad, kMenuDeadZone);
    double x = script::BuiltinReal(self, other, game::builtin::gamepad_axis_value, pad, kAxisLH);
    double y = script::BuiltinReal(self, other, game::builtin::gamepad_axis_value, pad, kAxisLV);
    // In menus the D-pad always wins over the stick.
    DpadOverStick(self, other, pad, x, y);
    Set(self, var::xaxis, x);
    Set(self, var::yaxis, y);
    Set(self, var::key_action0, PadPressed(self, other, pad, kFace1));
    Set(self, var::key_back0, PadPressed(self, other, pad, kFace2));
    Set(self, var::key_dismis0, PadPressed(self, other, pad, kFace3));
    Set(self, var::key_change0, PadPressed(self, other, pad, kFace4));
    // Held, so a menu that pages on them pages in every step they stay down.
    Set(self, var::key_page_right0, PadHeld(self, other, pad, kShoulderRB));
    Set(self, var::key_page_left0, PadHeld(self, other, pad, kShoulderLB));
    Set(self, var::key_start0, PadPressed(self, other, pad, kStart));
}

void ReadKeyboard(CInstance* self, CInstance* other) {
    using script::GetGlobal;
    using script::Set;
    const double right = KeyHeld(self, other, GetGlobal(var::bind_key_right));
    const double left = KeyHeld(self, other, GetGlobal(var::bind_key_left));
    const double up = KeyHeld(self, other, GetGlobal(var::bind_key_up));
    const double down = KeyHeld(self, other, GetGlobal(var::bind_key_down));
    Set(self, var::key_right, right);
    Set(self, var::key_left, left);
    Set(self, var::key_up, up);
    Set(self, var::key_down, down);
    const double right2 = KeyHeld(self, other, kKeyRight);
    const double left2 = KeyHeld(self, other, kKeyLeft);
    const double up2 = KeyHeld(self, other, kKeyUp);
    const double down2 = KeyHeld(self, other, kKeyDown);
    Set(self, var::key_right2, right2);
    Set(self, var::key_left2, left2);
    Set(self, var::key_up2, up2);
    Set(self, var::key_down2, down2);
    Set(self, var::xaxis_key, right - left);
    Set(self, var::yaxis_key, down - up);
    Set(self, var::xaxis_key2, right2 - left2);
    Set(self, var::yaxis_key2, down2 - up2);
    Set(self, var::key_action, KeyPressed(self, other, GetGlobal(var::bind_key_action)));
    Set(self, var::key_action1, MousePressed(self, other, kMouseLeft));
    Set(self, var::key_action2, KeyPressed(self, other, kKeyEnter));
    Set(self, var::key_back2, KeyPressed(self, other, kKeyEscape));
    Set(self, var::key_dismis2, KeyPressed(self, other, kKeyX));
    Set(self, var::key_change2, KeyPressed(self, other, kKeyK));
    Set(self, var::key_page_right, KeyPressed(self, other, kKeyB));
    Set(self, var::key_page_left, KeyPressed(self, other, kKeyV));
    Set(self, var::key_start, KeyPressed(self, other, kKeyI));
}

}  // namespace

ScriptValue* tsl_Script_InputMenu(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    const double pad = script::Get(self, var::pad_num);
    if (script::Ne(pad, -1.0)) {
        frame.Line(1);
        if (PadConnected(self, other, pad))
            ReadPad(self, other, pad);
        else
            // A lost pad reads as released: presses kept from its last read
            // would repeat in every step until it returns.
            ClearPadGroup(self);
    } else {
        frame.Line(2);
        ClearPadGroup(self);
    }
    frame.Line(3);
    ReadKeyboard(self, other);
    return result;
}
