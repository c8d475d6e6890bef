// Which page the collection log shows beside its grid: a category's
// statistics page, or the page of the entry under the cursor (a hero's own,
// or the one page all mod heroes share, for which the hero's description,
// weapon name and weapon picture are gathered here). In Chinese, Korean and
// Japanese a statistics page also starts its page turns afresh.
#include <cmath>
#include <cstdint>

#include "game/CollectionLogCalls.h"
#include "game/CollectionLogPagesCalls.h"
#include "game/collection_log_pages/PageFrame.h"
#include "game/common/CustomHero.h"
#include "game/common/LogPaging.h"

namespace log_page_selection {

using log_pages::Equals;
namespace var = game::var;
namespace builtin = game::builtin;
namespace row = game::row;

constexpr double kHeroes = 4, kGeneral = 7;
constexpr double kCharactersHeight = 210;  // the characters page with every hero shown
constexpr double kLockedHeroLine = 14;     // one hero line fewer

// The statistics page of each category, 0 items to 7 general.
constexpr int32_t kStatisticsPages[] = {row::Col_Gen_Items,      row::Col_Gen_Artefacts, row::Col_Gen_Abilities,
                                        row::Col_Gen_Weapons,    row::Col_Gen_Characters, row::Col_Gen_Enemies,
                                        row::Col_Gen_Bosses,     row::Col_Gen_General};
// The entry page of each category but the heroes' (-1) and the general one.
constexpr int32_t kEntryPages[] = {row::Col_Items, row::Col_Artefact, row::Col_Abilities, row::Col_Weapons,
                                   -1,             row::Col_Enemies,  row::Col_Bosses};
constexpr int32_t kHeroPages[] = {row::Col_Char_Duck,    row::Col_Char_Platypus, row::Col_Char_Bluebird,
                                  row::Col_Char_Chicken, row::Col_Char_Parrot,   row::Col_Char_Penguin,
                                  row::Col_Char_Seagull, row::Col_Char_Egg,      row::Col_Char_Enigma,
                                  row::Col_Char_Slacker};
constexpr int32_t kFirstLockable = 5;

const ScriptValue& Arg(const ScriptValue* given, const script::Value& none) { return given ? *given : none.Get(); }

// The case 0 to n - 1 that v matches, compared in order; -1 for none.
int32_t CaseOf(const ScriptValue& v, int32_t n) {
    for (int32_t c = 0; c < n; ++c)
        if (Equals(v, c)) return c;
    return -1;
}

bool Below(const ScriptValue& v, double bound) {
    script::Value b(bound);
    return Value_CompareWithEpsilon(v, b.Get(), true) < 0;
}

// The characters page loses a line for each lockable hero still locked.
double CharactersHeight(CInstance* self, CInstance* other) {
    using namespace script;
    double height = kCharactersHeight;
    for (int32_t i = 0; i < 5; ++i) {
        Value cell;
        Builtin(self, other, cell, builtin::ds_grid_get, GetGlobal(var::log_locked), kHeroes, i + kFirstLockable);
        if (Equals(cell.Get(), 1)) height -= kLockedHeroLine;
    }
    return height;
}

// The mod hero under the cursor: its number, its description lines each led
// by a bullet, its weapon's name and picture. Its page starts unscrolled
// and with no turns, as it never sets the latch that would show them: the
// player select, which keeps the latch, would otherwise turn it by the
// previous page's height.
void CustomHero(CInstance* self, CInstance* other) {
    using namespace script;
    const double k = GetGlobal(var::collectibles_page_current) * 12 + GetGlobal(var::popup_index) * 4 +
                     GetGlobal(var::popup_h_index) - Get(self, var::collectibles_count, int32_t(kHeroes));
    Value number;
    Builtin(self, other, number, builtin::string, k);
    Write(self, var::log_custom_char_num.slot, *number);

    Value block("");
    for (double i = 0;; i += 1) {
        Value lines, at(i);
        custom_hero::LookupKey(self, other, lines.Ptr(), number.Get(), "_des_en_num");
        if (Value_CompareWithEpsilon(at.Get(), lines.Get(), true) >= 0) break;
        if (Gt(i, 0)) Join(block, "##");
        Join(block, log_pages::kBullet);
        Value j, suffix("_des_en_"), line;
        Builtin(self, other, j, builtin::string, i);
        Join(suffix, j.Get());
        custom_hero::LookupKey(self, other, line.Ptr(), number.Get(), suffix->GetStringText());
        Join(block, line.Get());
    }
    Write(self, var::log_custom_char_des.slot, *block);

    Value given, asNumber, weapon;
    custom_hero::LookupKey(self, other, given.Ptr(), number.Get(), "_weapon");
    Builtin(self, other, asNumber, builtin::real, given);
    Builtin(self, other, weapon, builtin::round, asNumber);

    Value logNumber, digits, key("weapon_name_"), name;
    collection_log::WeaponLogNumber(self, other, logNumber, {.weapon = weapon});
    Builtin(self, other, digits, builtin::string, logNumber);
    Join(key, digits.Get());
    LanguageText(self, other, key->GetStringText(), name);
    Write(self, var::log_custom_char_wep_name.slot, *name);

    Value sprite;
    collection_log::GetLogWeaponSprite(self, other, sprite, {.weapon = weapon});
    Write(self, var::log_custom_char_wep.slot, *sprite);

    Set(self, var::log_text_current_page, 0);
    Set(self, var::log_text_page_offset, 0);
    Set(self, var::log_text_pages, 0);
}

double EntryPage(CInstance* self, CInstance* other, const ScriptValue& category, const ScriptValue& entry) {
    using namespace script;
    const double tab = std::trunc(GetGlobal(var::popup_collectibles_index));
    const double count = tab >= 0 && tab < kArrayRowStride ? Get(self, var::collectibles_count, int32_t(tab)) : 0;
    const int32_t c = CaseOf(category, 8);
    if (c < 0 || Equals(category, kGeneral)) return -1;
    if (!Equals(category, kHeroes)) return Below(entry, count) ? kEntryPages[c] : -1;
    if (Below(entry, count)) {
        const int32_t hero = CaseOf(entry, 10);
        return hero < 0 ? -1 : kHeroPages[hero];
    }
    if (!Below(entry, count + GetGlobal(var::additional_characters))) return -1;
    CustomHero(self, other);
    return row::Col_Char_Custom;
}

}  // namespace log_page_selection

ScriptValue* tsl_Script_PickCollectiblesGeneral(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                ScriptValue** args) {
    const collection_log_pages::PickCollectiblesGeneralParams params(argc, args);
    using namespace script;
    namespace here = log_page_selection;
    namespace var = game::var;
    Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0);
    const Value none;
    const ScriptValue& category = here::Arg(params.category(), none);
    if (log_pages::Cjk()) {
        frame.Line(2);
        if (log_pages::Equals(category, here::kHeroes)) {
            Set(self, var::log_text_size, here::CharactersHeight(self, other));
            Set(self, var::log_text_pages, log_paging::TextPages(Get(self, var::log_text_size)));
        } else {
            Set(self, var::log_text_size, 1);
            Set(self, var::log_text_pages, 0);
        }
        Set(self, var::log_text_current_page, 0);
        Set(self, var::log_text_page_offset, log_paging::kFirstOffset);
    }
    frame.Line(3);
    const int32_t c = here::CaseOf(category, 8);
    result->SetReal(c < 0 ? -1 : here::kStatisticsPages[c]);
    return result;
}

ScriptValue* tsl_Script_PickCollectible(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args) {
    const collection_log_pages::PickCollectibleParams params(argc, args);
    using namespace script;
    namespace here = log_page_selection;
    Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0);
    const Value none;
    const double page =
        here::EntryPage(self, other, here::Arg(params.category(), none), here::Arg(params.entry(), none));
    result->SetReal(page);
    return result;
}
