// A rolling boulder launched from a wall boulder. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DungeonBoulderCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DungeonBoulder(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DungeonBoulderDestroy(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
