// The weapon stat table: the numbers of the player's weapon written onto its
// held gun, and the charge bar the weapon carries armed or cleared on the
// player. Run whenever the player's gun changes.
#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/weapons/WeaponTable.h"

namespace {

namespace var = game::var;

void WriteStats(CInstance* gun, const weapons::Weapon& w) {
    using script::Set;
    const weapons::ShotStats& s = w.shot;
    const weapons::HitStats& h = w.hit;
    const weapons::Looks& l = w.looks;
    Set(gun, var::sprite_index, l.sprite_index);
    Set(gun, var::outline, l.outline);
    Set(gun, var::bullet, s.bullet);
    Set(gun, var::bullet_count, s.bullet_count);
    Set(gun, var::bullet_spread, s.bullet_spread);
    Set(gun, var::bullet_speed, s.bullet_speed);
    Set(gun, var::cooldown, s.cooldown);
    Set(gun, var::bullet_distance, s.bullet_distance);
    Set(gun, var::player_hit_knockoff, h.player_hit_knockoff);
    Set(gun, var::player_hit_knockoff_fade, h.player_hit_knockoff_fade);
    Set(gun, var::shake_amp, h.shake_amp);
    Set(gun, var::shake_fade, h.shake_fade);
    Set(gun, var::bullet_hitpoints, s.bullet_hitpoints);
    Set(gun, var::melee, s.melee);
    Set(gun, var::tip_object, l.tip_object);
    Set(gun, var::muzzle_flash, l.muzzle_flash);
    Set(gun, var::muzzle_flash_x, h.muzzle_flash_x);
    Set(gun, var::muzzle_flash_y, h.muzzle_flash_y);
    Set(gun, var::bullet_multi, s.bullet_multi);
    Set(gun, var::fire_point_dist, h.fire_point_dist);
    Set(gun, var::sound, l.sound);
    Set(gun, var::sound2, l.sound2);
    Set(gun, var::bullet_sound, l.bullet_sound);
    Set(gun, var::bullet_environment_sound, l.bullet_environment_sound);
}

// The held gun as a with block chooses it (an id, or an object's instances).
int32_t HeldGun(CInstance* self) { return Real_ToInt32(script::Get(self, var::player_gun)); }

}  // namespace

ScriptValue* tsl_Script_GunStats(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);

    frame.Line(1);
    weapons::ChargeBar bar;

    // The first weapon whose id the gun equals; none matches a number that
    // is no weapon's id, and the gun then keeps its stats.
    frame.Line(2);
    const double gun = Get(self, var::gun);
    const weapons::Weapon* weapon = nullptr;
    for (const weapons::Weapon& w : weapons::kWeapons) {
        if (Eq(gun, Get(self, *w.name))) {
            weapon = &w;
            break;
        }
    }

    // A held gun that is gone is skipped; the player's own fields below
    // are still set.
    frame.Line(3);
    if (weapon) {
        With(self, other, HeldGun(self), [&] { WriteStats(self, *weapon); });
        bar = weapon->bar;
    }

    frame.Line(4);
    With(self, other, HeldGun(self),
         [&] { Set(self, var::bullet_hitpoints_static, Get(self, var::bullet_hitpoints)); });

    frame.Line(5);
    Set(self, var::gun_special, bar.kind);
    Set(self, var::special_cooldown, 1);
    Set(self, var::special_knockoff, 1);
    Set(self, var::special_bullet_speed, 1);
    Set(self, var::special_power, 1);

    frame.Line(6);
    if (Gt(bar.kind, 0)) {
        Set(self, var::gun_special_weight, bar.weight - 1);
        Set(self, var::gun_special_weight_base, bar.weight);
        Set(self, var::gun_special_up, bar.up);
        Set(self, var::gun_special_down, bar.down);
        Set(self, var::gun_active_bar, 1);
        Set(self, var::gun_active_bar_refill, 1);
        if (Eq(bar.kind, 2)) Set(self, var::special_power, Get(self, var::gun_special_weight_base) + 1);
    }

    frame.Line(7);
    return result;
}
