// The tournament boxes: one instance that times the drops of boxes in a
// tournament round. Its alarm is armed from outside; when it runs out box
// drops are allowed again. The Step is the shared pause step.
#include "game/GeneratorCalls.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_TournamentBoxesCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, game::builtin::event_inherited);
    // Only the cooldown's alarm is counted.
    frame.Line(2);
    Set(self, game::var::delta_alarms, 1);
    frame.Line(3);
    Set(self, game::var::pause_started, 0);
    return result;
}

ScriptValue* tsl_Script_TournamentBoxesAlarm0(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::SetGlobal(game::var::can_drop, 1);
    return result;
}

void tsl_Object_o_tournament_boxes_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    generator::TournamentBoxesCreate(self, other, r);
}

void tsl_Object_o_tournament_boxes_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    generator::TournamentBoxesAlarm0(self, other, r);
}
