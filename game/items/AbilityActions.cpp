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
    {0.63, 3211, 0},  // feather
    {15, 3206, 5},    // bubble
    {5, 3201, 0},     // propeller
    {15, 3216, 0},    // icicle
    {8, 3220, 0},     // teleporter
    {1, 3226, 0},     // nails
    {20, 3230, 3},    // teddy
    {7, 3235, 0},     // egg_bomb
    {15, 3240, 3},    // iron_wings
    {5, 3255, 0},     // trigger
    {3, 3245, 0},     // fuser
    {16, 3250, 0},    // absorber
    {0.5, 3260, 0},   // assist
    {2, 3265, 0},     // switch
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
