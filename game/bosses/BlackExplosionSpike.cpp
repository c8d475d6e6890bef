// The black explosion's spikes. Do nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_BlackExplosionSpikeCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_BlackExplosionSpike(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
