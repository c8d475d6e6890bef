// Abilities 9 to 13 and artefact 74. Ability 10 asks for the crow: met past
// the third area (or not met at all there), or met first beyond the first
// loop.
#include <iterator>

#include "game/unlocks/UnlockRules.h"

namespace unlocks {

namespace {

namespace var = game::var;

bool CrowMetLate(CInstance*, CInstance*) {
    using namespace script;
    const double area = GetGlobal(var::first_area_crow);
    if (Gt(GetGlobal(var::world_number), 3) && (Gt(area, 3) || Eq(area, -1))) return true;
    return Gt(GetGlobal(var::first_loop_crow), 1);
}

const KeyedRule kRules[] = {
    {22, {Category::Ability, 9, "ability_name_9", &kFeminineWords}, "trigger", nullptr},
    {23, {Category::Ability, 10, "ability_name_10", &kFeminineWords}, nullptr, CrowMetLate},
    {24, {Category::Ability, 11, "ability_name_11", &kFeminineWords}, "absorber", nullptr},
    {25, {Category::Ability, 12, "ability_name_12", &kFeminineWords}, "assist", nullptr},
    {26, {Category::Ability, 13, "ability_name_13", &kFeminineWords}, "switch_ab", nullptr},
    {27, {Category::Artefact, 74, "artefact_name_74", &kMasculineWords}, "slag", nullptr},
};

}  // namespace

void Rules22To27(CInstance* self, CInstance* other, script::Frame& frame) {
    RunKeyedRules(self, other, frame, kRules, static_cast<int32_t>(std::size(kRules)));
}

}  // namespace unlocks
