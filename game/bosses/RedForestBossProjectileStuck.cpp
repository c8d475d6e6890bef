// A rock of the red forest boss stuck in the ground. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_RedForestBossProjectileStuckCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_RedForestBossProjectileStuckDestroy(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
