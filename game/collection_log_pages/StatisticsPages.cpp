// The statistics pages of the items, artefacts, abilities and weapons: a
// heading, an empty line, then how many entries were found and unlocked,
// the pickups in all and the favourite, from the figures the log keeps.
#include "game/collection_log_pages/PageFrame.h"

namespace collected_statistics {

namespace var = game::var;

// What sets one category's page apart from another's. The callers fill it by position, and the
// four strings are all language keys of one type, so two swapped keys would still compile and put
// the wrong words on the page.
struct Member {
    const VariableRefEntry& stats;
    const char* heading;
    // The Spanish words, by the category's gender: found, unlocked (plural), favourite (singular).
    const char* found;
    const char* unlocked;
    const char* favourite;
};

// Places in a category's figures, not the order of the lines: the page reads elements 0, 3, 1 and
// 2.
constexpr int32_t kFound = 0, kTotal = 1, kFavourite = 2, kUnlocked = 3;

// The caller passes its own __func__ as script, because __func__ in here would give the frame this
// helper's name instead.
void Draw(CInstance* self, CInstance* other, ScriptValue* result, const char* script, const Member& m) {
    using log_pages::PageText;
    script::Frame frame(script);
    frame.Line(1);
    result->SetReal(0);
    const log_pages::Point at = log_pages::TextOrigin(self, log_pages::Cjk());
    const bool spanish = log_pages::Spanish();
    frame.Line(2);
    PageText text(self, other, m.heading);
    // For the items in Spanish this joins the text of "obtained_m_p", a colon and element 0; in
    // any other language the key is plain "obtained".
    text.Literal("\n\n").Key(spanish ? m.found : "obtained").Literal(": ").Element(m.stats, kFound).Literal("\n");
    text.Key(spanish ? m.unlocked : "unlocked").Literal(": ").Element(m.stats, kUnlocked).Literal("\n");
    // This label has no gendered keys, so Spanish shares the key with the other languages.
    text.Key("total_collected").Literal(": ").Element(m.stats, kTotal).Literal("\n");
    // The last line, so no line break follows it.
    text.Key(spanish ? m.favourite : "favorite").Literal(": ").Element(m.stats, kFavourite);
    frame.Line(3);
    text.Draw(at, log_pages::kTextWidth);
}

}  // namespace collected_statistics

ScriptValue* tsl_Script_Col_Gen_Items(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    collected_statistics::Draw(self, other, result, __func__,
                               {game::var::items_stats, "items_statistics", "obtained_m_p", "unlocked_m_p",
                                "favorite_m_s"});
    return result;
}

ScriptValue* tsl_Script_Col_Gen_Artefacts(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    collected_statistics::Draw(self, other, result, __func__,
                               {game::var::artefacts_stats, "artefacts_statistics", "obtained_m_p", "unlocked_m_p",
                                "favorite_m_s"});
    return result;
}

// Abilities take the feminine keys (_f_), where items and artefacts take the masculine (_m_); only
// Spanish shows the difference.
ScriptValue* tsl_Script_Col_Gen_Abilities(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    collected_statistics::Draw(self, other, result, __func__,
                               {game::var::abilities_stats, "abilities_statistics", "obtained_f_p", "unlocked_f_p",
                                "favorite_f_s"});
    return result;
}

ScriptValue* tsl_Script_Col_Gen_Weapons(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    collected_statistics::Draw(self, other, result, __func__,
                               {game::var::weapons_stats, "weapons_statistics", "obtained_f_p", "unlocked_f_p",
                                "favorite_f_s"});
    return result;
}
