// A big block of the dungeon grown with glowing plants. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_GlowingPlantBigCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_GlowingPlantBig(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
