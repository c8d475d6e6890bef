// The entry texts of characters, enemies and bosses. A character gets only
// its lock and hint; enemies and bosses are never shown locked and get their
// name, description, hit points and four counter lines.
#include "game/collection_log/MakeLogStrings.h"

namespace make_log_strings {

namespace var = game::var;

namespace {

constexpr int32_t kCharacterColumn = 4;

// The characters with a hint of their own; the others are never locked by
// the game and point at the menu's quit text.
const char* CharacterHint(const ScriptValue& entry) {
    constexpr const char* kHints[] = {"penguin_locked", "seagull_locked", "egg_locked", "enigma_locked",
                                      "slacker_locked"};
    const double n = ScriptValue_ToReal(entry);
    for (int32_t k = 0; k < 5; ++k)
        if (script::Eq(n, 5 + k)) return kHints[k];
    return "quit";
}

struct Creature {
    const char* name;
    const char* des;
    const char* hitsLabel;
    const VariableRefEntry* counters;
};

}  // namespace

void Characters(Run& r) {
    r.frame.Line(61);
    if (Locked(r, kCharacterColumn)) {
        script::Value hintKey(CharacterHint(r.entry));
        UnlockHint(r, *hintKey);
    } else {
        script::Set(r.self, var::log_locked, 0);
    }
}

void Creatures(Run& r, int32_t category) {
    using namespace script;
    const Creature creature = category == 5
                                  ? Creature{"enemy_name_", "enemy_des_", "hits_from_enemy", &var::col_enm}
                                  : Creature{"boss_name_", "boss_des_", "hits_from_boss", &var::col_boss};
    Value nameKey, desKey, text, figure;
    r.frame.Line(71);
    Key(r, creature.name, nameKey);
    r.frame.Line(72);
    Key(r, creature.des, desKey);
    r.frame.Line(73);
    Text(r, *nameKey, text);
    Write(r.self, var::log_name.slot, *text);
    r.frame.Line(74);
    Text(r, *desKey, text);
    Write(r.self, var::log_des.slot, *text);
    r.frame.Line(75);
    Info(r, category, -1, figure);
    FigureLine(r, var::log_hp, "hp", *figure);
    // Counter rows: encounters, kills, hits, deaths.
    const VariableRefEntry* lines[] = {&var::log_encounters, &var::log_kills, &var::log_hits, &var::log_deaths};
    const char* labels[] = {"encounters", "kills", creature.hitsLabel, "deaths"};
    for (int32_t row = 0; row < 4; ++row) {
        r.frame.Line(76 + row);
        Counter(r, *creature.counters, row, figure);
        FigureLine(r, *lines[row], labels[row], *figure);
    }
}

}  // namespace make_log_strings
