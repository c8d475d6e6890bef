// A footprint of the invisible frog: it lies for a second of unpaused time,
// then fades out and goes.
#include "game/common/GameScript.h"

namespace inv_frog_feet {

// Starting from an alpha of 1, the fade takes about 50 steps at dtr 1.
constexpr double kFade = 0.02;  // alpha lost per step at dtr 1

}  // namespace inv_frog_feet

ScriptValue* tsl_Script_InvFrogFeetCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    Value r;
    Builtin(self, other, r, game::builtin::event_inherited);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    Set(self, var::pause_started, 0);
    frame.Line(3);
    // Alarm 0 ends the lying time: its script raises can_disappear, and until then the step leaves
    // alpha alone.
    Set(self, var::delta_alarm, QfSpeed(), 0);
    frame.Line(4);
    Set(self, var::can_disappear, 0);
    Set(self, var::dis_spd, inv_frog_feet::kFade);
    return result;
}

// Only raises the flag. The fade itself stays in the step, where a pause can hold it.
ScriptValue* tsl_Script_InvFrogFeetAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    Set(self, game::var::can_disappear, 1);
    return result;
}

ScriptValue* tsl_Script_InvFrogFeet(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0);
    const double dt = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (!Eq(Get(self, var::can_disappear), 1)) return result;
    frame.Line(4);
    // Scaled by the frame time, so at dtr 2 one step takes off 0.04 and the fade lasts equally
    // long.
    const double alpha = Get(self, var::image_alpha) - Get(self, var::dis_spd) * dt;
    // An alpha of 0 or less is not stored; the footprint is destroyed in that same step instead.
    if (Gt(alpha, 0)) {
        Set(self, var::image_alpha, alpha);
    } else {
        Value r;
        Builtin(self, other, r, game::builtin::instance_destroy);
    }
    return result;
}
