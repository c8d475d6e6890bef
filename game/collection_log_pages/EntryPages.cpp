// The entry pages of the items, artefacts, abilities, weapons, enemies and
// bosses. They draw nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_Col_Items(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Artefact(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Abilities(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Weapons(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Enemies(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Bosses(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}
