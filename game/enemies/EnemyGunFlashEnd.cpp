// The end of the muzzle flash's animation hides it until the next shot shows
// it again; it stays where it is, with its sprite and frame.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_EnemyGunFlashEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::visible, 0);
    return result;
}
