// A breakable bush of the rift. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_RiftBushCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_RiftBushDestroy(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
