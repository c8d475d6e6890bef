// Un-parks the calling instance after a pause: the saved delta alarms and
// animation speed come back exactly; nothing happens when it is not parked.
#include "game/common/GameScript.h"

namespace {

const VariableRefEntry* const kSaved[script::kDeltaAlarmCount] = {
    &game::var::pause_alarm0, &game::var::pause_alarm1, &game::var::pause_alarm2,  &game::var::pause_alarm3,
    &game::var::pause_alarm4, &game::var::pause_alarm5, &game::var::pause_alarm6,  &game::var::pause_alarm7,
    &game::var::pause_alarm8, &game::var::pause_alarm9, &game::var::pause_alarm10, &game::var::pause_alarm11};

}  // namespace

ScriptValue* tsl_Script_UnpauseGame(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame("tsl_Script_UnpauseGame");
    result->SetReal(0.0);
    frame.Line(1);
    if (!Eq(Get(self, var::pause_started), 1.0)) return result;
    ScriptValue v;
    v.InitUnset();
    for (int32_t i = 0; i < kDeltaAlarmCount; ++i) {
        frame.Line(2);
        Read(self, kSaved[i]->slot, v);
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
