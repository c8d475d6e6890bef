// The end credits' pages. Draws nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_EndCreditsDraw(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
