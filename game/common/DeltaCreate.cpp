// The set-up every timed object inherits from o_Delta: twelve idle delta
// alarms, none counted yet, and no animation.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DeltaCreate(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::delta_image_speed, 0.0);
    frame.Line(2);
    Set(self, var::delta_alarms, 0.0);
    frame.Line(3);
    // Writing entry 11 last would make the array as well; each is written so
    // every entry holds a number.
    for (int32_t i = 0; i < kDeltaAlarmCount; ++i) Set(self, var::delta_alarm, 0.0, i);
    return result;
}
