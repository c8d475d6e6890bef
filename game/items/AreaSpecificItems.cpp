// The one area an item may be found in, or -1 for any: the red forest's
// and the dried-out lake's own finds.
#include "game/common/GameScript.h"
#include "game/items/ItemPools.h"

ScriptValue* tsl_Script_AreaSpecificItems(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    script::Frame frame(__func__);
    frame.Line(1);
    double id = -1;
    const bool known = item_pools::IdArgument(argc, args, id);
    double area = -1;
    if (known && item_pools::IsOneOf(id, {54, 60, 67})) area = 2;
    if (known && script::Eq(id, 66)) area = 3;
    result->SetReal(area);
    return result;
}
