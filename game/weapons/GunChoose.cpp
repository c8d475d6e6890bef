// A chest's weapon: the player's own pool shuffled by the engine's random
// draws (not the run's seed), then the first weapon in it that the player
// does not hold and the collection log does not keep locked, else the last
// one read. It only reorders the pool; the caller sets the gun.
#include "game/CollectionLogCalls.h"
#include "game/common/GameScript.h"

namespace {

constexpr double kWeaponColumn = 3;  // the weapons' column of the collection-log locks

}  // namespace

ScriptValue* tsl_Script_GunChoose(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const double pool = Get(self, var::tournament_guns);
    const double held = Get(self, var::gun);
    frame.Line(1);
    Builtin(self, other, r, builtin::ds_list_shuffle, pool);
    frame.Line(2);
    const double size = BuiltinReal(self, other, builtin::ds_list_size, pool);
    // An empty pool has no weapon to offer: the player keeps the one it holds.
    if (!Gt(size, 0)) {
        result->SetReal(held);
        return result;
    }
    const double locks = GetGlobal(var::log_locked);
    double candidate = 0;
    for (double i = 0;;) {
        candidate = BuiltinReal(self, other, builtin::ds_list_find_value, pool, i);
        i += 1;
        if (Ne(candidate, held)) {
            const double row = collection_log::WeaponLogNumber(self, other, {.weapon = candidate});
            Builtin(self, other, r, builtin::ds_grid_get, locks, kWeaponColumn, row);
            // Only a cell of 1 locks; anything else, a cell outside the grid too, does not.
            if (!(IsNumber(*r) && Eq(r.Real(), 1))) break;
        }
        if (!Lt(i, size)) break;
    }
    frame.Line(3);
    result->SetReal(candidate);
    return result;
}
