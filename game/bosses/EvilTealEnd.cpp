// What the rift boss does when one of its animations ends, its defeat among
// them. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_EvilTealEnd(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
