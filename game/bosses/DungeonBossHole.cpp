// The dungeon boss's hole. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DungeonBossHoleCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DungeonBossHole(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
