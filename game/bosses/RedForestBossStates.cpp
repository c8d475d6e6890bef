// The red forest boss's appear, idle and die states. Do nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_RedForestBossAppearState(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_RedForestBossIdleState(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_RedForestBossDieState(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
