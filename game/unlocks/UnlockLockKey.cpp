// A plain key picture that only holds still while the game is paused.
#include "game/unlocks/UnlockCommon.h"

ScriptValue* tsl_Script_UnlockLockKeyCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_UnlockLockKey(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::HeldByPause(self, other, frame);
    return result;
}
