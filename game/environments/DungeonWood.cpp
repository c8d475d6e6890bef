// A breakable wooden crate of the dungeon. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DungeonWoodCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DungeonWoodDestroy(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DungeonWood(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
