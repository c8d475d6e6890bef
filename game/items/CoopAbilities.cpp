// Whether an ability needs a partner: only the assist does.
#include "game/ItemsCalls.h"
#include "game/common/GameScript.h"
#include "game/items/ItemPools.h"

ScriptValue* tsl_Script_CoopAbilities(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const items::CoopAbilitiesParams params(argc, args);
    script::Frame frame(__func__);
    frame.Line(1);
    double id = -1;
    const bool known = item_pools::IdArgument(params.id(), id);
    result->SetReal(known && script::Eq(id, 812) ? 1 : 0);
    return result;
}
