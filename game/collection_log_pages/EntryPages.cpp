// The entry pages of the items, artefacts, abilities, weapons, enemies and
// bosses: a locked entry's unlock hint, the not-yet-found message while the
// entry's counter is not above 0, or the entry itself: its name, its
// description (wrapped once per entry in Chinese and Japanese), its figures
// and its counters.
#include <cmath>
#include <cstdint>

#include "game/CollectionLogCalls.h"
#include "game/collection_log_pages/PageFrame.h"

namespace entry_pages {

namespace var = game::var;
using log_pages::Point;

// A line after the description: what stands before it, and its text.
struct Line {
    // The separator goes in front of the text: "\n" continues the block of lines, "\n\n" leaves a
    // blank line first.
    const char* before;
    const VariableRefEntry* text;
};

// Everything in which the six pages differ. Page holds the shared flow and reads these fields, so
// a new kind of page needs a row here and a wrapper, not another branch.
struct Member {
    bool lockable;                    // enemies and bosses have no unlock hint
    const VariableRefEntry* counter;  // the counter that opens the entry
    int32_t row;                      // its row: the category, or 1 for kills
    const double* exempt;             // entries open whatever their count
    // Written by hand in the rows below, so it must change together with the length of the exempt
    // array; Exempt reads exactly this many values.
    int32_t exemptCount;
    const char* disabledKey;
    const Line* lines;
    int32_t lineCount;
};

// Ability 0 opens even when its counter is still 0.
constexpr double kAbilityExempt[] = {0};
// The heroes' own guns.
constexpr double kWeaponExempt[] = {0, 12, 23, 25, 26, 27, 28, 29};

// The lists point at the controller's variables, not at texts. The values are read at each draw,
// after the log-string step has filled them.
const Line kItemLines[] = {{"\n\n", &var::log_collected}};
const Line kArtefactLines[] = {{"\n\n", &var::log_a_value}, {"\n\n", &var::log_collected}};
const Line kAbilityLines[] = {{"\n\n", &var::log_cooldown}, {"\n\n", &var::log_collected}};
const Line kWeaponLines[] = {{"\n\n", &var::log_bullets}, {"\n", &var::log_damage},   {"\n", &var::log_reload},
                             {"\n", &var::log_distance},  {"\n", &var::log_speed},    {"\n\n", &var::log_collected}};
// Shared by enemies and bosses, because the step that fills these variables writes the same five
// for both.
const Line kCreatureLines[] = {{"\n\n", &var::log_hp}, {"\n", &var::log_encounters}, {"\n", &var::log_kills},
                               {"\n", &var::log_hits}, {"\n", &var::log_deaths}};

// Taking the array by reference lets the compiler supply its length, so adding a line to a list
// needs no second edit. A plain pointer would not compile here.
template <size_t N>
constexpr int32_t Count(const Line (&)[N]) {
    return int32_t(N);
}

const Member kItems = {true, &var::col_count, 0, nullptr, 0, "item_disabled_msg", kItemLines, Count(kItemLines)};
const Member kArtefacts = {true, &var::col_count, 1, nullptr, 0, "artefact_disabled_msg", kArtefactLines,
                           Count(kArtefactLines)};
const Member kAbilities = {true, &var::col_count, 2, kAbilityExempt, 1, "ability_disabled_msg", kAbilityLines,
                           Count(kAbilityLines)};
const Member kWeapons = {true, &var::col_count, 3, kWeaponExempt, 8, "weapon_disabled_msg", kWeaponLines,
                         Count(kWeaponLines)};
// Row 1 of the creature counters holds kills, row 0 encounters. An enemy met three times but never
// killed therefore still shows the disabled message.
const Member kEnemies = {false, &var::col_enm, 1, nullptr, 0, "enemy_disabled_msg", kCreatureLines,
                         Count(kCreatureLines)};
const Member kBosses = {false, &var::col_boss, 1, nullptr, 0, "boss_disabled_msg", kCreatureLines,
                        Count(kCreatureLines)};

// Compares the number as given, not the truncated column that Page uses for the counter. Without
// exemptions the count is 0, so the null pointer is never read.
bool Exempt(const Member& m, double n) {
    for (int32_t i = 0; i < m.exemptCount; ++i)
        if (script::Eq(n, m.exempt[i])) return true;
    return false;
}

// The description as the page draws it, made on the first draw after an
// entry is chosen: pre-wrapped where the language has no spaces to wrap at
// (Korean has them).
void Prepare(CInstance* self, CInstance* other) {
    using namespace script;
    // The flag is shared state of the controller: it must return to 0 whenever another entry is
    // chosen, or full_log_des keeps the former description.
    if (!Eq(Get(self, var::log_text_set), 0)) return;
    Value description;
    Read(self, var::log_des.slot, *description);
    const double lan = GetGlobal(var::lan_number);
    if (Eq(lan, 6) || Eq(lan, 10)) {
        Value wrapped;
        // WrapText measures with the font set at this moment, and the result is kept for later
        // draws. The width is the one DrawLines gets below, so the breaks made here fit the drawn
        // block.
        collection_log::WrapText(self, other, wrapped, {.text = description, .width = log_pages::kTextWidth});
        Write(self, var::full_log_des.slot, *wrapped);
    } else {
        Write(self, var::full_log_des.slot, *description);
    }
    // Raised only after full_log_des is written, in both branches, so a raised flag means the text
    // is ready.
    Set(self, var::log_text_set, 1);
}

void Join(CInstance* self, script::Value& text, const VariableRefEntry& v) {
    script::Value piece;
    script::Read(self, v.slot, *piece);
    script::Join(text, piece.Get());
}

// Three outcomes in a fixed order: hint, disabled message, entry. The first two return early, so
// Prepare runs only for an entry that is really shown.
void Page(CInstance* self, CInstance* other, const Member& m, int argc, ScriptValue** args, script::Frame& frame) {
    using namespace script;
    // A missing or null argument counts as entry 0.
    const double n = argc > 0 && args[0] ? ScriptValue_ToReal(*args[0]) : 0;
    frame.Line(1);
    const Point at = log_pages::TextOrigin(self, log_pages::Cjk());
    frame.Line(2);
    // Tested before the counter, so a locked entry shows its hint rather than the disabled
    // message. The step for enemies and bosses never writes log_locked, so the value may stem from
    // another category; lockable keeps it from being read for them.
    if (m.lockable && Ne(Get(self, var::log_locked), 0)) {
        Value hint;
        Read(self, var::log_unlock_msg.slot, *hint);
        log_pages::DrawLines(self, other, hint, at, log_pages::kMessageWidth);
        return;
    }
    frame.Line(3);
    // Cuts toward zero as the log-string step does for its index, so 12.7 reads column 12 in both
    // places.
    const int32_t column = static_cast<int32_t>(std::trunc(n));
    // Weapon 13 with a count of 0 gets weapon_disabled_msg, while weapon 12 with the same count
    // passes because it is exempt.
    if (Le(Get(self, *m.counter, Element(m.row, column)), 0) && !Exempt(m, n)) {
        Value message;
        LanguageText(self, other, m.disabledKey, message);
        log_pages::DrawLines(self, other, message, at, log_pages::kMessageWidth);
        return;
    }
    frame.Line(4);
    // Has to come before full_log_des is joined below, as it may be the call that writes it.
    Prepare(self, other);
    frame.Line(5);
    // The whole entry becomes one text drawn by one call, so a longer description pushes the
    // figures down by itself. For an ability the order is name, description, cooldown, collected,
    // each after a blank line.
    Value text;
    Read(self, var::log_name.slot, *text);
    script::Join(text, "\n\n");
    Join(self, text, var::full_log_des);
    for (int32_t i = 0; i < m.lineCount; ++i) {
        script::Join(text, m.lines[i].before);
        Join(self, text, *m.lines[i].text);
    }
    log_pages::DrawLines(self, other, text, at, log_pages::kTextWidth);
}

// The name comes from the wrapper's own __func__; taken in here, it would be "Run" for all six
// pages.
ScriptValue* Run(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args,
                 const Member& m, const char* name) {
    script::Frame frame(name);
    result->SetReal(0);
    Page(self, other, m, argc, args, frame);
    return result;
}

}  // namespace entry_pages

ScriptValue* tsl_Script_Col_Items(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    return entry_pages::Run(self, other, result, argc, args, entry_pages::kItems, __func__);
}

ScriptValue* tsl_Script_Col_Artefact(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args) {
    return entry_pages::Run(self, other, result, argc, args, entry_pages::kArtefacts, __func__);
}

ScriptValue* tsl_Script_Col_Abilities(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args) {
    return entry_pages::Run(self, other, result, argc, args, entry_pages::kAbilities, __func__);
}

ScriptValue* tsl_Script_Col_Weapons(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args) {
    return entry_pages::Run(self, other, result, argc, args, entry_pages::kWeapons, __func__);
}

ScriptValue* tsl_Script_Col_Enemies(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args) {
    return entry_pages::Run(self, other, result, argc, args, entry_pages::kEnemies, __func__);
}

// Differs from the enemies' page only in the counter array and the message key; both read the
// kills row and draw the same lines.
ScriptValue* tsl_Script_Col_Bosses(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                   ScriptValue** args) {
    return entry_pages::Run(self, other, result, argc, args, entry_pages::kBosses, __func__);
}
