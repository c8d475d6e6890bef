// The floor opening under a tail of the dungeon boss. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DungeonBossTailGroundCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DungeonBossTailGroundEnd(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
