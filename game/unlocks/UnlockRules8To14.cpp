// The slacker, the item and artefact of the second loop, the hot coin's
// artefact and the guns of the chain, the unopened chests and the target
// trails.
#include <iterator>

#include "game/unlocks/UnlockRules.h"

namespace unlocks {

namespace {

namespace var = game::var;

bool PastFirstLoop(CInstance*, CInstance*) { return script::Gt(script::GetGlobal(var::loop_number), 1); }
bool ChestsLeftShut(CInstance*, CInstance*) { return script::Ge(script::GetGlobal(var::unopened_chests), 3); }
bool TrailsCompleted(CInstance*, CInstance*) { return script::Ge(script::GetGlobal(var::target_trails_completed), 2); }

const KeyedRule kRules[] = {
    {8, {Category::Character, 9, "slacker", &kCharacterWords}, "slacker", nullptr},
    {9, {Category::Item, 65, "item_name_65", &kMasculineWords}, nullptr, PastFirstLoop},
    {10, {Category::Artefact, 36, "artefact_name_36", &kMasculineWords}, nullptr, PastFirstLoop},
    {11, {Category::Artefact, 39, "artefact_name_39", &kMasculineWords}, "hot_coin", nullptr},
    {12, {Category::Weapon, 33, "weapon_name_33", &kGunWords}, "chain", nullptr},
    {13, {Category::Weapon, 34, "weapon_name_34", &kGunWords}, nullptr, ChestsLeftShut},
    {14, {Category::Weapon, 39, "weapon_name_39", &kGunWords}, nullptr, TrailsCompleted},
};

}  // namespace

void Rules8To14(CInstance* self, CInstance* other, script::Frame& frame) {
    RunKeyedRules(self, other, frame, kRules, static_cast<int32_t>(std::size(kRules)));
}

}  // namespace unlocks
