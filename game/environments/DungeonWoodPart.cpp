// A piece of a broken crate. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DungeonWoodPartCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DungeonWoodPart(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
