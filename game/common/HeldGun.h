// A player's held gun given the values of the weapon now in the player's
// `gun` (its gun, tip and flash looks) and started afresh: both timers
// stopped, its cooldown over, single shots, no bullets fired. Taking a gun,
// the toy gun's swap and the slag's pistol all hand over a weapon this way.
#pragma once

#include <cstdint>

#include "game/WeaponsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace weapons {

// Runs as the player (other as given); the held gun's id, or -1 when the
// player holds none that lives (then only the looks were refreshed).
inline int32_t RefreshHeldGun(CInstance* player, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    Value r;
    weapons::GunStats(player, other, r);
    weapons::GunTipSelect(player, other, r);
    weapons::GunFlashSelect(player, other, r);
    const double held = Get(player, var::player_gun);
    CInstance* gun = held >= 100000 && held < 2147483648.0 ? InstanceHash::Find(int32_t(held)) : nullptr;
    if (!gun || gun->IsMarked()) return -1;
    const int32_t g = gun->id;
    SetOf(g, var::delta_alarm, 0, 0);
    SetOf(g, var::delta_alarm, 0, 1);
    SetOf(g, var::cooldown_end, 1);
    SetOf(g, var::gun_flash_cooldown, 0);
    SetOf(g, var::shot_multi, 1);
    SetOf(g, var::bullets, 0);
    return g;
}

}  // namespace weapons
