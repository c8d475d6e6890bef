// tsl_Script_Bullet: a script of the bullets that nothing calls; it
// does nothing and returns 0.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_Bullet(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    return result;
}
