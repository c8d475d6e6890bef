// The whole Create of the pausable effects: the parent's Create (reaching
// o_Delta's set-up), then not parked.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_PauseCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    return result;
}
