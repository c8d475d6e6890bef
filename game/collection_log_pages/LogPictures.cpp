// The pictures of the collection log's grid cells. Every cell shows the
// log's fallback picture for now.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_ShowCollectibles(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(3322);
    return result;
}
