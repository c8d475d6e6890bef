// The whole Step of the pausable effects: parked while the game is paused,
// un-parked as soon as it is not.
#include "game/CommonCalls.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_PauseStep(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Value r;
    if (Eq(GetGlobal(game::var::paused), 0.0)) {
        frame.Line(2);
        common::UnpauseGame(self, other, r);
    } else {
        frame.Line(4);
        common::PauseGame(self, other, r);
    }
    return result;
}
