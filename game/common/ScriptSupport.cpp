// Helpers for compiled game code: selector writes, the delta-time alarms and
// the pause protocol shared by every object that counts time in game steps.
#include "game/common/ScriptSupport.h"

#include "engine/object/Instance.h"
#include "engine/runner/Events.h"

namespace script {

void detail::ElementOutsideArray() {
    const ArrayIndexFailureRecord& f = ArrayIndexFailure;
    ArrayIndex_ReportOutOfBounds(f.first, f.second, f.rowCount, f.rowLength < 0);
}

void WriteTo(int32_t selector, int32_t id, const ScriptValue& value, int32_t element) {
    if (selector < 0 && selector != kSelectorAll) return;
    if (id >= kVariableIdBase) {
        // Game variables: every chosen instance, and nothing when none is.
        Variable_SetSlotValue(selector, id - kVariableIdBase, element, value);
        return;
    }
    // Built-ins go through the setter road, which reports a selector that
    // chooses nothing; a write to no instance is no error here, so that case
    // is ruled out first.
    if (selector >= kSelectorFirstInstanceId) {
        const CInstance* instance = Instance_FindById(selector);
        if (!instance || instance->IsMarked()) return;
    } else {
        ScriptValue probe;
        probe.InitUnset();
        const bool found = Variable_GetValue_Id(selector, id, NoArrayIndex, probe);
        probe.Free();
        if (!found && Variable_NoInstanceFlag) return;
    }
    Variable_SetValue(selector, id, element, value);
}

void Delta_Create(CInstance* self, const DeltaIds& ids) {
    WriteReal(self, ids.deltaImageSpeed, 0.0);
    WriteReal(self, ids.deltaAlarms, 0.0);
    for (int32_t i = 0; i < kDeltaAlarmCount; ++i) WriteReal(self, ids.deltaAlarm, 0.0, i);
}

void Delta_EndStep(CInstance* self, const DeltaIds& ids) {
    const double dtr = GlobalReal(ids.dtr);
    WriteReal(self, ids.imageSpeed, ReadReal(self, ids.deltaImageSpeed) * dtr);
    // delta_alarms is read again each round: an alarm event may change it.
    for (int32_t i = 0; Lt(i, ReadReal(self, ids.deltaAlarms)); ++i) {
        if (i >= kDeltaAlarmCount) break;
        double left = ReadReal(self, ids.deltaAlarm, i);
        if (!Gt(left, 0.0)) continue;
        left -= dtr;
        WriteReal(self, ids.deltaAlarm, left, i);
        if (Le(left, 0.0)) {
            WriteReal(self, ids.deltaAlarm, 0.0, i);
            Event_Perform(self, self, kAlarmEventType, i);
        }
    }
}

void Pause_Freeze(CInstance* self, const DeltaIds& ids) {
    if (Ne(ReadReal(self, ids.pauseStarted), 0.0)) return;
    ScriptValue v;
    v.InitUnset();
    for (int32_t i = 0; i < kDeltaAlarmCount; ++i) {
        Read(self, ids.deltaAlarm, v, i);
        Write(self, ids.pauseAlarm[i], v);
        WriteReal(self, ids.deltaAlarm, -1.0, i);
    }
    Read(self, ids.deltaImageSpeed, v);
    Write(self, ids.pauseImageSpeed, v);
    v.Free();
    WriteReal(self, ids.deltaImageSpeed, 0.0);
    WriteReal(self, ids.pauseStarted, 1.0);
}

void Pause_Thaw(CInstance* self, const DeltaIds& ids) {
    if (Ne(ReadReal(self, ids.pauseStarted), 1.0)) return;
    ScriptValue v;
    v.InitUnset();
    for (int32_t i = 0; i < kDeltaAlarmCount; ++i) {
        Read(self, ids.pauseAlarm[i], v);
        Write(self, ids.deltaAlarm, v, i);
    }
    Read(self, ids.pauseImageSpeed, v);
    Write(self, ids.deltaImageSpeed, v);
    v.Free();
    WriteReal(self, ids.pauseStarted, 0.0);
}

bool Pause_Step(CInstance* self, const DeltaIds& ids) {
    if (Ne(GlobalReal(ids.paused), 0.0)) {
        Pause_Freeze(self, ids);
        return true;
    }
    Pause_Thaw(self, ids);
    return false;
}

}  // namespace script
