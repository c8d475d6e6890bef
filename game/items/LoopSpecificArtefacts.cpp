// The first loop an artefact may be found in: the leech waits for the second.
#include "game/common/GameScript.h"
#include "game/items/ItemPools.h"

ScriptValue* tsl_Script_LoopSpecificArtefacts(CInstance*, CInstance*, ScriptValue* result,
                                              int argc, ScriptValue** args) {
    script::Frame frame(__func__);
    frame.Line(1);
    double id = -1;
    const bool known = item_pools::IdArgument(argc, args, id);
    result->SetReal(known && script::Eq(id, 1052) ? 2 : 1);
    return result;
}
