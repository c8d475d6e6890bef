// The fallen rift boss: the final-hit scene and its escape. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_EvilTealDieState(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
