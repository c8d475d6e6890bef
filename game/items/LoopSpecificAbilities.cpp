// The first loop an ability may be found in: every ability from the first.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_LoopSpecificAbilities(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    frame.Line(1);
    result->SetReal(1);
    return result;
}
