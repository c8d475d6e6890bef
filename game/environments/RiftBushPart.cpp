// A piece of a broken bush. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_RiftBushPartCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_RiftBushPart(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
