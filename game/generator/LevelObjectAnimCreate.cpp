// An animated level object starts still, with no delta alarm running: its
// children set a speed or arm an alarm when they want one.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_LevelObjectAnimCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, game::builtin::event_inherited);
    frame.Line(2);
    Set(self, var::delta_image_speed, 0.0);
    frame.Line(3);
    Set(self, var::delta_alarms, 0.0);
    frame.Line(4);
    // Entry by entry, so that a missing or shorter array gets all twelve and a
    // longer one keeps what lies past them.
    for (int32_t i = 0; i < kDeltaAlarmCount; ++i) Set(self, var::delta_alarm, 0.0, i);
    return result;
}
