// The figures of the collection log's general pages, as display texts in the
// controller's seven statistics arrays: per category how many entries the
// players have, how many lockable ones are open, the total taken (or
// killed) and the favourite (or the nemesis).
#include <cstdint>
#include <string>

#include "game/common/GameScript.h"

namespace log_stats {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kAbilities = 2, kWeapons = 3, kCharacters = 4, kEnemies = 5, kBosses = 6;

// The weapons the heroes' pages name: counted as had while they are open.
constexpr double kHeroWeapons[] = {0, 12, 23, 25, 26, 27, 28, 29};

const VariableRefEntry* const kArrays[] = {&var::items_stats, &var::artefacts_stats, &var::abilities_stats,
                                           &var::weapons_stats, &var::char_stats};
const char* const kNamePrefixes[] = {"item_name_", "artefact_name_", "ability_name_", "weapon_name_"};

std::string Text(CInstance* self, CInstance* other, const ScriptValue& v) {
    script::Value text;
    script::Builtin(self, other, text, builtin::string, v);
    return text->Kind() == kKindString && text->GetStringText() ? text->GetStringText() : "";
}
std::string Text(CInstance* self, CInstance* other, double d) {
    script::Value v(d);
    return Text(self, other, v.Get());
}

// The lock cell equals `want` (an undefined cell equals nothing).
bool Cell(CInstance* self, CInstance* other, const script::Value& grid, int32_t c, double e, double want) {
    script::Value cell;
    script::Builtin(self, other, cell, builtin::ds_grid_get, grid, c, e);
    return script::IsNumber(*cell) && script::Eq(cell.Real(), want);
}

// The name under prefix + n in the language texts, as `string` shows it;
// one space when there is no entry.
std::string Name(CInstance* self, CInstance* other, const char* prefix, double n) {
    if (n < 0) return " ";
    script::Value texts, name;
    script::ReadGlobal(var::lan_map.slot, *texts);
    const std::string key = prefix + Text(self, other, n);
    script::Builtin(self, other, name, builtin::ds_map_find_value, texts, key.c_str());
    return Text(self, other, name.Get());
}

void Store(CInstance* self, CInstance* other, const VariableRefEntry& array, int32_t index, const std::string& text) {
    script::Value a, r;
    script::Read(self, array.slot, *a);
    script::Builtin(self, other, r, builtin::array_set, a, index, text.c_str());
}

// Items, artefacts, abilities, weapons and the characters' unlocked figure.
void Collected(CInstance* self, CInstance* other, const script::Value& grid, int32_t c) {
    using namespace script;
    double obtained = 0, locked = 0, total = 0, best = 0, favourite = -1;
    for (double e = 0; Lt(e, Get(self, var::collectibles_count, c)); e += 1) {
        if (c < kCharacters) {
            const double count = Get(self, var::col_count, Element(c, int32_t(e)));
            if (Gt(count, 0)) {
                if (Cell(self, other, grid, c, e, 0)) obtained += 1;
                total += count;
                if (Gt(count, best)) best = count, favourite = e;
            } else if (c == kAbilities && Eq(e, 0)) {
                obtained += 1;
            } else if (c == kWeapons) {
                for (double w : kHeroWeapons)
                    if (Eq(e, w)) {
                        if (Cell(self, other, grid, c, e, 0)) obtained += 1;
                        break;
                    }
            }
        }
        if (Cell(self, other, grid, c, e, 1)) locked += 1;
    }
    const double count = Get(self, var::collectibles_count, c), lockable = Get(self, var::collectibles_locked, c);
    const std::string unlocked = Text(self, other, lockable - locked) + " / " + Text(self, other, lockable);
    const VariableRefEntry& array = *kArrays[c];
    if (c == kCharacters) return Store(self, other, array, 0, unlocked);
    Store(self, other, array, 0, Text(self, other, obtained) + " / " + Text(self, other, count));
    Store(self, other, array, 1, Text(self, other, total));
    Store(self, other, array, 2, Name(self, other, kNamePrefixes[c], favourite));
    Store(self, other, array, 3, unlocked);
}

// Enemies and bosses: the kinds killed, the kills and the nemesis.
void Foes(CInstance* self, CInstance* other, int32_t c) {
    using namespace script;
    const VariableRefEntry& counters = c == kEnemies ? var::col_enm : var::col_boss;
    double obtained = 0, total = 0, best = 0, nemesis = -1;
    for (double e = 0; Lt(e, Get(self, var::collectibles_count, c)); e += 1) {
        const double kills = Get(self, counters, Element(1, int32_t(e)));
        if (Gt(kills, 0)) obtained += 1, total += kills;
        const double deaths = Get(self, counters, Element(3, int32_t(e)));
        if (Gt(deaths, best)) best = deaths, nemesis = e;
    }
    const VariableRefEntry& array = c == kEnemies ? var::enmies_stats : var::bosses_stats;
    const double count = Get(self, var::collectibles_count, c);
    Store(self, other, array, 0, Text(self, other, obtained) + " / " + Text(self, other, count));
    Store(self, other, array, 1, Text(self, other, total));
    Store(self, other, array, 2, Name(self, other, c == kEnemies ? "enemy_name_" : "boss_name_", nemesis));
}

}  // namespace log_stats

ScriptValue* tsl_Script_GetLogStats(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    namespace here = log_stats;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::Value grid;
    script::ReadGlobal(game::var::log_locked.slot, *grid);
    for (int32_t c = 0; c <= here::kCharacters; ++c) {
        frame.Line(1 + c);
        here::Collected(self, other, grid, c);
    }
    frame.Line(6);
    here::Foes(self, other, here::kEnemies);
    frame.Line(7);
    here::Foes(self, other, here::kBosses);
    return result;
}
