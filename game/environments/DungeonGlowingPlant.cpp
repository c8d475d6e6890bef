// A glowing wall plant of the dungeon with its light. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_GlowingPlantCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_GlowingPlant(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
