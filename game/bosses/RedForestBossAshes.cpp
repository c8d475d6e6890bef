// The red forest boss's ashes and their smoke. Do nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_RedForestBossAshesCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_RedForestBossAshesSmokeEnd(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
