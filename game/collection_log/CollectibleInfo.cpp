// The short figure text of one collection-log entry: an artefact's weight, an
// ability's cooldown in seconds, a gun's five stats, an enemy's hit points or
// a boss's hit points at its three levels. Fixed display texts, kept exactly
// as written; nothing here reads game state.
#include <cstddef>
#include <iterator>

#include "game/CollectionLogCalls.h"
#include "game/collection_log/LogTables.h"
#include "game/collection_log/WeaponStatStrings.h"
#include "game/common/GameScript.h"

namespace collectible_info {

constexpr double kArtefacts = 1, kAbilities = 2, kWeapons = 3, kEnemies = 5, kBosses = 6;

// By artefact (item number - 1000); each equals the catalogue's weight.
constexpr const char* kArtefactWeights[] = {
    "1.3", "1.5", "0.3", "0.4", "0.5", "0.3", "0.2", "0.2", "1.4", "0.9",  // 0-9
    "1.3", "0.5", "1.0", "0.4", "0.4", "0.6", "0.2", "0.7", "0.7", "0.5",  // 10-19
    "0.5", "0.7", "0.7", "0.9", "0.3", "1.4", "1.0", "0.3", "0.3", "1.6",  // 20-29
    "0.5", "0.4", "0.8", "0.5", "0.5", "0.7", "1.0", "1.3", "1.8", "1.0",  // 30-39
    "0.6", "1.5", "0.6", "0.7", "0.6", "1.3", "0.3", "0.4", "0.5", "0.5",  // 40-49
    "0.5", "1.0", "1.8", "0.4", "0.4", "0.5", "2.5", "1.6", "1.5", "0.4",  // 50-59
    "1.7", "0.8", "1.1", "1.2", "0.5", "0.6", "0.9", "1.7", "2.0", "1.6",  // 60-69
    "1.1", "1.5", "0.9", "0.3", "0.8",                                     // 70-74
};
// By ability (item number - 800): the cooldown in seconds.
constexpr const char* kAbilityCooldowns[] = {"0.6", "15", "5", "15", "8", "1", "20",
                                             "7",   "15", "5", "3", "16", "0.5", "2"};
// By the n of the enemy's name key "enemy_name_" n.
constexpr const char* kEnemyHitPoints[] = {
    "1", "1", "1", "2", "3", "3",  "7",   "5",  "6", "3",  "3",  "4",  "8", "6", "6", "5", "5",
    "6", "5", "5", "3", "3", "0.1", "13", "9", "10", "9", "5", "14", "9", "12", "12", "7", "6",
};
// By the n of the boss's name key "boss_name_" n: levels 0, 1 and 2. The
// graveyard boss is made stronger than its text says; the text stands.
constexpr const char* kBossHitPoints[] = {
    "30 / 35 / 40", "40 / 48 / 56", "120 / 140 / 160", "90 / 110 / 130", "210 / 260 / 310", "220 / 280 / 330",
};

static_assert(std::size(kArtefactWeights) == 75 && std::size(kAbilityCooldowns) == 14 &&
              std::size(kEnemyHitPoints) == 34 && std::size(kBossHitPoints) == 6);

// The entry's text, or " " when the number names no entry.
template <size_t N>
void Entry(ScriptValue* result, const ScriptValue* entry, const char* const (&texts)[N]) {
    const int32_t n = collection_log::EntryOf(entry, static_cast<int32_t>(N));
    result->SetString(n < 0 ? " " : texts[n]);
}

}  // namespace collectible_info

ScriptValue* tsl_Script_GetCollectibleInfo(CInstance*, CInstance*, ScriptValue* result, int argc,
                                           ScriptValue** args) {
    const collection_log::GetCollectibleInfoParams params(argc, args);
    namespace here = collectible_info;
    using collection_log::Is;
    script::Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0);
    // Every caller passes three; a missing one matches nothing.
    const ScriptValue* category = params.category();
    const ScriptValue* entry = params.entry();
    const ScriptValue* stat = params.stat();
    frame.Line(2);
    if (Is(category, here::kArtefacts)) {
        here::Entry(result, entry, here::kArtefactWeights);
    } else if (Is(category, here::kAbilities)) {
        here::Entry(result, entry, here::kAbilityCooldowns);
    } else if (Is(category, here::kWeapons)) {
        frame.Line(5);
        const int32_t row = collection_log::EntryOf(entry, collection_log::kWeaponRows);
        if (row < 0) {
            result->SetString(" ");
            return result;
        }
        // The stat is read only once a row matched; an unknown one leaves the 0.
        const int32_t k = collection_log::EntryOf(stat, collection_log::kWeaponStats);
        if (k >= 0) result->SetString(collection_log::WeaponStatText(row, k));
    } else if (Is(category, here::kEnemies)) {
        here::Entry(result, entry, here::kEnemyHitPoints);
    } else if (Is(category, here::kBosses)) {
        here::Entry(result, entry, here::kBossHitPoints);
    }
    return result;
}
