// Parks the calling instance for a pause: its delta alarms and animation
// speed are saved and held at -1 and 0; once per pause, so a second call
// keeps what the first one saved.
#include "game/common/GameScript.h"

namespace {

// The twelve save slots are separate variables, one per delta alarm.
const VariableRefEntry* const kSaved[script::kDeltaAlarmCount] = {
    &game::var::pause_alarm0, &game::var::pause_alarm1, &game::var::pause_alarm2,  &game::var::pause_alarm3,
    &game::var::pause_alarm4, &game::var::pause_alarm5, &game::var::pause_alarm6,  &game::var::pause_alarm7,
    &game::var::pause_alarm8, &game::var::pause_alarm9, &game::var::pause_alarm10, &game::var::pause_alarm11};

}  // namespace

ScriptValue* tsl_Script_PauseGame(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame("tsl_Script_PauseGame");
    result->SetReal(0.0);
    frame.Line(1);
    if (!Eq(Get(self, var::pause_started), 0.0)) return result;
    // Values are copied as they stand (a text or an unset entry comes back as it was).
    ScriptValue v;
    v.InitUnset();
    for (int32_t i = 0; i < kDeltaAlarmCount; ++i) {
        frame.Line(2);
        Read(self, var::delta_alarm.slot, v, i);
        Write(self, kSaved[i]->slot, v);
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
