// The page the heroes from mods share: the mod's name and hit points, the
// gun's picture and name and the mod's description lines, prepared when the
// hero was chosen. The mod's texts are in the Latin small font whatever the
// language, so the page picks its fonts itself and leaves that one set.
#include "game/collection_log_pages/HeroRows.h"
#include "game/common/CustomHero.h"

namespace custom_hero_page {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kModFont = 0;        // the Latin small font
constexpr double kModLineHeight = 8;  // its line height

// The hero's entry of the mods' map: the chosen hero's number and the suffix.
void Entry(CInstance* self, CInstance* other, const char* suffix, script::Value& out) {
    script::Value number;
    script::Read(self, var::log_custom_char_num.slot, *number);
    custom_hero::LookupKey(self, other, &*out, number.Get(), suffix);
}

void JoinEntry(CInstance* self, CInstance* other, script::Value& text, const char* suffix) {
    script::Value piece;
    Entry(self, other, suffix, piece);
    script::Join(text, piece.Get());
}

}  // namespace custom_hero_page

ScriptValue* tsl_Script_Col_Char_Custom(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace custom_hero_page;
    Frame frame(__func__);
    result->SetReal(0);
    Value r;
    frame.Line(1);
    const bool cjk = log_pages::Cjk();
    frame.Line(2);
    const hero_rows::Rows rows = hero_rows::Of(self, cjk, 20, 15);
    frame.Line(3);
    Builtin(self, other, r, builtin::draw_set_font, kModFont);
    frame.Line(4);
    Value name, label;
    Entry(self, other, "_des_name_en", name);
    Join(name, "   ");
    JoinEntry(self, other, name, "_hp");
    Join(name, "/");
    JoinEntry(self, other, name, "_hp_max");
    Join(name, " ");
    LanguageText(self, other, "hp", label);
    Join(name, label.Get());
    Builtin(self, other, r, builtin::draw_text, rows.name.x, rows.name.y, name);
    frame.Line(5);
    Value picture;
    Read(self, var::log_custom_char_wep.slot, *picture);
    Builtin(self, other, r, builtin::draw_sprite, picture, 0, rows.picture.x, rows.picture.y);
    frame.Line(6);
    Builtin(self, other, r, builtin::draw_set_font, GetGlobal(var::font_small));
    frame.Line(7);
    Value weapon;
    Read(self, var::log_custom_char_wep_name.slot, *weapon);
    Builtin(self, other, r, builtin::draw_text_ext, rows.weapon.x, rows.weapon.y, weapon, GetGlobal(var::font_small_lh),
            log_pages::kWeaponNameWidth);
    frame.Line(8);
    Builtin(self, other, r, builtin::draw_set_font, kModFont);
    frame.Line(9);
    const double height =
        BuiltinReal(self, other, builtin::string_height_ext, weapon, kModLineHeight, log_pages::kWeaponNameWidth);
    frame.Line(10);
    Value description, lines;
    Read(self, var::log_custom_char_des.slot, *description);
    Builtin(self, other, lines, builtin::string_hash_to_newline, description);
    Builtin(self, other, r, builtin::draw_text_ext, rows.description.x, rows.description.y + height, lines,
            kModLineHeight, log_pages::kTextWidth);
    return result;
}
