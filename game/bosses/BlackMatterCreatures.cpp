// The black-matter creatures that rise from the puddles and become
// enemies. Do nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_BlackMatterFakePenguinEnd(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_BlackMatterTurnipEnd(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
