// Collection-log entries earned by what the players did in the level being
// left: each rule that is met queues its key in unlock_now once, while the
// entry is still locked; the unlock rules turn queued keys into unlocks later.
#include "game/LevelFeaturesCalls.h"
#include "game/common/GameScript.h"
#include "game/run/LevelExitRules.h"
#include "game/run/LoadingPass.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kShopLocation = 2;
constexpr double kOrdinaryLocation = 0;
constexpr int32_t kPlayerNumbers = 4;
// dirty_bubble_gun_count has only these two entries.
constexpr int32_t kBubbleGunEntries = 2;
constexpr double kNewtsGutsExits = 4;

bool Locked(CInstance* self, CInstance* other, int32_t x, int32_t y) {
    using namespace script;
    return Eq(BuiltinReal(self, other, builtin::ds_grid_get, GetGlobal(var::log_locked), x, y), 1);
}

// Appends the key unless it is already queued; true when it was appended.
bool Queue(CInstance* self, CInstance* other, const char* key) {
    using namespace script;
    const double list = GetGlobal(var::unlock_now);
    if (!Eq(BuiltinReal(self, other, builtin::ds_list_find_index, list, key), -1)) return false;
    Value r;
    Builtin(self, other, r, builtin::ds_list_add, list, key);
    return true;
}

}  // namespace

void ShopChestUnlock(CInstance* self, CInstance* other) {
    using namespace script;
    if (Eq(GetGlobal(var::level_location), kShopLocation) && Locked(self, other, 2, 9)) Queue(self, other, "trigger");
}

void LevelExitUnlocks(CInstance* self, CInstance* other, LoadingLocals&) {
    using namespace script;
    Frame frame("tsl_Script_LoadingState");
    // A key queued before does not stop a loop: the later players are still
    // looked at (and, for the vengeance gun, still counted).
    frame.Line(2);
    if (Locked(self, other, 2, 11))
        for (int32_t k = 0; k < kPlayerNumbers; ++k)
            if (Gt(GetGlobal(var::artefact_hot_coin, k), 0) && Eq(GetGlobal(var::artefact_nettle, k), 1) &&
                Eq(GetGlobal(var::inv_magnet, k), 1) && Queue(self, other, "absorber"))
                break;
    frame.Line(3);
    if (Locked(self, other, 1, 74))
        for (int32_t k = 0; k < kBubbleGunEntries; ++k)
            if (Gt(GetGlobal(var::dirty_bubble_gun_count, k), 2) && Queue(self, other, "slag")) break;
    frame.Line(4);
    if (Locked(self, other, 3, 50))
        for (int32_t k = 0; k < kPlayerNumbers; ++k)
            if (Gt(GetGlobal(var::artefact_magma_p, k), 2) && Queue(self, other, "wane")) break;
    frame.Line(5);
    if (Locked(self, other, 3, 52))
        for (int32_t k = 0; k < kPlayerNumbers; ++k) {
            bool reached = false;
            const double exits = GetGlobal(var::newts_guts_level_completed, k);
            if (Ge(exits, kNewtsGutsExits))
                reached = true;
            else if (Gt(GetGlobal(var::artefact_guts, k), 0) && Eq(GetGlobal(var::artefact_newts_tongue, k), 1))
                SetGlobal(var::newts_guts_level_completed, exits + 1, k);
            if (reached && Queue(self, other, "vengeance_gun")) break;
        }
    frame.Line(6);
    if (Ne(GetGlobal(var::level_location_new), kShopLocation) && Locked(self, other, 3, 54) &&
        Eq(level_features::CheckForShopDoor(self, other), 1)) {
        SetGlobal(var::shop_do_not_enter, GetGlobal(var::shop_do_not_enter) + 1);
        if (Gt(GetGlobal(var::shop_do_not_enter), 2)) Queue(self, other, "banana");
    }
    frame.Line(7);
    if (Eq(GetGlobal(var::level_location), kOrdinaryLocation) && Eq(GetGlobal(var::do_not_fire_weapon), 1) &&
        Locked(self, other, 3, 55))
        Queue(self, other, "ice_stick");
}

}  // namespace runstate
