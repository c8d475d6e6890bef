// The pages of the ten built-in heroes. They draw nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_Col_Char_Duck(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Char_Platypus(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Char_Bluebird(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Char_Chicken(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Char_Parrot(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Char_Penguin(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Char_Seagull(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Char_Egg(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Char_Enigma(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

ScriptValue* tsl_Script_Col_Char_Slacker(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}
