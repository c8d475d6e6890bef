// The page the heroes from mods share. It draws nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_Col_Char_Custom(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}
