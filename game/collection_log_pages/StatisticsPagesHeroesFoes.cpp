// The statistics pages of the heroes, the enemies, the bosses and the
// general page: how many lockable heroes are open and how often each hero
// was played (a locked hero's line left out), the kinds killed, the kills in
// all and the nemesis, and the general page's one text.
#include <cstdint>

#include "game/collection_log_pages/PageFrame.h"

namespace heroes_foes_statistics {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr const char* kHeroKeys[] = {"duck",    "platypus", "bluebird", "chicken", "parrot",
                                     "penguin", "seagull",  "egg",      "enigma",  "slacker"};
constexpr int32_t kHeroes = 10, kFirstLockable = 5;
constexpr double kHeroColumn = 4;

// name: times played; every line but the slacker's, the last, ends the line.
void HeroLine(log_pages::PageText& text, int32_t hero) {
    text.Key(kHeroKeys[hero]).Literal(": ").Element(var::col_char, hero);
    if (hero + 1 < kHeroes) text.Literal("\n");
}

void Characters(CInstance* self, CInstance* other) {
    using namespace script;
    const bool cjk = log_pages::Cjk();
    const log_pages::Point at = log_pages::TextOrigin(self, cjk);
    // Only these languages turn the page, once it has been drawn.
    if (cjk && Eq(Get(self, var::log_text_set), 0)) Set(self, var::log_text_set, 1);
    bool shown[kHeroes] = {true, true, true, true, true};
    for (int32_t k = kFirstLockable; k < kHeroes; ++k) {
        Value cell;
        Builtin(self, other, cell, builtin::ds_grid_get, GetGlobal(var::log_locked), kHeroColumn, k);
        shown[k] = log_pages::Equals(cell.Get(), 0);
    }
    log_pages::PageText text(self, other, "characters_statistics");
    text.Literal("\n\n").Key("unlocked").Literal(": ").Element(var::char_stats, 0).Literal("\n\n");
    text.Key("times_played").Literal("\n");
    for (int32_t k = 0; k < kHeroes; ++k)
        if (shown[k]) HeroLine(text, k);
    text.Draw(at, log_pages::kTextWidth);
}

// The enemies' and the bosses' page: one layout on their own figures.
void Foes(CInstance* self, CInstance* other, const char* heading, const VariableRefEntry& stats) {
    const log_pages::Point at = log_pages::TextOrigin(self, log_pages::Cjk());
    log_pages::PageText text(self, other, heading);
    text.Literal("\n\n").Key(log_pages::Spanish() ? "obtained_m_p" : "obtained").Literal(": ").Element(stats, 0);
    text.Literal("\n").Key("total_kills").Literal(": ").Element(stats, 1);
    text.Literal("\n").Key("nemesis").Literal(": ").Element(stats, 2);
    text.Draw(at, log_pages::kTextWidth);
}

}  // namespace heroes_foes_statistics

ScriptValue* tsl_Script_Col_Gen_Characters(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    script::Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0);
    heroes_foes_statistics::Characters(self, other);
    return result;
}

ScriptValue* tsl_Script_Col_Gen_Enemies(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0);
    heroes_foes_statistics::Foes(self, other, "enemies_statistics", game::var::enmies_stats);
    return result;
}

ScriptValue* tsl_Script_Col_Gen_Bosses(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0);
    heroes_foes_statistics::Foes(self, other, "bosses_statistics", game::var::bosses_stats);
    return result;
}

// Drawn as it stands: a "#" stays a "#", and no width wraps it.
ScriptValue* tsl_Script_Col_Gen_General(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0);
    const log_pages::Point at = log_pages::TextOrigin(self, log_pages::Cjk());
    Value text, r;
    LanguageText(self, other, "general", text);
    Builtin(self, other, r, game::builtin::draw_text, at.x, at.y, text);
    return result;
}
