// A run of one player: the items and artefacts that only mean something with
// a partner leave the pools.
#include "game/common/GameScript.h"
#include "game/items/ItemPools.h"

ScriptValue* tsl_Script_ItemsCoopUnavailable(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    namespace var = game::var;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    item_pools::Remove(self, other, var::items_available, {9, 29, 36, 63, 64, 69, 73, 76});
    frame.Line(2);
    item_pools::Remove(self, other, var::artefacts_available, item_pools::kCoopArtefacts);
    return result;
}
