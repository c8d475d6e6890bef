// Items 73 and 75 and artefacts 60, 64, 69, 70 and 73, each waiting for the
// key of its deed.
#include <iterator>

#include "game/unlocks/UnlockRules.h"

namespace unlocks {

namespace {

// Each row gives the place in the chain, the entry, the trigger key and the test. All rows here
// have a key, so their null test is never called; a row without a key must supply a test, because
// RunKeyedRules calls it unchecked.
const KeyedRule kRules[] = {
    {15, {Category::Item, 73, "item_name_73", &kMasculineWords}, "basket", nullptr},
    {16, {Category::Item, 75, "item_name_75", &kMasculineWords}, "frozen_mirror", nullptr},
    {17, {Category::Artefact, 60, "artefact_name_60", &kMasculineWords}, "grease", nullptr},
    {18, {Category::Artefact, 64, "artefact_name_64", &kMasculineWords}, "reaper", nullptr},
    {19, {Category::Artefact, 69, "artefact_name_69", &kMasculineWords}, "barbed_wire", nullptr},
    {20, {Category::Artefact, 70, "artefact_name_70", &kMasculineWords}, "greed", nullptr},
    {21, {Category::Artefact, 73, "artefact_name_73", &kMasculineWords}, "scrap", nullptr},
};

}  // namespace

void Rules15To21(CInstance* self, CInstance* other, script::Frame& frame) {
    // The count comes from the table itself, so a new row needs no other change here.
    RunKeyedRules(self, other, frame, kRules, static_cast<int32_t>(std::size(kRules)));
}

}  // namespace unlocks
