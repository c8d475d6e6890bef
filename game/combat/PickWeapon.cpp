// A weapon drawn from the run's seeded generator among those the collection
// log shows unlocked, other than one left out, as its item id.
#include "game/CollectionLogCalls.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"

namespace pick_weapon {

constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kWeaponFamily = 3;      // collectibles_count's entry and log_locked's column of the weapons
constexpr double kFirstWeaponItem = 600;  // the pistol, weapon 0

// True when the collection log shows weapon w unlocked.
bool Unlocked(CInstance* self, CInstance* other, double w) {
    using namespace script;
    Value grid;
    ReadGlobal(game::var::log_locked.slot, *grid);
    const double row = collection_log::WeaponLogNumber(self, other, {.weapon = w});
    return Eq(BuiltinReal(self, other, game::builtin::ds_grid_get, grid, kWeaponFamily, row), 0);
}

}  // namespace pick_weapon

ScriptValue* tsl_Script_PickWeapon(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                   ScriptValue** args) {
    using namespace script;
    namespace here = pick_weapon;
    Frame frame(__func__);
    result->SetReal(0);
    const double excluded = argc > 0 && args[0] ? ScriptValue_ToReal(*args[0]) : 0;
    frame.Line(1);
    const double n = GetOf(here::kMainController, game::var::collectibles_count, here::kWeaponFamily);
    // The draws would never end without a weapon they could stop at: then
    // the pistol, and no draw is taken.
    bool any = false;
    for (double w = 0; Lt(w, n) && !any; ++w) any = Ne(w, excluded) && here::Unlocked(self, other, w);
    if (!any) {
        result->SetReal(here::kFirstWeaponItem);
        return result;
    }
    frame.Line(2);
    const double bound = n - 1 > 0 ? n - 1 : 0;
    double w = 0;
    do {
        w = run::irand(self, other, {.n = bound});
    } while (!(Ne(w, excluded) && here::Unlocked(self, other, w)));
    frame.Line(3);
    result->SetReal(w + here::kFirstWeaponItem);
    return result;
}
