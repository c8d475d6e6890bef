// The End Step of every timed object: the animation follows the frame time,
// and the delta alarms lose the frame's time and fire their Alarm events.
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace {

// Entry i of delta_alarm as a number. A missing array or an index past its
// end is the runtime's array error, as the script's own read would raise.
// The array is looked at in its cell (every timed instance comes here for
// each of its alarms each frame); a missing cell reads as the unset value.
bool AlarmEntry(CInstance* self, int32_t i, double& left) {
    const ScriptValue* alarms = script::Peek(self, game::var::delta_alarm.slot);
    if (!alarms || alarms->Kind() != kKindArray || !alarms->arr) {
        Error_Runtime("trying to index variable that is not an array");
        return false;
    }
    const ScriptArray* array = alarms->arr;
    if (array->rowCount < 1) {
        ArrayIndex_ReportOutOfBounds(0, i, array->rowCount, true);
        return false;
    }
    if (i >= array->rows[0].length) {
        ArrayIndex_ReportOutOfBounds(0, i, array->rowCount, false);
        return false;
    }
    const ScriptValue& entry = array->rows[0].values[i];
    left = entry.Kind() == kKindReal ? entry.real : script::Get(self, game::var::delta_alarm, i);
    return true;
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
    double alarmCount = Get(self, var::delta_alarms);
    if (!Gt(alarmCount, 0.0)) return result;
    // delta_alarms is read again after each Alarm event: the event may change it.
    for (int32_t i = 0; Lt(i, alarmCount); ++i) {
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
            alarmCount = Get(self, var::delta_alarms);
        }
    }
    return result;
}
