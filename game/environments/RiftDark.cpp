// The rift's darkness: its dark patches. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_RiftDarkCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
