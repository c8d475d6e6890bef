// A player's aim: the crosshair on the mouse, key and stick turning, the
// crosshair placed along the aim.
#include <algorithm>
#include <cmath>

#include "game/AimingCalls.h"
#include "game/common/PlayerCompanions.h"
#include "game/player/PlayerParts.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;

constexpr double kHandTurn = 0.016;  // aim by hand
constexpr double kAutoTurn = 0.012;  // the fully automatic aim
constexpr double kMaxTurn = 80;      // degrees a step at dtr 1
constexpr double kStickPush = 0.4;   // a stick pushed less counts as released
constexpr double kFullAssist = 10;
constexpr double kCrosshairDistance = 50;
constexpr double kAimOffset = 3;  // the aim origin from the instance position

enum class Mode { kMouse, kKeys, kStick };

bool KeyboardPlayer(CInstance* self) { return Eq(GetGlobal(var::with_keyboard), Get(self, var::player_number)); }

Mode ModeOf(CInstance* self) {
    if (player::MouseAim(self)) return Mode::kMouse;
    if (KeyboardPlayer(self) && Eq(GetGlobal(var::no_mouse), 1)) return Mode::kKeys;
    return Mode::kStick;
}

double AutoAim(CInstance* self, CInstance* other, double ax, double ay, double fx, double fy, double mode) {
    return aiming::AutoAim(self, other, {.ax = ax, .ay = ay, .from_x = fx, .from_y = fy, .mode = mode});
}

// Turns fire_dir towards fire_new_dir, faster the further it has to go; the
// step that would reach it lands on it exactly.
void Turn(CInstance* self, CInstance* other, double k, double dtr) {
    const double target = Get(self, var::fire_new_dir);
    const double dir = Get(self, var::fire_dir);
    const double d = BuiltinReal(self, other, builtin::angle_difference, target, dir);
    const double rate = std::min(kMaxTurn, d * d * k);
    if (Gt(std::fabs(d), rate * dtr))
        Set(self, var::fire_dir, dir + Math_Sign(d) * rate * dtr);
    else
        Set(self, var::fire_dir, target);
}

void MouseAimUpdate(CInstance* self, CInstance* other) {
    const double mx = Get(self, var::mouse_x), my = Get(self, var::mouse_y);
    const double fx = Get(self, var::x) + kAimOffset, fy = Get(self, var::y) + kAimOffset;
    if (Gt(Get(self, var::autoaim), 0))
        Set(self, var::fire_dir, AutoAim(self, other, mx, my, fx, fy, 0));
    else
        Set(self, var::fire_dir, BuiltinReal(self, other, builtin::point_direction, fx, fy, mx, my));
}

// Key aim (mode 1) and stick aim (mode 2) differ only in what counts as
// aiming and in the target of an unassisted stick.
void TurnedAimUpdate(CInstance* self, CInstance* other, const player::StepLocals& s, Mode mode) {
    const double ax = Get(self, var::fire_xaxis), ay = Get(self, var::fire_yaxis);
    const double autoaim = Get(self, var::autoaim);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double assistMode = mode == Mode::kKeys ? 1 : 2;
    const bool aiming = mode == Mode::kKeys ? (Ne(ax, 0) || Ne(ay, 0)) : Ge(std::fabs(ax) + std::fabs(ay), kStickPush);
    if (aiming && Lt(autoaim, kFullAssist)) {
        double target;
        if (mode == Mode::kStick && !Gt(autoaim, 0))
            target = BuiltinReal(self, other, builtin::point_direction, 0, 0, ax, ay);
        else
            target = AutoAim(self, other, ax, ay, x, y, assistMode);
        Set(self, var::fire_new_dir, target);
        Turn(self, other, kHandTurn, s.dtr);
    } else if (Lt(autoaim, kFullAssist)) {
        // Nothing held: the aim stays where it is, brought into 0 to 360.
        Set(self, var::fire_dir, Get(self, var::crosshair_dir));
    } else if (Eq(Get(self, var::autoaim_10_active), 1)) {
        // The fully automatic aim runs whether or not anything is held.
        Set(self, var::fire_new_dir, AutoAim(self, other, ax, ay, x, y, assistMode));
        Turn(self, other, kAutoTurn, s.dtr);
    }
}

}  // namespace

namespace player {

bool MouseAim(CInstance* self) {
    const double n = Get(self, var::player_number);
    return Eq(GetGlobal(var::with_mouse), n) && Eq(GetGlobal(var::with_keyboard), n) &&
           Eq(GetGlobal(var::no_mouse), 0);
}

// Unlike mouse aim, this does not look at with_mouse: a keyboard player with
// a mouse that is not its own gets the crosshair on the mouse too, and the
// placement moves it along the aim in the same step.
void CrosshairToMouse(CInstance* self, CInstance*, const StepLocals&) {
    if (!KeyboardPlayer(self) || !Eq(GetGlobal(var::no_mouse), 0)) return;
    CInstance* crosshair = Companion(self, var::crosshair);
    SetOn(crosshair, var::x, Get(self, var::mouse_x));
    SetOn(crosshair, var::y, Get(self, var::mouse_y));
}

void AimUpdate(CInstance* self, CInstance* other, const StepLocals& s) {
    Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, 0, 0, Get(self, var::xaxis), Get(self, var::yaxis)));
    const Mode mode = ModeOf(self);
    if (mode == Mode::kMouse)
        MouseAimUpdate(self, other);
    else
        TurnedAimUpdate(self, other, s, mode);
}

void PlaceCrosshair(CInstance* self, CInstance* other, const StepLocals&) {
    CInstance* crosshair = Companion(self, var::crosshair);
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (MouseAim(self)) {
        // The mouse put the crosshair where it is.
        Set(self, var::crosshair_dir, BuiltinReal(self, other, builtin::point_direction, x, y, GetOn(crosshair, var::x),
                                                  GetOn(crosshair, var::y)));
        return;
    }
    const double fireDir = Get(self, var::fire_dir);
    const double dx = BuiltinReal(self, other, builtin::lengthdir_x, kCrosshairDistance, fireDir);
    const double dy = BuiltinReal(self, other, builtin::lengthdir_y, kCrosshairDistance, fireDir);
    SetOn(crosshair, var::x, x + kAimOffset + dx);
    SetOn(crosshair, var::y, y + kAimOffset + dy);
    // fire_dir brought into 0 to 360: the turn can leave that range.
    Set(self, var::crosshair_dir, BuiltinReal(self, other, builtin::point_direction, x, y, x + dx, y + dy));
}

}  // namespace player
