// The move state's facing, mud factor and per-axis acceleration.
#include <algorithm>
#include <cmath>

#include "game/common/EngineParts.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMudPuddle = game::object::o_mud_puddle;
constexpr double kNoOne = -4;
constexpr double kDeadZone = 0.4;      // |xaxis| + |yaxis| below it is no input
constexpr double kFullInput = 0.9;     // an axis below it accelerates slowly
constexpr double kSlowAccel = 0.33;
constexpr double kMudFactor = 0.5;
constexpr double kMudTopMargin = 8;  // only the lower body wades

// What differs between the two axes.
struct AxisSpec {
    const VariableRefEntry& input;
    const VariableRefEntry& speed;
    const BuiltinRefEntry& lengthdir;
    double MoveLocals::*accMp;
    double MoveLocals::*moving;
    int32_t line;  // the first statement of the axis
};

// One axis: with input outside the dead zone, accelerate towards the cap
// that follows the input direction (a reversal past the cap snaps to it);
// without, decelerate to rest, never beyond 0.
void Axis(CInstance* self, CInstance* other, MoveLocals& m, const AxisSpec& a, double sum) {
    using namespace script;
    MoveLine(a.line);
    m.*a.accMp = 1;
    const double input = Get(self, a.input);
    MoveLine(a.line + 1);
    if (Ne(input, 0) && Ge(sum, kDeadZone)) {
        MoveLine(a.line + 2);
        if (Lt(std::fabs(input), kFullInput)) {
            MoveLine(a.line + 3);
            m.*a.accMp = kSlowAccel;
        }
        MoveLine(a.line + 4);
        const double next = Get(self, a.speed) + Math_Sign(input) * Get(self, var::player_acc) * (m.*a.accMp) * m.dt;
        const double cap = BuiltinReal(self, other, a.lengthdir, Get(self, var::player_speed) * Get(self, var::mud_mp),
                                       Get(self, var::dir));
        if (Lt(std::fabs(next), std::fabs(cap))) {
            MoveLine(a.line + 5);
            Set(self, a.speed, next);
        } else {
            MoveLine(a.line + 6);
            Set(self, a.speed, cap);
        }
        MoveLine(a.line + 7);
        m.*a.moving = 1;
        return;
    }
    const double deacc = Get(self, var::player_deacc) * m.dt;
    MoveLine(a.line + 9);
    if (Gt(Get(self, a.speed), 0)) {
        MoveLine(a.line + 10);
        Set(self, a.speed, Get(self, a.speed) - deacc);
        MoveLine(a.line + 11);
        Set(self, a.speed, std::max(Get(self, a.speed), 0.0));
    }
    MoveLine(a.line + 12);
    if (Lt(Get(self, a.speed), 0)) {
        MoveLine(a.line + 13);
        Set(self, a.speed, Get(self, a.speed) + deacc);
        MoveLine(a.line + 14);
        Set(self, a.speed, std::min(Get(self, a.speed), 0.0));
    }
}

// An instance id the player keeps that names a live instance.
bool Live(CInstance* self, CInstance* other, double id) {
    return id >= kFirstInstanceId && script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, id));
}

}  // namespace

// Faces the aim: the keyboard player's own mouse, else an aim input off the
// vertical, else the way the gun is turned. A crosshair straight above or
// below gives no side, and a crosshair or gun that is gone none either: the
// player then keeps its facing.
void Facing(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    MoveLine(3);
    const double n = Get(self, var::player_number);
    if (Eq(GetGlobal(var::with_mouse), n) && Eq(GetGlobal(var::with_keyboard), n) && Eq(GetGlobal(var::no_mouse), 0)) {
        MoveLine(4);
        const double d = BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y),
                                     Get(self, var::mouse_x), Get(self, var::mouse_y));
        MoveLine(5);
        Set(self, var::image_xscale, (Ge(d, 0) && Le(d, 90)) || Gt(d, 270) ? -1 : 1);
        return;
    }
    MoveLine(8);
    const double fx = Get(self, var::fire_xaxis), fy = Get(self, var::fire_yaxis);
    if (Math_Sign(fx) != 0 && Ge(std::fabs(fx) + std::fabs(fy), kDeadZone)) {
        MoveLine(9);
        const double crosshairId = Get(self, var::crosshair);
        if (!Live(self, other, crosshairId)) return;
        const int32_t crosshair = static_cast<int32_t>(crosshairId);
        const double d = BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y),
                                     GetOf(crosshair, var::x), GetOf(crosshair, var::y));
        const double side = Math_Sign(BuiltinReal(self, other, builtin::lengthdir_x, 1, d));
        if (side != 0) Set(self, var::image_xscale, -side);
        return;
    }
    MoveLine(12);
    const double gun = Get(self, var::player_gun);
    if (Live(self, other, gun)) Set(self, var::image_xscale, GetOf(static_cast<int32_t>(gun), var::image_yscale));
}

// The speed factor of the step, from where the player stands before moving:
// halved while the lower body (the box without its top 8 pixels) meets mud.
void MudFactor(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    MoveLine(27);
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kMudPuddle))) {
        MoveLine(28);
        Set(self, var::mud_mp, 1);
        return;
    }
    MoveLine(30);
    const double hit = BuiltinReal(self, other, builtin::collision_rectangle, Get(self, var::bbox_left),
                                   Get(self, var::bbox_top) + kMudTopMargin, Get(self, var::bbox_right),
                                   Get(self, var::bbox_bottom), kMudPuddle, 1, 1);
    MoveLine(Ne(hit, kNoOne) ? 31 : 33);
    Set(self, var::mud_mp, Ne(hit, kNoOne) ? kMudFactor : 1);
}

// The horizontal axis, then the vertical one; the flags say which input
// drove its axis this step (the firing sections read them).
void Acceleration(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    MoveLine(36);
    m.moving_x = 0;
    MoveLine(37);
    m.moving_y = 0;
    const double sum = std::fabs(Get(self, var::xaxis)) + std::fabs(Get(self, var::yaxis));
    // moving_x = 1 is statement 49, moving_y = 1 statement 65.
    Axis(self, other, m, {var::xaxis, var::player_speed_x, builtin::lengthdir_x, &MoveLocals::acc_mp_x,
                          &MoveLocals::moving_x, 42}, sum);
    Axis(self, other, m, {var::yaxis, var::player_speed_y, builtin::lengthdir_y, &MoveLocals::acc_mp_y,
                          &MoveLocals::moving_y, 58}, sum);
}

}  // namespace player_states
