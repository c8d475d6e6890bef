// A run's pools, full again: every item, ability and artefact in ascending
// id order, the order the pick's seeded position draws rely on.
#include "game/common/GameScript.h"

namespace {

// Empties the three global pool lists and refills them with consecutive ids, changing each list in
// place through the id its global holds. All clearing comes before the filling because ds_list_add
// appends: without it, a second call would leave every id in twice.
void Fill(CInstance* self, CInstance* other, const VariableRefEntry& pool, int32_t first, int32_t last) {
    using namespace script;
    Value list, r;
    ReadGlobal(pool.slot, *list);
    // Both ends are included, so 800 to 813 adds 14 ids.
    for (int32_t id = first; id <= last; ++id) Builtin(self, other, r, game::builtin::ds_list_add, list, id);
}

void Clear(CInstance* self, CInstance* other, const VariableRefEntry& pool) {
    using namespace script;
    Value list, r;
    ReadGlobal(pool.slot, *list);
    Builtin(self, other, r, game::builtin::ds_list_clear, list);
}

}  // namespace

ScriptValue* tsl_Script_ItemsAvailable(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    namespace var = game::var;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Clear(self, other, var::items_available);
    frame.Line(2);
    Clear(self, other, var::artefacts_available);
    frame.Line(3);
    Clear(self, other, var::abilities_available);
    frame.Line(4);
    // Starting at 0 in an emptied list puts each item at the position equal to its id, until
    // something is removed.
    Fill(self, other, var::items_available, 0, 76);
    frame.Line(5);
    Fill(self, other, var::abilities_available, 800, 813);
    frame.Line(6);
    Fill(self, other, var::artefacts_available, 1000, 1074);
    return result;
}
