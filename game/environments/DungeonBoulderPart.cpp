// A piece of a broken boulder. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DungeonBoulderPartCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DungeonBoulderPart(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
