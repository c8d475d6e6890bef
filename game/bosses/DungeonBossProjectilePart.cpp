// A piece of a burst lump of the dungeon boss. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DungeonBossProjectilePartCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DungeonBossProjectilePart(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
