// The red forest boss's attack state: its crystals and its thrown rocks. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_RedForestBossAttackState(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
