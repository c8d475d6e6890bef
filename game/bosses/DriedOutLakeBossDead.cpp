// The dried-out lake boss's dead body. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DriedOutLakeBossDeadCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DriedOutLakeBossDead(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DriedOutLakeBossDeadEnd(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
