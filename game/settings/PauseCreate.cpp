// The whole Create of the pausable effects: the parent's Create (reaching
// o_Delta's set-up), then not parked.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_PauseCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Value r;
    Builtin(self, other, r, game::builtin::event_inherited);
    frame.Line(2);
    Set(self, game::var::pause_started, 0.0);
    return result;
}
