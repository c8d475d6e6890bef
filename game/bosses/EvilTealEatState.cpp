// The rift boss eating from a pile. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_EvilTealEatState(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
