// The rift boss's attack state: its choice of attack and the run, jump,
// vomit and throw. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_EvilTealAttackState(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
