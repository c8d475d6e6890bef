// Whether an artefact needs a partner: 1 for the co-op artefacts, else 0.
#include "game/ItemsCalls.h"
#include "game/common/GameScript.h"
#include "game/items/ItemPools.h"

ScriptValue* tsl_Script_CoopArtefacts(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const items::CoopArtefactsParams params(argc, args);
    script::Frame frame(__func__);
    frame.Line(1);
    double id = -1;
    const bool known = item_pools::IdArgument(params.id(), id);
    result->SetReal(known && item_pools::IsOneOf(id, item_pools::kCoopArtefacts) ? 1 : 0);
    return result;
}
