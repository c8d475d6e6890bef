// The one area an ability may be found in: every ability is found anywhere.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_AreaSpecificAbilities(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    frame.Line(1);
    result->SetReal(-1);
    return result;
}
