// Item action cases: the later items' effects on the taker, the partner and the run.
#include <cstdint>

#include "game/common/GameScript.h"
#include "game/items/ItemActions.h"
#include "game/items/ItemCaseSupport.h"

namespace item_actions_later {

namespace var = game::var;
using namespace items::cases;

constexpr double kLivesCap = 99;
constexpr double kSandwichMost = 3;  // lives a sandwich turns into maximum at most
constexpr double kReloadFloor = 0.01, kCooldownFloor = 0.05, kAcidFadeFloor = 0.02;
constexpr double kBadgeSpeed = 1.15;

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

inline void Case(CInstance* p, int32_t pn, int32_t id) {
    using namespace script;
    switch (id) {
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

}  // namespace item_actions_later

namespace items {

// Without a live taker in a slot there is no one to change; the entry is
// still counted.
void ItemActions39To76(ActionCall& call, int32_t id) {
    namespace later = item_actions_later;
    if (CInstance* p = call.taker)
        if (const int32_t pn = cases::SlotOf(p); pn >= 0) later::Case(p, pn, id);
    call.logNumber = id;
}

}  // namespace items
