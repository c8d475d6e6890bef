// A piece of blast debris: it hops away on the shared bounce motion and ends
// with its animation or its last bounce.
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"

// Sets a piece of debris bouncing, hops it on each step that a pause does not hold, and clears its
// alarm_on flag when the alarm fires. The motion itself lives in effect_common: StartRandomBounce
// must have run in the Create before Hop is called in the Step.
ScriptValue* tsl_Script_ExplosionParticleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Runs ahead of the assignments below, so the values set here are the ones that stand.
    event_rows::Inherited(self, other);
    Set(self, var::delta_alarms, 1);
    Set(self, var::pause_started, 0);
    Set(self, var::delta_image_speed, RandomRange(self, other, 0.1, 0.15));
    // The engine draws lower depths in front: a piece at y 200 gets -200 and covers one at y 150.
    Set(self, var::depth, -Get(self, var::y));
    frame.Line(2);
    effect_common::StartRandomBounce(self, other, {0.3, 0.5, 0.87, 0.9, 1.08, 1.12}, 3, 42, 1, 0);
    return result;
}

ScriptValue* tsl_Script_ExplosionParticle(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    // A held step returns before Hop, so the piece stays where it is until the pause ends.
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    effect_common::Hop(self, other);
    return result;
}

ScriptValue* tsl_Script_ExplosionParticleAlarm(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::alarm_on, 0);
    return result;
}
