// A wall boulder that launches a rolling boulder at whoever enters its zone. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DungeonWallBoulderCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DungeonWallBoulder(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DungeonWallBoulderAlarm0(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DungeonWallBoulderAlarm1(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_DungeonWallBoulderEnd(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
