// The pickup's alarm 0: the wait between two pulses is over.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_ItemAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::scale_phase, 1);
    return result;
}
