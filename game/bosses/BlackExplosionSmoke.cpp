// The black explosion's clouds. Do nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_BlackExplosionSmokeCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_BlackExplosionSmoke(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
