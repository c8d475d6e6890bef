// The runner's trail mote: it drifts slowly off the runner's heading and is
// gone when its animation has played once.
#include "game/common/EffectCommon.h"

// Gives the mote a random speed at creation, turns its heading a little on the first step that
// runs, and from then on moves it along that heading until the end script destroys it. The flag
// first_time links the first two stages: Create sets it, and the step clears it once the turn is
// made. Position, heading and speed live on the instance, so nothing is kept here between calls.
ScriptValue* tsl_Script_HiddenDoorSparkRun2Create(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::delta_image_speed, 0.2);
    Set(self, var::first_time, 1);
    Set(self, var::dir, 0);
    Set(self, var::spd, effect_common::RandomRange(self, other, 0.1, 0.3));
    return result;
}

ScriptValue* tsl_Script_HiddenDoorSparkRun2(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dt = Dtr();
    // A paused step returns before first_time is read, so the turn stays pending until play
    // resumes.
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // The runner sets the heading after the Create: the jitter waits for it.
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        // Adds to the heading instead of replacing it: 180 becomes something from 175 to 185.
        Set(self, var::dir, Get(self, var::dir) + effect_common::IrandomRange(self, other, -5, 5));
        return result;
    }
    frame.Line(4);
    // Speed counts per unit of frame time: 0.2 with a dt of 2 moves 0.4 pixels.
    const double dir = Get(self, var::dir), step = Get(self, var::spd) * dt;
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, step, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, step, dir));
    return result;
}

ScriptValue* tsl_Script_HiddenDoorSparkRun2End(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    effect_common::Destroy(self, other);
    return result;
}
