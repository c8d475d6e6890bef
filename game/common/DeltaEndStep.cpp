// The End Step of every timed object: the animation follows the frame time,
// and the delta alarms lose the frame's time and fire their Alarm events.
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace {

// Entry i of delta_alarm as a number. A missing array or an index past its
// end is the runtime's array error, as the script's own read would raise.
bool AlarmEntry(CInstance* self, int32_t i, double& left) {
    ScriptValue alarms;
    alarms.InitUnset();
    script::Read(self, game::var::delta_alarm.slot, alarms);
    bool ok = false;
    if (alarms.Kind() != kKindArray || !alarms.arr) {
        Error_Runtime("trying to index variable that is not an array");
    } else if (alarms.arr->rowCount < 1) {
        Error_Runtime("first index out of bounds request %d maximum size is %d", 0, alarms.arr->rowCount);
    } else if (i >= alarms.arr->rows[0].length) {
        Error_Runtime("second index out of bounds request %d,%d maximum size is %d", 0, i, alarms.arr->rowCount);
    } else {
        ok = true;
    }
    alarms.Free();
    if (ok) left = script::Get(self, game::var::delta_alarm, i);
    return ok;
}

}  // namespace

ScriptValue* tsl_Script_DeltaEndStep(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    // One frame time for the whole End Step, whatever an Alarm event does to dtr.
    frame.Line(1);
    const double dt = Dtr();
    frame.Line(2);
    Set(self, var::image_speed, Get(self, var::delta_image_speed) * dt);
    frame.Line(3);
    if (!Gt(Get(self, var::delta_alarms), 0.0)) return result;
    // delta_alarms is read again before each entry: an Alarm event may change it.
    for (int32_t i = 0; Lt(i, Get(self, var::delta_alarms)); ++i) {
        frame.Line(4);
        double left = 0.0;
        if (!AlarmEntry(self, i, left)) return result;
        if (!Gt(left, 0.0)) continue;
        frame.Line(5);
        left -= dt;
        Set(self, var::delta_alarm, left, i);
        frame.Line(6);
        if (Le(left, 0.0)) {
            // Reset before the event, so the event may arm its alarm again.
            Set(self, var::delta_alarm, 0.0, i);
            frame.Line(7);
            Value r;
            Builtin(self, other, r, builtin::event_perform, double(kAlarmEventType), double(i));
            // An instance its Alarm event destroyed counts nothing more.
            if (self->IsMarked()) return result;
        }
    }
    return result;
}
