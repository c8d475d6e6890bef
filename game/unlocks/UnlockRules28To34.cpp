// The guns of the fifth weapon family, each earned by a feat whose key play
// queues: thistle, crag, wane, vengeance gun, iceberg, banana, ice stick.
#include <iterator>

#include "game/unlocks/UnlockRules.h"

namespace unlocks {

namespace {

const KeyedRule kRules[] = {
    {28, {Category::Weapon, 47, "weapon_name_47", &kGunWords}, "thistle", nullptr},
    {29, {Category::Weapon, 49, "weapon_name_49", &kGunWords}, "crag", nullptr},
    {30, {Category::Weapon, 50, "weapon_name_50", &kGunWords}, "wane", nullptr},
    {31, {Category::Weapon, 52, "weapon_name_52", &kGunWords}, "vengeance_gun", nullptr},
    {32, {Category::Weapon, 53, "weapon_name_53", &kGunWords}, "iceberg", nullptr},
    {33, {Category::Weapon, 54, "weapon_name_54", &kGunWords}, "banana", nullptr},
    {34, {Category::Weapon, 55, "weapon_name_55", &kGunWords}, "ice_stick", nullptr},
};

}  // namespace

void Rules28To34(CInstance* self, CInstance* other, script::Frame& frame) {
    RunKeyedRules(self, other, frame, kRules, static_cast<int32_t>(std::size(kRules)));
}

}  // namespace unlocks
