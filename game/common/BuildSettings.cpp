// The settings this build of the game is made with, set once when the game
// starts (the global initialisation list runs it with the global instance,
// before the first room).
#include "game/common/GameScript.h"

// This build is sold without copy protection: the game's checks of drm_free
// take their free path everywhere.
ScriptValue* tsl_Script_BuildSettings(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::SetGlobal(game::var::drm_free, 1.0);
    return result;
}
