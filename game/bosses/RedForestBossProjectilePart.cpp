// A piece of a broken rock of the red forest boss. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_RedForestBossProjectilePartCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_RedForestBossProjectilePart(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
