// The chain's rules whose test is a pending trigger key or one of the run's
// counters (rules 8 to 34): the slacker, the item and artefact of the second
// loop, the hot coin's artefact, the guns of the chain, the unopened chests
// and the target trails; items 73 and 75 and artefacts 60, 64, 69, 70 and 73,
// each waiting for the key of its deed; abilities 9 to 13 and artefact 74
// (ability 10 asks for the crow: met past the third area, or not met at all
// there, or met first beyond the first loop); and the guns of the fifth
// weapon family, each earned by a feat whose key play queues: thistle, crag,
// wane, vengeance gun, iceberg, banana, ice stick.
#include <iterator>

#include "game/unlocks/UnlockRules.h"

namespace unlocks {

namespace {

namespace var = game::var;

bool PastFirstLoop(CInstance*, CInstance*) { return script::Gt(script::GetGlobal(var::loop_number), 1); }
bool ChestsLeftShut(CInstance*, CInstance*) { return script::Ge(script::GetGlobal(var::unopened_chests), 3); }
bool TrailsCompleted(CInstance*, CInstance*) { return script::Ge(script::GetGlobal(var::target_trails_completed), 2); }

bool CrowMetLate(CInstance*, CInstance*) {
    using namespace script;
    const double area = GetGlobal(var::first_area_crow);
    if (Gt(GetGlobal(var::world_number), 3) && (Gt(area, 3) || Eq(area, -1))) return true;
    return Gt(GetGlobal(var::first_loop_crow), 1);
}

const KeyedRule kRules[] = {
    {8, {Category::Character, 9, "slacker", &kCharacterWords}, "slacker", nullptr},
    {9, {Category::Item, 65, "item_name_65", &kMasculineWords}, nullptr, PastFirstLoop},
    {10, {Category::Artefact, 36, "artefact_name_36", &kMasculineWords}, nullptr, PastFirstLoop},
    {11, {Category::Artefact, 39, "artefact_name_39", &kMasculineWords}, "hot_coin", nullptr},
    {12, {Category::Weapon, 33, "weapon_name_33", &kGunWords}, "chain", nullptr},
    {13, {Category::Weapon, 34, "weapon_name_34", &kGunWords}, nullptr, ChestsLeftShut},
    {14, {Category::Weapon, 39, "weapon_name_39", &kGunWords}, nullptr, TrailsCompleted},
    {15, {Category::Item, 73, "item_name_73", &kMasculineWords}, "basket", nullptr},
    {16, {Category::Item, 75, "item_name_75", &kMasculineWords}, "frozen_mirror", nullptr},
    {17, {Category::Artefact, 60, "artefact_name_60", &kMasculineWords}, "grease", nullptr},
    {18, {Category::Artefact, 64, "artefact_name_64", &kMasculineWords}, "reaper", nullptr},
    {19, {Category::Artefact, 69, "artefact_name_69", &kMasculineWords}, "barbed_wire", nullptr},
    {20, {Category::Artefact, 70, "artefact_name_70", &kMasculineWords}, "greed", nullptr},
    {21, {Category::Artefact, 73, "artefact_name_73", &kMasculineWords}, "scrap", nullptr},
    {22, {Category::Ability, 9, "ability_name_9", &kFeminineWords}, "trigger", nullptr},
    {23, {Category::Ability, 10, "ability_name_10", &kFeminineWords}, nullptr, CrowMetLate},
    {24, {Category::Ability, 11, "ability_name_11", &kFeminineWords}, "absorber", nullptr},
    {25, {Category::Ability, 12, "ability_name_12", &kFeminineWords}, "assist", nullptr},
    {26, {Category::Ability, 13, "ability_name_13", &kFeminineWords}, "switch_ab", nullptr},
    {27, {Category::Artefact, 74, "artefact_name_74", &kMasculineWords}, "slag", nullptr},
    {28, {Category::Weapon, 47, "weapon_name_47", &kGunWords}, "thistle", nullptr},
    {29, {Category::Weapon, 49, "weapon_name_49", &kGunWords}, "crag", nullptr},
    {30, {Category::Weapon, 50, "weapon_name_50", &kGunWords}, "wane", nullptr},
    {31, {Category::Weapon, 52, "weapon_name_52", &kGunWords}, "vengeance_gun", nullptr},
    {32, {Category::Weapon, 53, "weapon_name_53", &kGunWords}, "iceberg", nullptr},
    {33, {Category::Weapon, 54, "weapon_name_54", &kGunWords}, "banana", nullptr},
    {34, {Category::Weapon, 55, "weapon_name_55", &kGunWords}, "ice_stick", nullptr},
};

}  // namespace

void KeyedRules(CInstance* self, CInstance* other, script::Frame& frame) {
    RunKeyedRules(self, other, frame, kRules, static_cast<int32_t>(std::size(kRules)));
}

}  // namespace unlocks
