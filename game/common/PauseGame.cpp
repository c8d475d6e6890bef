// Parks the calling instance for a pause: its delta alarms and animation
// speed are saved and held at -1 and 0; once per pause, so a second call
// keeps what the first one saved.
#include "game/common/GameScript.h"
#include "game/common/PauseSlots.h"

ScriptValue* tsl_Script_PauseGame(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (!Eq(Get(self, var::pause_started), 0.0)) return result;
    // Values are copied as they stand (a text or an unset entry comes back as it was).
    ScriptValue v;
    v.InitUnset();
    for (int32_t i = 0; i < kDeltaAlarmCount; ++i) {
        frame.Line(2);
        Read(self, var::delta_alarm.slot, v, i);
        Write(self, pause_slots::kSavedAlarms[i]->slot, v);
        frame.Line(3);
        Set(self, var::delta_alarm, -1.0, i);
    }
    frame.Line(4);
    Read(self, var::delta_image_speed.slot, v);
    Write(self, var::pause_image_speed.slot, v);
    v.Free();
    frame.Line(5);
    Set(self, var::delta_image_speed, 0.0);
    frame.Line(6);
    Set(self, var::pause_started, 1.0);
    return result;
}
