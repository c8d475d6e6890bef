// Un-parks the calling instance after a pause: the saved delta alarms and
// animation speed come back exactly; nothing happens when it is not parked.
#include "game/common/GameScript.h"
#include "game/common/PauseSlots.h"

ScriptValue* tsl_Script_UnpauseGame(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (!Eq(Get(self, var::pause_started), 1.0)) return result;
    ScriptValue v;
    v.InitUnset();
    for (int32_t i = 0; i < kDeltaAlarmCount; ++i) {
        frame.Line(2);
        Read(self, pause_slots::kSavedAlarms[i]->slot, v);
        Write(self, var::delta_alarm.slot, v, i);
    }
    frame.Line(3);
    Read(self, var::pause_image_speed.slot, v);
    Write(self, var::delta_image_speed.slot, v);
    v.Free();
    frame.Line(4);
    Set(self, var::pause_started, 0.0);
    return result;
}
