// The small teal's shadow. Does nothing yet.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_SmallTealShadowCreate(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
ScriptValue* tsl_Script_SmallTealShadowDraw(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
