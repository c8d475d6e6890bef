// A bug that swarms about a glowing plant. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_GlowingPlantBugsCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_GlowingPlantBugs(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_GlowingPlantBugsAlarm0(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
