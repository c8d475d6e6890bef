// A dark disc that grows to a random radius, then drifts, slows and shrinks
// away, telling its owner (if it has one) when it is gone.
#include "game/unlocks/UnlockCommon.h"

namespace unlock_lock_circle {

// Pixels of radius added per reference step, so a max_radius of 15 to 25 is reached in 3 to 5
// steps at a dt of 1.
constexpr double kGrow = 5;        // radius per reference step while it grows
constexpr double kSlowing = 0.97;  // speed kept per reference step

}  // namespace unlock_lock_circle

ScriptValue* tsl_Script_UnlockLockCircleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::owner, unlock_common::kNoOne);
    Set(self, var::radius, 0);
    Set(self, var::max_radius, IrandomRange(self, other, 15, 25));
    Set(self, var::dir, Irandom(self, other, 359));
    Set(self, var::spd, RandomRange(self, other, 0.4, 2.5));
    // Shrink in radius per reference step. At a dt of 1 a disc of 15 losing 0.45 is gone in 34
    // steps, one of 25 losing 0.25 in about 100.
    Set(self, var::scale_down, RandomRange(self, other, 0.25, 0.45));
    Set(self, var::start_x, 272);
    Set(self, var::start_y, 183);
    Set(self, var::appear, 1);
    return result;
}

ScriptValue* tsl_Script_UnlockLockCircle(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using namespace unlock_lock_circle;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dt = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double radius = Get(self, var::radius);
    if (Eq(Get(self, var::appear), 1)) {
        const double max = Get(self, var::max_radius);
        // Clamps the last growth step: at radius 15 with a max of 18 and a dt of 1, 20 would
        // overshoot, so 18 is stored and appear drops to 0. The return below means drifting starts
        // on the next step.
        if (Ge(radius + kGrow * dt, max)) {
            Set(self, var::radius, max);
            Set(self, var::appear, 0);
        } else {
            Set(self, var::radius, radius + kGrow * dt);
        }
        return result;
    }
    frame.Line(4);
    const double spd = Get(self, var::spd);
    unlock_common::Move(self, other, spd * dt, Get(self, var::dir));
    // Raising the factor to dt keeps the slowing independent of the frame rate: two steps of dt
    // 0.5 multiply to the same 0.97 as one step of dt 1. The move above still used the speed from
    // before this slowing.
    Set(self, var::spd, spd * script::BuiltinReal(self, other, game::builtin::power, kSlowing, dt));
    frame.Line(5);
    const double next = radius - Get(self, var::scale_down) * dt;
    // Only a radius above zero is stored, so the draw code never gets a negative one.
    if (!Le(next, 0)) {
        Set(self, var::radius, next);
        return result;
    }
    const double owner = Get(self, var::owner);
    // The owner may have gone before its circle, so it is looked up before its counter is touched.
    // This branch is reached once per circle, because Destroy follows, and so each circle adds
    // exactly 1 to circle_spawn.
    if (Ne(owner, unlock_common::kNoOne) && effect_common::Exists(self, other, owner))
        SetOf(int32_t(owner), var::circle_spawn, GetOf(int32_t(owner), var::circle_spawn) + 1);
    effect_common::Destroy(self, other);
    return result;
}

ScriptValue* tsl_Script_UnlockLockCircleDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double colour = BuiltinReal(self, other, game::builtin::make_color_rgb, 38, 22, 56);
    unlock_common::Call(self, other, game::builtin::draw_circle_color, Get(self, var::x), Get(self, var::y),
                        Get(self, var::radius), colour, colour, 0);
    return result;
}
