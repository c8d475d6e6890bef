// Item action cases: a gun taken becomes the taker's held weapon. Each case
// reads the taker's own variable of its weapon (set on the player when it was
// made), so the cases follow the weapons' ids wherever those are defined.
#include <cstdint>

#include "game/CollectionLogCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/items/ItemActions.h"

namespace items {

namespace {

namespace var = game::var;

constexpr int32_t kFirstGun = 600;

// The weapon variable of each gun entry, from 600 on.
const VariableRefEntry* const kWeaponVariables[] = {
    &var::pistol,           &var::double_pistol,   &var::shotgun,          &var::crystal_s_gun,
    &var::crystal_m_gun,    &var::crystal_gun,     &var::acid_gun,         &var::black_matter_gun,
    &var::compressor,       &var::purple_s_blaster, &var::purple_m_blaster, &var::purple_blaster,
    &var::pistol_spec2,     &var::razor_gun,       &var::railgun,          &var::ice_gun,
    &var::nail_gun,         &var::azure,           &var::golden_gun,       &var::granade_launcher,
    &var::knife_arbalest,   &var::poison_gun,      &var::rocket_launcher,  &var::teeny_tiny_laser,
    &var::zip,              &var::toaster,         &var::swift,            &var::drizzler,
    &var::harpoon,          &var::snowball_cannon, &var::plasma_gun,       &var::crowbar,
    &var::pickaxe,          &var::chain,           &var::mace,             &var::void_,
    &var::dominator,        &var::frostbite,       &var::icy,              &var::polar_mg,
    &var::fracture_gun,     &var::spool,           &var::swarm_gun,        &var::blitz,
    &var::magnetic_gun,     &var::piranha,         &var::zig_zag,          &var::thistle,
    &var::bit,              &var::crag,            &var::wane,             &var::fireball_blaster,
    &var::vengeance_gun,    &var::iceberg,         &var::banana,           &var::ice_stick,
    &var::spear_bomb,
};
constexpr int32_t kGunCount = int32_t(sizeof(kWeaponVariables) / sizeof(kWeaponVariables[0]));
static_assert(kGunCount == 57, "one case per gun entry 600 to 656");

}  // namespace

void WeaponActions(ActionCall& call, int32_t id) {
    using namespace script;
    const int32_t k = id - kFirstGun;
    if (k < 0 || k >= kGunCount) return;
    // The case runs as the taker; with no live taker it runs no time, so the
    // held gun stays and nothing is counted.
    CInstance* p = call.taker;
    if (!p) return;
    CInstance* by = call.self;
    Set(p, var::gun, Get(p, *kWeaponVariables[k]));
    call.logNumber = collection_log::WeaponLogNumber(p, by, {.weapon = Get(p, var::gun)});
}

}  // namespace items
