// The entry texts of items, artefacts, abilities and weapons: name,
// description, how often it was collected, its figures and, while it is
// locked, the hint that tells how to open it.
#include "game/collection_log/MakeLogStrings.h"

namespace make_log_strings {

namespace var = game::var;

namespace {

// Compared with the global lan_number in Entries; it affects the choice of the collected label and
// nothing else there.
constexpr double kSpanish = 7;

struct Family {
    const char* name;
    const char* des;
    const char* hint;
    const char* spanishCollected;  // the label's gender and number in Spanish
};
// Indexed straight by category, so the rows must stay in the order 0 items, 1 artefacts, 2
// abilities, 3 weapons.
constexpr Family kFamilies[4] = {
    {"item_name_", "item_des_", "item_locked_", "collected_m_p"},
    {"artefact_name_", "artefact_des_", "artefact_locked_", "collected_m_p"},
    {"ability_name_", "ability_des_", "ability_locked_", "collected_f_p"},
    {"weapon_name_", "weapon_des_", "weapon_locked_", "collected_f_p"},
};

struct WeaponLine {
    const VariableRefEntry* into;
    const char* label;
};

// Category 0 matches no branch, so items get no figure line and their log variables for figures
// stay as they were.
void Figures(Run& r, int32_t category) {
    script::Value figure;
    if (category == 1) {
        Info(r, 1, -1, figure);
        FigureLine(r, var::log_a_value, "value", *figure);
    } else if (category == 2) {
        Info(r, 2, -1, figure);
        // The tail starts with a space because FigureLine puts it right after the figure: a figure
        // of 12 gives label, ": ", "12", " " and the text of "sec".
        script::Value tail(" "), sec;
        Text(r, "sec", sec);
        Stringify(r, sec);
        script::Join(tail, *sec);
        FigureLine(r, var::log_cooldown, "cooldown", *figure, tail.Ptr());
    } else if (category == 3) {
        // The position in this list is the stat number passed to Info, so the order must match the
        // columns of the weapon figures: 0 bullets to 4 speed.
        const WeaponLine lines[] = {{&var::log_bullets, "bullets"},
                                    {&var::log_damage, "damage"},
                                    {&var::log_reload, "reload"},
                                    {&var::log_distance, "distance"},
                                    {&var::log_speed, "speed"}};
        for (int32_t stat = 0; stat < 5; ++stat) {
            Info(r, 3, stat, figure);
            FigureLine(r, *lines[stat].into, lines[stat].label, *figure);
        }
    }
}

}  // namespace

// The category must be 0 to 3, since it indexes kFamilies unchecked. It also serves as the row of
// col_count and the column of the lock grid.
void Entries(Run& r, int32_t category) {
    using namespace script;
    const Family& family = kFamilies[category];
    Value nameKey, desKey, text;
    r.frame.Line(41);
    Key(r, family.name, nameKey);
    Key(r, family.des, desKey);
    r.frame.Line(42);
    Text(r, *nameKey, text);
    Write(r.self, var::log_name.slot, *text);
    Text(r, *desKey, text);
    Write(r.self, var::log_des.slot, *text);

    r.frame.Line(43);
    Value collected, count;
    Text(r, Eq(GetGlobal(var::lan_number), kSpanish) ? family.spanishCollected : "collected", collected);
    r.frame.Line(44);
    Join(collected, ": ");
    Counter(r, var::col_count, category, count);
    Stringify(r, count);
    Join(collected, *count);
    Write(r.self, var::log_collected.slot, *collected);

    r.frame.Line(45);
    Figures(r, category);

    r.frame.Line(46);
    if (Locked(r, category)) {
        Value hintKey;
        Key(r, family.hint, hintKey);
        UnlockHint(r, *hintKey);
    } else {
        // UnlockHint leaves log_locked at 1, so an open entry has to clear it, or the page would
        // keep showing the hint of a locked entry chosen earlier.
        Set(r.self, var::log_locked, 0);
    }
}

}  // namespace make_log_strings
