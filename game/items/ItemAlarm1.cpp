// The pickup's alarm 1: the next spark or fume may come.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_ItemAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::spawn_fumes, 1);
    return result;
}
