// The collection log's counters as the save file holds them: the families
// of counters (a section, a key prefix, the counter array and its row) and
// the statistics with their section, walked in one order by the log's saver
// and loader and by the save reader that checks the file is whole.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "game/GameCodeRefs.h"
#include "game/common/SaveFileKeys.h"
#include "game/common/ScriptSupport.h"

namespace collectible_keys {

// The log categories whose entry counts bound the families.
inline constexpr int32_t kItems = 0, kCharacters = 4, kEnemies = 5, kBosses = 6;

// The sections of the save that hold the counters and the statistics.
inline constexpr const char* kCounterSection = "log";
inline constexpr const char* kStatSection = "other";

// A family of counters of `section`: its array and row, and its key prefix.
struct Family {
    const char* section;
    const VariableRefEntry* array;
    int32_t row;
    const char* prefix;
};

// One family per category for the first five (by category); enemies and bosses carry four
// rows each, visited row by row for one entry before the next entry.
inline const Family kSingle[] = {
    {kCounterSection, &game::var::col_count, 0, "item_count_"},
    {kCounterSection, &game::var::col_count, 1, "artefact_count_"},
    {kCounterSection, &game::var::col_count, 2, "ability_count_"},
    {kCounterSection, &game::var::col_count, 3, "weapon_count_"},
    {kCounterSection, &game::var::col_char, 0, "char_played_"},
};
inline const Family kEnemyRows[] = {
    {kCounterSection, &game::var::col_enm, 0, "enm_encounter_"},
    {kCounterSection, &game::var::col_enm, 1, "enm_kills_"},
    {kCounterSection, &game::var::col_enm, 2, "enm_hits_"},
    {kCounterSection, &game::var::col_enm, 3, "enm_deaths_"},
};
inline const Family kBossRows[] = {
    {kCounterSection, &game::var::col_boss, 0, "boss_encounter_"},
    {kCounterSection, &game::var::col_boss, 1, "boss_kills_"},
    {kCounterSection, &game::var::col_boss, 2, "boss_hits_"},
    {kCounterSection, &game::var::col_boss, 3, "boss_deaths_"},
};

// Visits every family.
template <typename Visit>
void EachFamily(Visit&& visit) {
    for (const Family& f : kSingle) visit(f);
    for (const Family& f : kEnemyRows) visit(f);
    for (const Family& f : kBossRows) visit(f);
}

// Visits every counter of the controller `self` in file order: line(n) before
// each part (the scripts' line numbers), visit(family, entry). The bound is
// read again before each entry, as the loops of the scripts do.
template <typename Line, typename Visit>
void EachCounter(CInstance* self, Line&& line, Visit&& visit) {
    using script::Get;
    using script::Lt;
    namespace var = game::var;
    for (int32_t c = kItems; c <= kCharacters; ++c) {
        line(1 + c);
        for (double i = 0; Lt(i, Get(self, var::collectibles_count, c)); i += 1) visit(kSingle[c], int32_t(i));
    }
    line(6);
    for (double i = 0; Lt(i, Get(self, var::collectibles_count, kEnemies)); i += 1)
        for (const Family& f : kEnemyRows) visit(f, int32_t(i));
    line(7);
    for (double i = 0; Lt(i, Get(self, var::collectibles_count, kBosses)); i += 1)
        for (const Family& f : kBossRows) visit(f, int32_t(i));
}

// The general statistics after the counters: line(8), then visit(index).
template <typename Line, typename Visit>
void EachStat(CInstance* self, Line&& line, Visit&& visit) {
    line(8);
    for (double i = 0; script::Lt(i, script::Get(self, game::var::other_stats)); i += 1) visit(int32_t(i));
}

// What a stored counter's decoded text (null for a value that is no text)
// loads as: a number, when the whole text is one in the decimal form the
// game writes (finite; the blanks around it aside); no number for exactly
// "NaN" (what `string` writes for a value that is none); any other text
// (empty, letters, a number with more after it, "0x10", "1e999") is no
// stored count: the counter takes its default, 0, and the file is damaged.
enum class StoredCount { kNumber, kNotANumber, kNone };
inline StoredCount StoredCountOf(const char* decoded) {
    double parsed = 0;
    if (save_keys::IsNumberText(decoded, parsed)) return StoredCount::kNumber;
    return decoded && std::strcmp(decoded, "NaN") == 0 ? StoredCount::kNotANumber : StoredCount::kNone;
}

// A counter's key: the family's prefix and the entry's number.
inline std::string Key(const char* prefix, int32_t entry) { return prefix + std::to_string(entry); }
inline constexpr const char* kStatPrefix = "stat_";

}  // namespace collectible_keys
