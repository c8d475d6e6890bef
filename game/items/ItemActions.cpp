// Item action cases: the items' effects (entries 0 to 76) on the taker, the
// partner and the run.
#include "game/items/ItemActions.h"

#include <cstdint>

#include "game/CombatCalls.h"
#include "game/OnlineCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/items/ItemCaseSupport.h"

namespace item_actions {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace items::cases;

constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kShopGun = game::object::o_shop_gun;
constexpr double kLivesCap = 99;   // the life maximum is raised only below it
constexpr double kBerserkAt = 15;
constexpr double kReloadFloor = 0.01;
constexpr double kShopLevel = 2;   // level_location of the shop
constexpr double kArtefactKind = 1;
constexpr int32_t kGunColumn = 3, kIcebergRow = 53;  // the gun "iceberg" in the collection log's locks
constexpr double kKeysForIceberg = 4;                // more keys than this queue its unlock
constexpr double kSandwichMost = 3;  // lives a sandwich turns into maximum at most
constexpr double kCooldownFloor = 0.05, kAcidFadeFloor = 0.02;
constexpr double kBadgeSpeed = 1.15;

struct Taker {
    CInstance* self;
    CInstance* other;
    CInstance* p;
    int32_t pn;
};

inline double Lives(CInstance* p) { return script::Get(p, var::player_lives); }
inline double Most(CInstance* p) { return script::Get(p, var::player_lives_max); }
inline void RaiseMost(CInstance* p, double n) { script::Set(p, var::player_lives_max, Most(p) + n); }

inline void BerserkCheck(const Taker& t, CInstance* p) {
    script::Value r;
    if (script::Ge(Most(p), kBerserkAt)) online::AchievementSetBerserk(t.self, t.other, r);
}

inline void CappedHeal(CInstance* p, double n) {
    script::Set(p, var::player_lives, script::Le(Lives(p) + n, Most(p)) ? Lives(p) + n : Most(p));
}

// A maximum below the cap rises by n, and the rise may make the player a berserk.
inline void RaiseBelowCap(const Taker& t, double n) {
    if (!script::Lt(Most(t.p), kLivesCap)) return;
    RaiseMost(t.p, n);
    BerserkCheck(t, t.p);
}

// The partner a player's player_coop names while it still lives; -1 (no
// partner) or a partner gone from the level is none.
inline CInstance* Partner(CInstance* p) {
    const double coop = script::Get(p, var::player_coop);
    if (coop < 100000 || coop >= 2147483647.0) return nullptr;
    CInstance* q = InstanceHash::Find(int32_t(coop));
    return q && !q->IsMarked() ? q : nullptr;
}

inline void HurtOnce(const Taker& t) {
    script::Value r;
    const double dir = script::BuiltinReal(t.self, t.other, builtin::irandom, 359);
    const double me = double(t.p->id);
    combat::HitPlayer(t.self, t.other, r,
                      {.target = me, .damage = 1, .knock = 0, .fade = 0.1, .direction = dir, .cause = me,
                       .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
}

inline void Coupon(const Taker& t) {
    using namespace script;
    Scale(var::mp_shop_price, t.pn, 0.7);
    if (Eq(GetGlobal(var::level_location), kShopLevel) &&
        Truth(BuiltinReal(t.self, t.other, builtin::instance_exists, kShopGun)))
        SetOf(kShopGun, var::price_update, 1);
}

inline void RedJuice(const Taker& t) {
    using namespace script;
    if (Eq(Lives(t.p), Most(t.p)) && Lt(Most(t.p), kLivesCap)) {
        RaiseMost(t.p, 1);
        BerserkCheck(t, t.p);
    }
    Set(t.p, var::player_lives, Most(t.p));
}

// Half the draws give a life and its maximum; the other half an artefact
// pickup that slides out of the package in a puff of smoke.
inline void LostPackage(const Taker& t) {
    using namespace script;
    const double r = BuiltinReal(t.self, t.other, builtin::irandom, 99);
    if (Gt(r, 49)) {
        if (!Lt(Most(t.p), kLivesCap)) return;
        Set(t.p, var::player_lives, Lives(t.p) + 1);
        RaiseMost(t.p, 1);
        BerserkCheck(t, t.p);
        return;
    }
    const double x = Get(t.p, var::x), y = Get(t.p, var::y);
    SetGlobal(var::item_is, kArtefactKind);
    const int32_t pickup = int32_t(BuiltinReal(t.self, t.other, builtin::instance_create_depth, x, y, 0, kItem));
    // A pickup that found nothing to be has already gone; the writes then do nothing.
    SetOf(pickup, var::kick_off, 1);
    SetOf(pickup, var::spd, BuiltinReal(t.self, t.other, builtin::random_range, 1.8, 2.2));
    SetOf(pickup, var::dir, BuiltinReal(t.self, t.other, builtin::irandom, 360));
    const double turn = BuiltinReal(t.self, t.other, builtin::irandom, 360);
    SetOf(pickup, var::dir2, combat::ConvertDir360(t.self, t.other, {.direction = turn}));
    const double puffs = BuiltinReal(t.self, t.other, builtin::irandom_range, 7, 10);
    for (double k = 0; Lt(k, puffs); k += 1)
        BuiltinReal(t.self, t.other, builtin::instance_create_depth, x, y - 3, -999, kSmoke);
}

// The taker's coins go to the partner (back to the taker without one) for a
// key; enough keys while the gun "iceberg" is still locked queue its unlock once.
inline void BlankCheck(const Taker& t) {
    using namespace script;
    const double coins = GetGlobal(var::inv_coins, t.pn);
    SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, t.pn) - coins, t.pn);
    SetGlobal(var::inv_coins, 0, t.pn);
    Add(var::inv_keys, t.pn, 1);
    CInstance* q = Partner(t.p);
    int32_t to = q ? SlotOf(q) : t.pn;
    if (to < 0) to = t.pn;
    Add(var::inv_coins, to, coins);
    Add(var::coins_collected, to, coins);
    if (!Gt(GetGlobal(var::inv_keys, t.pn), kKeysForIceberg)) return;
    const double locks = GetGlobal(var::log_locked);
    if (!Eq(BuiltinReal(t.self, t.other, builtin::ds_grid_get, locks, kGunColumn, kIcebergRow), 1)) return;
    const double queue = GetGlobal(var::unlock_now);
    Value iceberg("iceberg"), r;
    if (!Eq(BuiltinReal(t.self, t.other, builtin::ds_list_find_index, queue, iceberg), -1)) return;
    Builtin(t.self, t.other, r, builtin::ds_list_add, queue, iceberg);
}

// The herb sets the maximum two higher, or to the cap (lowering one above
// it), and costs a point of damage.
inline void BitterHerb(const Taker& t) {
    using namespace script;
    Set(t.p, var::player_lives_max, Lt(Most(t.p) + 2, kLivesCap) ? Most(t.p) + 2 : kLivesCap);
    BerserkCheck(t, t.p);
    HurtOnce(t);
}

inline void Duplicator(const Taker& t) {
    using namespace script;
    const double coins = GetGlobal(var::inv_coins, t.pn);
    if (Le(coins, 0)) {
        Add(var::inv_coins, t.pn, 10);
        Add(var::coins_collected, t.pn, 10);
        return;
    }
    Add(var::coins_collected, t.pn, coins);
    SetGlobal(var::inv_coins, coins * 2, t.pn);
}

// The taker is hurt and the partner's maximum rises; the hit may end the
// partner's level too, so it is looked up only afterwards.
inline void Love(const Taker& t) {
    using namespace script;
    HurtOnce(t);
    CInstance* q = Partner(t.p);
    if (!q || !Lt(Most(q), kLivesCap)) return;
    RaiseMost(q, 1);
    BerserkCheck(t, q);
}

inline double Min(double a, double b) { return b < a ? b : a; }

// The pizza costs a point of maximum and heals to what is left; at one
// point it costs the player's life, with no killer to name.
inline void Pizza(CInstance* p, int32_t pn) {
    using namespace script;
    if (Le(Get(p, var::player_lives_max), 1)) {
        Set(p, var::player_lives, 0);
        Value blank(" ");
        Write(p, var::killed_by_name.slot, *blank);
        Set(p, var::killed_by_sprite, -1);
    } else {
        Set(p, var::player_lives_max, Get(p, var::player_lives_max) - 1);
        Set(p, var::player_lives, Get(p, var::player_lives_max));
    }
    Scale(var::mp_give_damage, pn, 1.2);
}

inline void Case(const Taker& t, int32_t id) {
    using namespace script;
    const int32_t pn = t.pn;
    CInstance* p = t.p;
    switch (id) {
    case 0: Coupon(t); break;
    case 1: RedJuice(t); break;
    case 2:
        Add(var::inv_coins, pn, 10);
        Add(var::coins_collected, pn, 10);
        break;
    case 3: ScaleWithFloor(var::mp_reload_time, pn, 0.85, kReloadFloor); break;
    case 4: Add(var::inv_piggy_bank, pn, 1); break;
    case 5:
        Scale(var::mp_key_possibility, pn, 1.3);
        SetGlobal(var::mp_locked_doors_chance, GetGlobal(var::mp_locked_doors_chance) * 2);
        SetGlobal(var::add_locked_doors, GetGlobal(var::add_locked_doors) + 2);
        break;
    case 6: Scale(var::mp_give_damage, pn, 1.2); break;
    case 7: SetGlobal(var::mp_enemies_lives, GetGlobal(var::mp_enemies_lives) * 0.9); break;
    case 8: Add(var::inv_hourglass, pn, 1); break;
    case 9: Mark(var::inv_blood_bag, pn); break;
    case 10: Mark(var::inv_helmet, pn); break;
    case 11: Mark(var::inv_lock_pick_set, pn); break;
    case 12: Mark(var::inv_loyalty_card, pn); break;
    case 13: LostPackage(t); break;
    case 14:
        RaiseBelowCap(t, 1);
        CappedHeal(p, 1);
        break;
    case 15: Add(var::inv_needle, pn, 1); break;
    case 16: Mark(var::inv_rubber_boots, pn); break;
    case 17:
        Scale(var::mp_coin_possibility, pn, 1.1);
        Add(var::inv_coins, pn, 5);
        Add(var::coins_collected, pn, 5);
        break;
    case 18: Mark(var::inv_training_book, pn); break;
    case 19:
        for (const VariableRefEntry* v : {&var::mp_coin_possibility, &var::mp_key_possibility,
                                          &var::mp_health_possibility, &var::mp_item_possibility,
                                          &var::mp_artefact_possibility})
            Scale(*v, pn, 1.3);
        break;
    case 20: RaiseBelowCap(t, 1); break;
    case 21: Mark(var::inv_bubble_wrap, pn); break;
    case 22: Scale(var::mp_artefact_possibility, pn, 1.5); break;
    case 23: Mark(var::inv_lottery_ticket, pn); break;
    case 24:
        // The roots check for the berserk even when the maximum stays.
        if (Lt(Most(p), kLivesCap)) RaiseMost(p, 2);
        BerserkCheck(t, p);
        CappedHeal(p, 2);
        break;
    case 25: Mark(var::inv_medal_of_honor, pn); break;
    case 26:
        Scale(var::mp_coin_possibility, pn, 1.5);
        Scale(var::mp_health_possibility, pn, 0.5);
        break;
    case 27: Scale(var::mp_item_possibility, pn, 1.5); break;
    case 28: Scale(var::mp_key_possibility, pn, 2); break;
    case 29: BlankCheck(t); break;
    case 30: BitterHerb(t); break;
    case 31: RaiseBelowCap(t, 2); break;
    case 32: Duplicator(t); break;
    case 33: Add(var::inv_golden_heart, pn, 1); break;
    case 34: Mark(var::inv_idol, pn); break;
    case 35: SetGlobal(var::inv_jar_with_stardust, GetGlobal(var::inv_jar_with_stardust) + 1); break;
    case 36: Love(t); break;
    case 37: Mark(var::inv_magnet, pn); break;
    case 38:
        Scale(var::mp_coin_possibility, pn, 1.1);
        SetGlobal(var::mp_coin_blink, GetGlobal(var::mp_coin_blink) * 0.5);
        break;
    case 39: Scale(var::mp_weapon_range, pn, 1.15); break;
    case 40: Scale(var::mp_health_possibility, pn, 2); break;
    case 41: Pizza(p, pn); break;
    case 42:
        Scale(var::mp_weapon_range, pn, 0.9);
        Scale(var::mp_give_damage, pn, 1.3);
        break;
    case 43: Mark(var::inv_boomerang, pn); break;
    case 44: SetGlobal(var::inv_cloak, 1); break;
    case 45: Add(var::inv_golden_award, pn, 1); break;
    case 46: Add(var::inv_golden_bullet, pn, 1); break;
    case 47: SetGlobal(var::inv_lunch_box, 1); break;
    case 48: {
        // The lives the player holds become maximum; the lives stay.
        const double most = Get(p, var::player_lives_max) + Min(kSandwichMost, Get(p, var::player_lives));
        Set(p, var::player_lives_max, Min(kLivesCap, most));
        break;
    }
    case 49:
        ScaleWithFloor(var::mp_reload_time, pn, 0.9, kReloadFloor);
        Scale(var::mp_give_damage, pn, 1.1);
        break;
    case 50: Mark(var::inv_second_wind, pn); break;
    case 51: Add(var::add_invincibility_time, pn, 1); break;
    case 52:
        // Faster at once, and again whenever the player is made.
        Scale(var::mp_player_speed, pn, kBadgeSpeed);
        Multiply(p, var::player_speed, kBadgeSpeed);
        Multiply(p, var::player_acc, kBadgeSpeed);
        Multiply(p, var::player_deacc, kBadgeSpeed);
        break;
    case 53: Add(var::inv_ruby, pn, 1); break;
    case 54: Mark(var::inv_pillow, pn); break;
    case 55: Add(var::inv_tag, pn, 1); break;
    case 56: ScaleWithFloor(var::mp_reload_time, pn, 0.9, kReloadFloor); break;
    case 57: {
        const double fade = GetGlobal(var::mp_acid_fade) * 0.7;
        SetGlobal(var::mp_acid_fade, fade < kAcidFadeFloor ? kAcidFadeFloor : fade);
        break;
    }
    case 58: Add(var::inv_fortune_cookie, pn, 1); break;
    case 59: SetGlobal(var::inv_bucket, GetGlobal(var::inv_bucket) + 1); break;
    case 60: Mark(var::inv_gas_mask, pn); break;
    case 61: Add(var::inv_gift_bag, pn, 1); break;
    case 62: ScaleWithFloor(var::mp_ability_cooldown, pn, 0.85, kCooldownFloor); break;
    case 63: Mark(var::inv_key_pouch, pn); break;
    case 64: Mark(var::inv_coin_pouch, pn); break;
    case 65: Add(var::inv_shovel, pn, 1); break;
    case 66: SetGlobal(var::inv_rubber_gloves, 1); break;
    case 67: Mark(var::inv_ice_cream, pn); break;
    case 68: SetGlobal(var::inv_sparkly_moss, GetGlobal(var::inv_sparkly_moss) + 3); break;
    case 69: Add(var::inv_rubber_duck, pn, 1); break;
    case 70: SetGlobal(var::inv_crystal_ball, 1); break;
    case 71: Mark(var::inv_crate, pn); break;
    case 72: Add(var::inv_duct_tape, pn, 1); break;
    case 73: Mark(var::inv_basket, pn); break;
    case 74: Mark(var::inv_coil, pn); break;
    case 75: Add(var::inv_frozen_mirror, pn, 1); break;
    case 76: Mark(var::inv_nut, pn); break;
    default: break;
    }
}

}  // namespace item_actions

namespace items {

// Without a live taker in a slot there is no one to change; the entry is
// still counted.
void ItemActions(ActionCall& call, int32_t id) {
    if (CInstance* p = call.taker)
        if (const int32_t pn = cases::SlotOf(p); pn >= 0) item_actions::Case({call.self, call.other, p, pn}, id);
    call.logNumber = id;
}

}  // namespace items
