// A player's starting gun, its held gun, tip and flash, and its ability.
#include <cstdint>
#include <iterator>

#include "game/WeaponsCalls.h"
#include "game/player/PlayerParts.h"

namespace player {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// Gives a newly created player its ability and its weapons, working on fields of the instance and
// on globals indexed by player number. In story mode the gun and ability come from the globals
// that the player's Destroy fills, while a tournament picks the gun by mode. CreateGun runs in a
// fixed order: gun variables, the list and starting gun that read them, default modifiers, then
// the attached gun, tip and flash instances. Each attached instance's id is stored on the player
// before the weapons call that follows it.
constexpr int32_t kGun = game::object::o_gun;
constexpr int32_t kGunFlash = game::object::o_gun_flash;
constexpr int32_t kGunTip = game::object::o_gun_tip;

// The guns a tournament may hand out, in the list's order.
const VariableRefEntry* const kTournamentGuns[] = {
    &var::pistol,         &var::double_pistol,   &var::shotgun,        &var::purple_s_blaster, &var::purple_m_blaster,
    &var::purple_blaster, &var::crystal_s_gun,   &var::crystal_m_gun,  &var::crystal_gun,      &var::railgun,
    &var::acid_gun,       &var::razor_gun,       &var::compressor,     &var::zip,              &var::granade_launcher,
    &var::nail_gun,       &var::azure,           &var::knife_arbalest, &var::poison_gun,       &var::rocket_launcher,
    &var::dominator,      &var::frostbite,       &var::icy,            &var::spool,            &var::swarm_gun,
    &var::void_,          &var::plasma_gun,      &var::piranha,        &var::zig_zag,          &var::fireball_blaster,
    &var::vengeance_gun,
};
// Taken from the table, so a gun added there also grows the argument arrays and the call's count;
// 31 guns make 32 arguments.
constexpr int32_t kTournamentGunCount = static_cast<int32_t>(std::size(kTournamentGuns));

// The tournament modes (global tournament).
enum Mode : int32_t { kDeathmatch, kOneGun, kDropHearts, kSkullKeeper, kHunting };

int32_t PlayerNumber(CInstance* self) { return static_cast<int32_t>(script::Get(self, var::player_number)); }

// A new list with the tournament guns, added in one call.
double TournamentGuns(CInstance* self, CInstance* other) {
    using namespace script;
    // The list is not freed here: the caller must keep the handle, which the player's Destroy
    // reads from tournament_guns to free it.
    const double list = BuiltinReal(self, other, builtin::ds_list_create);
    ScriptValue args[kTournamentGunCount + 1];
    ScriptValue* pointers[kTournamentGunCount + 1];
    for (int32_t i = 0; i <= kTournamentGunCount; ++i) {
        args[i].InitUnset();
        // Argument 0 is the list handle, so guns shift by one: args[1] takes the pistol, which
        // lands at list position 0, and args[31] the vengeance gun, at position 30.
        args[i].SetReal(i == 0 ? list : Get(self, *kTournamentGuns[i - 1]));
        pointers[i] = &args[i];
    }
    Value r;
    CallBuiltinByIndex(self, other, *r, kTournamentGunCount + 1, builtin::ds_list_add.index, pointers);
    for (ScriptValue& a : args) a.Free();
    return list;
}

// The tournament branches read gun variables off the player, so these must be filled in before the
// call.
double StartingGun(CInstance* self, CreateLocals& c) {
    using namespace script;
    if (c.story) {
        // Only -1 means no override; a dev_gun of 0 is already taken as a gun, and it goes to
        // every story player whatever its number.
        const double dev = GetGlobal(var::dev_gun);
        return Ne(dev, -1) ? dev : GetGlobal(var::story_player_gun, PlayerNumber(self));
    }
    const double mode = GetGlobal(var::tournament);
    // Read without a player index, so all players get the same gun in this mode.
    if (Eq(mode, kOneGun)) return GetGlobal(var::players_gun);
    if (Eq(mode, kHunting)) return Get(self, var::spear);
    return Get(self, var::pistol);  // deathmatch, drop_hearts, skull_keeper
}

double Attach(CInstance* self, CInstance* other, int32_t object) {
    using namespace script;
    return BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x), Get(self, var::y), 0, object);
}

}  // namespace

void CreateAbility(CInstance* self, CInstance*, CreateLocals&) {
    using namespace script;
    const int32_t pn = PlayerNumber(self);
    Set(self, var::ability, GetGlobal(var::ability, pn));
    // Any nonzero dev_cooldown replaces the player's own cooldown with 0.5.
    Set(self, var::ability_cooldown, Ne(GetGlobal(var::dev_cooldown), 0) ? 0.5 : GetGlobal(var::ability_cooldown, pn));
    Value sprite;
    // Carried over as a Value instead of passing through a double like the fields around it.
    ReadGlobal(var::ability_sprite.slot, *sprite, pn);
    Write(self, var::ability_sprite.slot, sprite.Get());
    Set(self, var::ability_available, 1);
    Set(self, var::ability_time, 0);
    Set(self, var::ability_use_time, GetGlobal(var::ability_use_time, pn));
    Set(self, var::ab_ready, 0);
    Set(self, var::ab_icon_scale, 1);
    Set(self, var::ab_icon_scale_spd, 0.1);
    Set(self, var::ab_icon_alpha, 1);
    Set(self, var::ability_object, -1);
    Set(self, var::ability_object_depth, -2);
    Set(self, var::ability_object_offset, 0);
    Set(self, var::ability_shoot_fast, 1);
}

void CreateGun(CInstance* self, CInstance* other, CreateLocals& c) {
    using namespace script;
    Value r;
    // Has to come first, since both the list and the starting gun below read gun variables from
    // the player.
    weapons::GunsVarList(self, other, r);
    Set(self, var::tournament_guns, TournamentGuns(self, other));
    Set(self, var::gun, StartingGun(self, c));

    Set(self, var::gun_special, 0);
    Set(self, var::gun_special_weight, 1);
    Set(self, var::gun_special_weight_base, 1);
    Set(self, var::gun_special_up, 0);
    Set(self, var::gun_special_down, 0);
    Set(self, var::gun_active_bar_max, 1);
    // The maximum is set just before because the bar and its refill copy it: all three start at 1,
    // a full bar.
    Set(self, var::gun_active_bar, Get(self, var::gun_active_bar_max));
    Set(self, var::gun_active_bar_refill, Get(self, var::gun_active_bar_max));
    Set(self, var::special_cooldown, 1);
    Set(self, var::special_power, 1);
    Set(self, var::special_knockoff, 1);
    Set(self, var::special_bullet_speed, 1);

    Set(self, var::player_gun, Attach(self, other, kGun));
    // Receives no gun argument, so the chosen gun, the defaults above and player_gun are already
    // on the player by now.
    weapons::GunStats(self, other, r);
    Set(self, var::gun_tip, Attach(self, other, kGunTip));
    weapons::GunTipSelect(self, other, r);
    const double flash = Attach(self, other, kGunFlash);
    Set(self, var::gun_flash, flash);
    SetOf(static_cast<int32_t>(flash), var::delta_image_speed, 0.35);
    // The flash exists from the start but stays unseen until something makes it visible.
    SetOf(static_cast<int32_t>(flash), var::visible, 0);
    weapons::GunFlashSelect(self, other, r);

    // Set after the weapons calls, so both reload fields end at 1 whatever those calls left in
    // them.
    Set(self, var::gun_reload_ini, 1);
    Set(self, var::gun_reload_time, 1);
}

}  // namespace player
