// The area and level title card of an ordinary run, and a tournament round's
// intro: the area, the round banner and the mode, then a pulsing 3, 2, 1.
// Both follow the level's start countdown alone; neither fades.
#include <cmath>
#include <cstdio>

#include "game/GameMediaRefs.h"
#include "game/hud/HudParts.h"

namespace hud {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kCentreX = 240;
constexpr double kBannerY = 135;  // the round banner's and the digits' row
constexpr double kCentre = 1, kTop = 0;
constexpr double kBlack = 0, kWhite = 0xFFFFFF;

// The areas' names in lan_map, by world_number.
constexpr const char* kAreaKeys[6] = {"swamp", "graveyard", "red_forest", "dry_lakes", "dungeon", "rift"};

// The round word of a banner, by language; Chinese (6) has a layout of its
// own and a language not listed takes the English word.
constexpr double kRoundWords[11] = {
    game::sprite::s_level_title_round_words_1, game::sprite::s_level_title_round_words_2,
    game::sprite::s_level_title_round_words_3, game::sprite::s_level_title_round_words_4,
    game::sprite::s_level_title_round_words_5, game::sprite::s_level_title_round_words_6,
    game::sprite::s_level_title_round_words_1, game::sprite::s_level_title_round_words_7,
    game::sprite::s_level_title_round_words_8, game::sprite::s_level_title_round_words_9,
    game::sprite::s_level_title_round_words_10};
constexpr double kEnglishWord = 3323;
constexpr double kChineseLanguage = 6;
constexpr double kChinesePrefix = game::sprite::s_level_title_chinese_prefix,
                 kChineseSuffix = game::sprite::s_level_title_chinese_suffix;
constexpr double kRoundNumbers = game::sprite::s_level_title_chinese_suffix;       // + round 1 to 10
constexpr double kCountdownDigits = game::sprite::s_level_title_countdown_digits;  // + digit 1 to 3

// The text of a key in the current language, as the map answers it.
void Text(CInstance* self, CInstance* other, const char* key, script::Value& out) {
    script::Value texts;
    script::ReadGlobal(var::lan_map.slot, *texts);
    script::Builtin(self, other, out, builtin::ds_map_find_value, texts, key);
}

// The area's name as text: a single space outside the six areas.
void AreaName(CInstance* self, CInstance* other, script::Value& out) {
    const double world = script::GetGlobal(var::world_number);
    script::Value name(" ");
    for (int32_t k = 0; k < 6; ++k)
        if (script::Eq(world, k)) Text(self, other, kAreaKeys[k], name);
    script::Builtin(self, other, out, builtin::string, name);
}

// A text twice, the shadow copy in black at y0 and the face in white at y1.
void Shadowed(CInstance* self, CInstance* other, const script::Value& text, double y0, double y1) {
    script::Value r;
    Call(self, other, builtin::draw_set_colour, kBlack);
    script::Builtin(self, other, r, builtin::draw_text, kCentreX, y0, text);
    Call(self, other, builtin::draw_set_colour, kWhite);
    script::Builtin(self, other, r, builtin::draw_text, kCentreX, y1, text);
}

// The designation of the level: a word for the boss, the shop and the
// special levels, else area-level as numbers ("2-3").
void LevelName(CInstance* self, CInstance* other, script::Value& out) {
    using namespace script;
    const double location = GetGlobal(var::level_location);
    if (Eq(location, 1)) return Text(self, other, "boss", out);
    if (Eq(location, 2)) return Text(self, other, "shop", out);
    if (Eq(location, 3)) {
        if (Ne(GetGlobal(var::tutorial), 0)) return Text(self, other, "tutorial", out);
        return Text(self, other, Eq(GetGlobal(var::level_hidden), 0) ? "locked_level" : "secret_level", out);
    }
    Value area, level;
    Builtin(self, other, area, builtin::string, GetGlobal(var::world_number) + 1);
    Builtin(self, other, level, builtin::string, GetGlobal(var::level_number) + 1);
    const char* a = area->GetStringText();
    const char* l = level->GetStringText();
    char text[96];
    std::snprintf(text, sizeof text, "%s-%s", a ? a : "", l ? l : "");
    out.Reset();
    out->SetString(text);
}

// The round's banner: the word and the number centred as a pair on the
// word's width, or the Chinese caption at its fixed places.
void RoundBanner(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    const double language = GetGlobal(var::lan_number);
    const double round = GetGlobal(var::round_current);
    double number = -1;  // none
    for (int32_t k = 1; k <= 10; ++k)
        if (Eq(round, k)) number = kRoundNumbers + k;
    if (Eq(language, kChineseLanguage)) {
        // A round without a picture of its own shows 1.
        if (number < 0) number = kRoundNumbers + 1;
        Builtin(self, other, r, builtin::draw_sprite, kChinesePrefix, 0, 196, kBannerY);
        Builtin(self, other, r, builtin::draw_sprite, number, 0, 254, kBannerY);
        Builtin(self, other, r, builtin::draw_sprite, kChineseSuffix, 0, 257, kBannerY);
        return;
    }
    double word = kEnglishWord;
    for (int32_t k = 0; k < 11; ++k)
        if (Eq(language, k)) word = kRoundWords[k];
    const double w = BuiltinReal(self, other, builtin::sprite_get_width, word);
    const double h = std::ceil((w + 31) * 0.5);
    Builtin(self, other, r, builtin::draw_sprite, word, 0, kCentreX - h, kBannerY);
    if (number >= 0) Builtin(self, other, r, builtin::draw_sprite, number, 0, kCentreX + h, kBannerY);
}

}  // namespace

void LevelTitle(CInstance* self, CInstance* other) {
    using namespace script;
    Call(self, other, builtin::draw_set_halign, kCentre);
    Call(self, other, builtin::draw_set_valign, kTop);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_x6y5));
    Value area, level;
    AreaName(self, other, area);
    const double areaOffset = Get(self, var::font_area_num_offset);
    Shadowed(self, other, area, 38 + areaOffset, 37 + areaOffset);
    LevelName(self, other, level);
    const double levelOffset = Get(self, var::font_level_num_offset);
    Shadowed(self, other, level, 46 + levelOffset, 45 + levelOffset);
}

void RoundIntro(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    Call(self, other, builtin::draw_set_halign, kCentre);
    const double left = GetGlobal(var::countdown_time);
    if (Gt(left, 3)) {
        Value area;
        AreaName(self, other, area);
        Call(self, other, builtin::draw_set_font, GetGlobal(var::font_menu));
        // Here the shadow lies a pixel above the face.
        const double areaOffset = Get(self, var::tournament_area_offset);
        Shadowed(self, other, area, 103 + areaOffset, 104 + areaOffset);
        RoundBanner(self, other);
        Call(self, other, builtin::draw_set_font, GetGlobal(var::font_medium));
        Value mode;
        ReadGlobal(var::level_text_mode.slot, *mode);
        const double modeOffset = Get(self, var::tournament_mode_offset);
        Shadowed(self, other, mode, 153 + modeOffset, 154 + modeOffset);
        return;
    }
    // The last three seconds: the digit stretches as it flattens.
    const double digit = std::ceil(left);
    if (!(Eq(digit, 1) || Eq(digit, 2) || Eq(digit, 3))) return;
    const double scale = GetGlobal(var::countdown_scale);
    Builtin(self, other, r, builtin::draw_sprite_ext, kCountdownDigits + digit, 0, kCentreX, kBannerY,
            1 + (1 - scale) * 0.8, scale, 0, kWhite, 1);
}

}  // namespace hud
