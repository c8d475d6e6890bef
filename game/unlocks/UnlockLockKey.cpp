// A plain key picture that only holds still while the game is paused.
#include "game/common/EventRows.h"
#include "game/unlocks/UnlockCommon.h"

ScriptValue* tsl_Script_UnlockLockKeyCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    frame.Line(2);
    script::Set(self, game::var::pause_started, 0);
    return result;
}

ScriptValue* tsl_Script_UnlockLockKey(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::HeldByPause(self, other, frame);
    return result;
}
