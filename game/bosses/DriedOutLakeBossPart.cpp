// A lump of the dried-out lake boss. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DriedOutLakeBossPartCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DriedOutLakeBossPart(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
