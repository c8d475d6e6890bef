// An item's weight, 0 to 4: the pick lets an item of weight w through one
// draw in w + 1, so the plain finds come often and the strong ones seldom.
#include "game/common/GameScript.h"
#include "game/items/ItemPools.h"

ScriptValue* tsl_Script_ProbabilitiesItems(CInstance*, CInstance*, ScriptValue* result, int argc,
                                           ScriptValue** args) {
    using item_pools::IsOneOf;
    script::Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0.0);
    double id = -1;
    if (!item_pools::IdArgument(argc, args, id)) return result;
    if (IsOneOf(id, {0, 2, 4, 6, 11, 13, 14, 15, 17, 18, 20, 26, 37, 38, 45, 48, 56, 58, 59, 61, 62, 72, 75}))
        result->SetReal(1);
    else if (IsOneOf(id, {3, 7, 12, 16, 25, 30, 34, 35, 46, 53, 55, 65, 70}))
        result->SetReal(2);
    else if (IsOneOf(id, {42, 54}))
        result->SetReal(3);
    else if (IsOneOf(id, {5, 8, 51}))
        result->SetReal(4);
    return result;
}
