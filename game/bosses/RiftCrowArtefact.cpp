// The artefact the crow throws to the small teal. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_RiftCrowArtefactCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_RiftCrowArtefact(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
