// A shard thrown from the red forest boss's crystals. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_RedForestBossCrystalPartCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_RedForestBossCrystalPart(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
