// Item action cases: an ability's record: number, cooldown, icon and use time.
// The dispatch's tail installs it (and drops the ability it replaces).
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "game/items/ItemActions.h"

namespace items {

namespace {

constexpr int32_t kFirstAbility = 800;

struct AbilityRecord {
    double cooldown;
    game::SpriteIndex sprite;
    double useTime;
};

// By ability number. The icons do not rise with the number (trigger,
// fuser, absorber).
constexpr AbilityRecord kAbilities[] = {
    {0.63, game::sprite::s_ability_feather_icon, 0},   // feather
    {15, game::sprite::s_ability_bubble_icon, 5},      // bubble
    {5, game::sprite::s_ability_propeller_icon, 0},    // propeller
    {15, game::sprite::s_ability_icicle_icon, 0},      // icicle
    {8, game::sprite::s_ability_teleporter_icon, 0},   // teleporter
    {1, game::sprite::s_ability_nails_icon, 0},        // nails
    {20, game::sprite::s_ability_teddy_icon, 3},       // teddy
    {7, game::sprite::s_ability_egg_bomb_icon, 0},     // egg_bomb
    {15, game::sprite::s_ability_iron_wings_icon, 3},  // iron_wings
    {5, game::sprite::s_ability_trigger_icon, 0},      // trigger
    {3, game::sprite::s_ability_fuser_icon, 0},        // fuser
    {16, game::sprite::s_ability_absorber_icon, 0},    // absorber
    {0.5, game::sprite::s_ability_assist_icon, 0},     // assist
    {2, game::sprite::s_ability_switch_icon, 0},       // switch
};
constexpr int32_t kAbilityCount = int32_t(sizeof(kAbilities) / sizeof(kAbilities[0]));
static_assert(kAbilityCount == 14, "one case per ability entry 800 to 813");

}  // namespace

void AbilityActions(ActionCall& call, int32_t id) {
    const int32_t n = id - kFirstAbility;
    if (n < 0 || n >= kAbilityCount) return;
    const AbilityRecord& a = kAbilities[n];
    call.abilityNumber = n;
    call.abilityCooldown = a.cooldown;
    call.abilitySprite = a.sprite;
    call.abilityUseTime = a.useTime;
    call.abilitySet = true;
    call.logNumber = n;
}

}  // namespace items
