// Reads of keys, mouse buttons and one gamepad for the two input scripts
// (the players' and the menus'): each is one built-in call through the
// game's reference table, answered as 1 or 0 (an axis as its value), with
// nothing allocated, since both scripts run in every step.
#pragma once

#include "game/common/GameScript.h"

namespace input_read {

// The engine's gamepad button and axis constants.
inline constexpr double kFace1 = 32769;        // gp_face1
inline constexpr double kFace2 = 32770;        // gp_face2
inline constexpr double kFace3 = 32771;        // gp_face3
inline constexpr double kFace4 = 32772;        // gp_face4
inline constexpr double kShoulderL = 32773;    // gp_shoulderl, left bumper
inline constexpr double kShoulderR = 32774;    // gp_shoulderr, right bumper
inline constexpr double kShoulderLB = 32775;   // gp_shoulderlb, left trigger
inline constexpr double kShoulderRB = 32776;   // gp_shoulderrb, right trigger
inline constexpr double kStart = 32778;        // gp_start
inline constexpr double kPadUp = 32781;        // gp_padu
inline constexpr double kPadDown = 32782;      // gp_padd
inline constexpr double kPadLeft = 32783;      // gp_padl
inline constexpr double kPadRight = 32784;     // gp_padr
inline constexpr double kAxisLH = 32785;       // gp_axislh
inline constexpr double kAxisLV = 32786;       // gp_axislv
inline constexpr double kAxisRH = 32787;       // gp_axisrh
inline constexpr double kAxisRV = 32788;       // gp_axisrv

// Mouse buttons and the fixed keys (virtual key codes).
inline constexpr double kMouseLeft = 1;   // mb_left
inline constexpr double kMouseRight = 2;  // mb_right
inline constexpr double kKeyEnter = 13;
inline constexpr double kKeyEscape = 27;
inline constexpr double kKeyLeft = 37;
inline constexpr double kKeyUp = 38;
inline constexpr double kKeyRight = 39;
inline constexpr double kKeyDown = 40;

inline double Flag(double v) { return script::Truth(v) ? 1.0 : 0.0; }

inline double KeyHeld(CInstance* self, CInstance* other, double key) {
    return Flag(script::BuiltinReal(self, other, game::builtin::keyboard_check, key));
}
inline double KeyPressed(CInstance* self, CInstance* other, double key) {
    return Flag(script::BuiltinReal(self, other, game::builtin::keyboard_check_pressed, key));
}
inline double MouseHeld(CInstance* self, CInstance* other, double button) {
    return Flag(script::BuiltinReal(self, other, game::builtin::mouse_check_button, button));
}
inline double MousePressed(CInstance* self, CInstance* other, double button) {
    return Flag(script::BuiltinReal(self, other, game::builtin::mouse_check_button_pressed, button));
}

inline bool PadConnected(CInstance* self, CInstance* other, double pad) {
    return script::Truth(script::BuiltinReal(self, other, game::builtin::gamepad_is_connected, pad));
}
inline double PadHeld(CInstance* self, CInstance* other, double pad, double button) {
    return Flag(script::BuiltinReal(self, other, game::builtin::gamepad_button_check, pad, button));
}
inline double PadPressed(CInstance* self, CInstance* other, double pad, double button) {
    return Flag(script::BuiltinReal(self, other, game::builtin::gamepad_button_check_pressed, pad, button));
}

// The D-pad as two axes: right - left and down - up.
inline double PadDpadX(CInstance* self, CInstance* other, double pad) {
    return PadHeld(self, other, pad, kPadRight) - PadHeld(self, other, pad, kPadLeft);
}
inline double PadDpadY(CInstance* self, CInstance* other, double pad) {
    return PadHeld(self, other, pad, kPadDown) - PadHeld(self, other, pad, kPadUp);
}

// The D-pad's direction on each axis it is pressed along, over the stick's.
inline void DpadOverStick(CInstance* self, CInstance* other, double pad, double& x, double& y) {
    const double dh = PadDpadX(self, other, pad);
    const double dv = PadDpadY(self, other, pad);
    if (script::Ne(dh, 0.0)) x = dh;
    if (script::Ne(dv, 0.0)) y = dv;
}

}  // namespace input_read
