// The pages of the ten built-in heroes: the hero's name with its hit points,
// its gun's picture and name and its description, one bullet a point; the
// five heroes a player unlocks show only their unlock hint while locked.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/collection_log_pages/HeroRows.h"

namespace hero_pages {

namespace var = game::var;
namespace builtin = game::builtin;

// One row of fixed data for each hero. Apart from the texts looked up by key, nothing here follows
// the game's state, so a change to a hero's hit points or gun must be repeated in this table.
struct Hero {
    const char* name;    // the name's text key
    // Joined as it stands, so the spaces inside are the layout: three before the figures and one
    // after, giving name, "   5/5 " and then the text of "hp".
    const char* rating;  // the hit points between the name and the label
    const char* weapon;  // the gun name's text key
    game::SpriteIndex picture;      // the gun's picture
    // Slots without a key are null, and Page stops at the first null. The duck fills two of three,
    // so its loop ends at index 2; a key placed after a gap would not be drawn.
    const char* descriptions[3];
    // True for rows 5 to 9, the same numbers for which CharacterHint has a hint of its own.
    bool lockable;
};

// By hero number; each gun's key and picture are the log's for that hero's gun.
const Hero kHeroes[] = {
    {"duck", "   5/5 ", "weapon_name_26", game::sprite::s_drizzler_20x8, {"duck_des_0", "duck_des_1"}, false},
    {"platypus", "   2/2 ", "weapon_name_12", game::sprite::s_pistol_spec2_20x8, {"platypus_des_0", "platypus_des_1"},
     false},
    {"bluebird", "   3/4 ", "weapon_name_0", game::sprite::s_pistol_20x8, {"bluebird_des_0", "bluebird_des_1"}, false},
    {"chicken", "   4/4 ", "weapon_name_25", game::sprite::s_swift_20x8,
     {"chicken_des_0", "chicken_des_1", "chicken_des_2"}, false},
    {"parrot", "   3/3 ", "weapon_name_23", game::sprite::s_teeny_tiny_laser_20x8,
     {"parrot_des_0", "parrot_des_1", "parrot_des_2"}, false},
    {"penguin", "   4/4 ", "weapon_name_29", game::sprite::s_snowball_cannon_20x8, {"penguin_des_0", "penguin_des_1"},
     true},
    {"seagull", "   3/3 ", "weapon_name_28", game::sprite::s_harpoon_20x8, {"seagull_des_0"}, true},
    {"egg", "   1/1 ", "weapon_name_27", game::sprite::s_toaster_20x8, {"egg_des_0", "egg_des_1", "egg_des_2"}, true},
    // The enigma's gun is drawn at random each run.
    {"enigma", "   2/2 ", "random_weapon", game::sprite::s_hero_pages_heroes_picture_9,
     {"enigma_des_0", "enigma_des_1"}, true},
    {"slacker", "   4/4 ", "weapon_name_0", game::sprite::s_pistol_20x8,
     {"slacker_des_0", "slacker_des_1", "slacker_des_2"}, true},
};

// The language's text of the key joined onto the text.
void JoinText(CInstance* self, CInstance* other, script::Value& text, const char* key) {
    // The looked-up text goes into a value of its own, so what the caller has gathered so far is
    // kept and only extended.
    script::Value piece;
    script::LanguageText(self, other, key, piece);
    script::Join(text, piece.Get());
}

// A locked hero ends the page early with its hint. Otherwise the pieces are drawn from the top
// down, and the description comes last because its position depends on the height of the gun's
// name.
void Page(CInstance* self, CInstance* other, const Hero& h, script::Frame& frame) {
    using namespace script;
    const double lineHeight = GetGlobal(var::font_small_lh);
    Value r;
    frame.Line(1);
    // Characters must have run for this hero beforehand: it sets log_locked and, for a locked
    // hero, the hint text read here.
    if (h.lockable && Ne(Get(self, var::log_locked), 0)) {
        frame.Line(6);
        Value hint;
        Read(self, var::log_unlock_msg.slot, *hint);
        log_pages::DrawLines(self, other, hint, log_pages::Anchor(self, log_pages::Cjk(), 4, 2, 150, 25),
                             log_pages::kMessageWidth);
        return;
    }
    frame.Line(2);
    const bool cjk = log_pages::Cjk();
    frame.Line(3);
    const hero_rows::Rows rows = hero_rows::Of(self, cjk, 24, 19);
    frame.Line(4);
    // The flag is the one the entry pages use, but nothing is wrapped or stored in full_log_des
    // here. It has to be 0 again before an entry page draws, or that page would take an older
    // description as ready.
    if (cjk && Eq(Get(self, var::log_text_set), 0)) Set(self, var::log_text_set, 1);
    frame.Line(5);
    Value name;
    LanguageText(self, other, h.name, name);
    Join(name, h.rating);
    JoinText(self, other, name, "hp");
    Builtin(self, other, r, builtin::draw_text, rows.name.x, rows.name.y, name);
    Builtin(self, other, r, builtin::draw_sprite, h.picture, 0, rows.picture.x, rows.picture.y);
    Value weapon;
    LanguageText(self, other, h.weapon, weapon);
    // The name wraps at kWeaponNameWidth, so it can take more than one line; the measurement below
    // allows for that.
    Builtin(self, other, r, builtin::draw_text_ext, rows.weapon.x, rows.weapon.y, weapon, lineHeight,
            log_pages::kWeaponNameWidth);
    // Measured on a second look-up of the same key.
    LanguageText(self, other, h.weapon, weapon);
    // Uses the same line height and width as the draw above, and the three must change together.
    // With a line height of 10, a name that wraps to two lines puts the description about 10 lower
    // than a one-line name would.
    const double height =
        BuiltinReal(self, other, builtin::string_height_ext, weapon, lineHeight, log_pages::kWeaponNameWidth);
    // Starts as an empty text so that the first Join has a string to add to.
    Value block("");
    // The bound is tested before the slot is read, so a hero with all three keys filled does not
    // read past the array.
    for (int32_t i = 0; i < 3 && h.descriptions[i]; ++i) {
        // The blank line goes between points only. The egg's three keys give bullet and text three
        // times with two breaks, and the seagull's single key gives none.
        if (i > 0) Join(block, "\n\n");
        Join(block, log_pages::kBullet);
        JoinText(self, other, block, h.descriptions[i]);
    }
    // Moved down by the measured height of the gun's name, so the two texts do not overlap.
    log_pages::DrawLines(self, other, block, {rows.description.x, rows.description.y + height}, log_pages::kTextWidth);
}

// The hero number indexes kHeroes unchecked and must be 0 to 9; the name is the calling script's,
// for its frame.
ScriptValue* Run(CInstance* self, CInstance* other, ScriptValue* result, int32_t hero, const char* name) {
    script::Frame frame(name);
    result->SetReal(0);
    Page(self, other, kHeroes[hero], frame);
    return result;
}

}  // namespace hero_pages

// The number each of these wrappers passes is a row of kHeroes, so reordering the table means
// renumbering them as well.
ScriptValue* tsl_Script_Col_Char_Duck(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return hero_pages::Run(self, other, result, 0, __func__);
}
ScriptValue* tsl_Script_Col_Char_Platypus(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return hero_pages::Run(self, other, result, 1, __func__);
}
ScriptValue* tsl_Script_Col_Char_Bluebird(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return hero_pages::Run(self, other, result, 2, __func__);
}
ScriptValue* tsl_Script_Col_Char_Chicken(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return hero_pages::Run(self, other, result, 3, __func__);
}
ScriptValue* tsl_Script_Col_Char_Parrot(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return hero_pages::Run(self, other, result, 4, __func__);
}
// From here on the heroes are lockable, and the page may show only the unlock hint.
ScriptValue* tsl_Script_Col_Char_Penguin(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return hero_pages::Run(self, other, result, 5, __func__);
}
ScriptValue* tsl_Script_Col_Char_Seagull(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return hero_pages::Run(self, other, result, 6, __func__);
}
ScriptValue* tsl_Script_Col_Char_Egg(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return hero_pages::Run(self, other, result, 7, __func__);
}
// Row 8 names its gun with the key "random_weapon" instead of a numbered weapon name, but it is
// drawn and measured like the others.
ScriptValue* tsl_Script_Col_Char_Enigma(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return hero_pages::Run(self, other, result, 8, __func__);
}
// Row 9 is the last one; a further hero needs a new row before a wrapper can pass 10.
ScriptValue* tsl_Script_Col_Char_Slacker(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return hero_pages::Run(self, other, result, 9, __func__);
}
