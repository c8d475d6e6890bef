// The first loop an item may be found in: every item from the first.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_LoopSpecificItems(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    frame.Line(1);
    result->SetReal(1);
    return result;
}
