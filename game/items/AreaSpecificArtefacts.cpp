// The one area an artefact may be found in, or -1 for any: the spore of
// the red forest and the plant of the swamp.
#include "game/common/GameScript.h"
#include "game/items/ItemPools.h"

ScriptValue* tsl_Script_AreaSpecificArtefacts(CInstance*, CInstance*, ScriptValue* result,
                                              int argc, ScriptValue** args) {
    script::Frame frame(__func__);
    frame.Line(1);
    double id = -1;
    const bool known = item_pools::IdArgument(argc, args, id);
    double area = -1;
    if (known && script::Eq(id, 1031)) area = 2;
    if (known && script::Eq(id, 1046)) area = 0;
    result->SetReal(area);
    return result;
}
