// The dried-out lake boss: its Create and its Step. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DriedOutLakeBossCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DriedOutLakeBoss(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
