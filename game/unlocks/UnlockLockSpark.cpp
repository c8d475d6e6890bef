// One of the sparks that fly off an opening lock: it spins, slows and
// shrinks away.
#include "game/unlocks/UnlockCommon.h"

namespace unlock_lock_spark {

constexpr double kSlowing = 0.88;  // speed kept per reference step
// Starting at 0.8 to 1 and losing 0.03 to 0.06 per reference step, a spark lasts roughly 12 to 30
// steps at a dt of 1.
constexpr double kGoneAt = 0.1;    // size at which it vanishes

}  // namespace unlock_lock_spark

ScriptValue* tsl_Script_UnlockLockSparkCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::size, RandomRange(self, other, 0.8, 1));
    Set(self, var::image_angle, Irandom(self, other, 359));
    // Picks from a list without 0, so every spark turns, one way or the other.
    Set(self, var::rot, BuiltinReal(self, other, game::builtin::choose, -3, -2, 2, 3));
    Set(self, var::dir, Irandom(self, other, 359));
    Set(self, var::spd, RandomRange(self, other, 1, 5));
    Set(self, var::scale_down, RandomRange(self, other, 0.03, 0.06));
    return result;
}

ScriptValue* tsl_Script_UnlockLockSpark(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dt = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double spd = Get(self, var::spd);
    unlock_common::Move(self, other, spd * dt, Get(self, var::dir));
    frame.Line(4);
    // The turn is per step, not per reference step.
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot));
    frame.Line(5);
    // The power of dt makes the slowing depend on elapsed time, not on the number of steps. After
    // 10 reference steps about 28% of the speed is left, so a spark starting at 5 is down to about
    // 1.4.
    Set(self, var::spd, spd * script::BuiltinReal(self, other, game::builtin::power, unlock_lock_spark::kSlowing, dt));
    frame.Line(6);
    const double size = Get(self, var::size) - Get(self, var::scale_down) * dt;
    // Tested before the new size is stored or used as a scale, so a spark is never scaled to zero
    // or to a negative, mirrored size.
    if (Le(size, unlock_lock_spark::kGoneAt)) {
        effect_common::Destroy(self, other);
        return result;
    }
    Set(self, var::size, size);
    // The Create code only stores size; the scale follows it from the first unpaused step on.
    unlock_common::SetScale(self, size, size);
    return result;
}
