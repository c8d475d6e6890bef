// What a layout's gift chest holds, one loot kind per call: coins and a
// heart, or an item or an artefact, by the chest's two seeded draws; a few
// maps hold fixed loot.
#include <cstdint>

#include "game/LayoutsCalls.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;

// The loot kinds in the order of the chest's fields and of the drop's chances.
enum Kind : int32_t { kCoins, kKeys, kHearts, kItems, kArtefacts, kAbilities, kKinds };

constexpr double kAbilityMaps[] = {74, 75, 76, 77, 78, 79, 83, 84, 119, 120, 158, 159};

bool AbilityMap(double map) {
    for (double m : kAbilityMaps)
        if (script::Eq(m, map)) return true;
    return false;
}

}  // namespace

ScriptValue* tsl_Script_SecretLevelChestLoot(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                             ScriptValue** args) {
    const layouts::SecretLevelChestLootParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double map = params.map_real(), kind = params.kind(), r1 = params.first(), r2 = params.second();

    frame.Line(2);
    double base[kKinds] = {};
    if (Eq(r1, 0)) {
        // Drawn at every call, so a chest's six calls always take six draws.
        base[kCoins] = run::irand_range(self, other, {.low = 400, .high = 500});
        base[kHearts] = 100;
    } else if (Eq(r2, 0)) {
        base[kArtefacts] = 100;
    } else {
        base[kItems] = 100;
    }

    frame.Line(3);
    const bool challenge1 = Eq(GetGlobal(var::run), 3) && Eq(GetGlobal(var::challenge), 1);
    if (challenge1 && Gt(base[kArtefacts], 0)) {
        base[kHearts] = base[kArtefacts];
        base[kArtefacts] = 0;
    }

    frame.Line(4);
    double loot[kKinds] = {};
    const double challengeHeart = challenge1 ? 100 : 0;
    if (Eq(map, 0)) {
        loot[kHearts] = challengeHeart;
        loot[kArtefacts] = 100;
    } else if (Eq(map, 8)) {
        loot[kCoins] = 500;
        loot[kHearts] = 200;
    } else if (Eq(map, 9)) {
        loot[kHearts] = challengeHeart;
        loot[kItems] = Eq(r1, 0) ? 100 : 0;
        loot[kArtefacts] = Eq(r1, 0) ? 0 : 100;
    } else if (Eq(map, 11)) {
        loot[kCoins] = 700;
        loot[kHearts] = challengeHeart;
        loot[kArtefacts] = 100;
    } else if (AbilityMap(map)) {
        loot[kAbilities] = 100;
    } else {
        for (int32_t k = 0; k < kKinds; ++k) loot[k] = base[k];
    }

    frame.Line(5);
    for (int32_t k = 0; k < kKinds; ++k)
        if (Eq(kind, k)) result->SetReal(loot[k]);
    return result;
}
