// The delta-time object every timed object inherits from, and the pause
// protocol of the objects that honour the pause: the shared scripts and
// o_Delta's own events.
#include "game/common/GameScript.h"

namespace {

// The ids as the link bound them; read at each call, so a new start's
// binding is always the one in force.
script::DeltaIds Ids() {
    using namespace game::var;
    script::DeltaIds ids;
    ids.deltaAlarm = delta_alarm.slot;
    ids.deltaAlarms = delta_alarms.slot;
    ids.deltaImageSpeed = delta_image_speed.slot;
    ids.pauseStarted = pause_started.slot;
    const VariableRefEntry* saved[script::kDeltaAlarmCount] = {&pause_alarm0, &pause_alarm1, &pause_alarm2,
                                                              &pause_alarm3, &pause_alarm4, &pause_alarm5,
                                                              &pause_alarm6, &pause_alarm7, &pause_alarm8,
                                                              &pause_alarm9, &pause_alarm10, &pause_alarm11};
    for (int32_t i = 0; i < script::kDeltaAlarmCount; ++i) ids.pauseAlarm[i] = saved[i]->slot;
    ids.pauseImageSpeed = pause_image_speed.slot;
    ids.imageSpeed = image_speed.slot;
    ids.dtr = dtr.slot;
    ids.paused = paused.slot;
    return ids;
}

}  // namespace

ScriptValue* tsl_Script_DeltaCreate(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame("tsl_Script_DeltaCreate");
    result->SetReal(0.0);
    frame.Line(1);
    script::Delta_Create(self, Ids());
    return result;
}

ScriptValue* tsl_Script_DeltaEndStep(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame("tsl_Script_DeltaEndStep");
    result->SetReal(0.0);
    frame.Line(1);
    script::Delta_EndStep(self, Ids());
    return result;
}

ScriptValue* tsl_Script_PauseGame(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame("tsl_Script_PauseGame");
    result->SetReal(0.0);
    frame.Line(1);
    script::Pause_Freeze(self, Ids());
    return result;
}

ScriptValue* tsl_Script_UnpauseGame(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame("tsl_Script_UnpauseGame");
    result->SetReal(0.0);
    frame.Line(1);
    script::Pause_Thaw(self, Ids());
    return result;
}

ScriptValue* tsl_Script_PauseStep(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame("tsl_Script_PauseStep");
    result->SetReal(0.0);
    // The two halves are the scripts themselves, called by index as the
    // game's code calls them.
    frame.Line(1);
    script::Value r;
    if (script::Paused()) {
        frame.Line(2);
        script::Script(self, other, r, game::row::PauseGame);
    } else {
        frame.Line(4);
        script::Script(self, other, r, game::row::UnpauseGame);
    }
    return result;
}

// o_Delta's Create and End Step each run their script.
void tsl_Object_o_Delta_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame("tsl_Object_o_Delta_Create_0");
    script::Value r;
    script::Script(self, other, r, game::row::DeltaCreate);
}

void tsl_Object_o_Delta_Step_2(CInstance* self, CInstance* other) {
    script::Frame frame("tsl_Object_o_Delta_Step_2");
    script::Value r;
    script::Script(self, other, r, game::row::DeltaEndStep);
}
