// The standings after a tournament round: how many rounds of how many are
// played (or the final results), the table head, and a line per placed
// player on the row of its place, so the leader is always on top. Fewer
// players put the whole table lower. The title and the first place number
// keep the vertical alignment the frame has by then.
#include "game/GameMediaRefs.h"
#include "game/HudCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameText.h"
#include "game/hud/HudParts.h"

namespace hud {

namespace {


namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kWhite = 0xFFFFFF, kBlack = 0;
constexpr double kLeft = 0, kCentre = 1, kTop = 0, kMiddle = 1;
constexpr double kTitleBand = game::sprite::s_daily_board_row_bar,
                 kLineBand = game::sprite::s_tournament_results_line_band;
constexpr double kRussian = 1, kTurkish = 3, kChinese = 6, kJapanese = 10;
constexpr double kRowStep = 32;

// By player count (1 to 4) and by the rounds setting (0 to 4).
constexpr double kOffsets[4] = {70, 50, 25, 10};
constexpr double kRounds[5] = {1, 2, 3, 5, 10};

constexpr uint8_t kSlotColours[4][3] = {{219, 52, 92}, {68, 143, 212}, {129, 196, 63}, {226, 200, 53}};

// A built-in whose result is not used: a draw or a draw setting.

// The table's value for a number equal to 0, 1, ... or 0 for any other.
template <size_t N>
double Pick(const double (&table)[N], double value, double first) {
    for (size_t k = 0; k < N; ++k)
        if (script::Eq(value, first + double(k))) return table[k];
    return 0;
}

void AddText(CInstance* self, CInstance* other, script::Value& text, const char* key) {
    script::Value word;
    script::LanguageText(self, other, key, word);
    script::Join(text, word.Get());
}

// "after 1 of 3 rounds" in the language's own order, or the final results
// once no round is left.
void Title(CInstance* self, CInstance* other, double rounds, script::Value& text) {
    using namespace script;
    Value played, playedText, roundsText;
    ReadGlobal(var::round_current.slot, *played);
    if (!Gt(rounds, ScriptValue_ToReal(*played))) {
        LanguageText(self, other, "final_results", text);
        return;
    }
    Builtin(self, other, playedText, builtin::string, played);
    NumberText(self, other, rounds, roundsText);
    const double language = GetGlobal(var::lan_number);
    if (Eq(language, kRussian)) {
        LanguageText(self, other, "after", text);
        Join(text, " ");
        Join(text, playedText.Get());
        Join(text, " ");
        // The word after a single round has a form of its own.
        AddText(self, other, text, Eq(ScriptValue_ToReal(*played), 1) ? "rounds1" : "rounds");
        Join(text, " ");
        AddText(self, other, text, "of");
        Join(text, " ");
        Join(text, roundsText.Get());
    } else if (Eq(language, kTurkish)) {
        LanguageText(self, other, "round", text);
        Join(text, " ");
        Join(text, playedText.Get());
        Join(text, "/");
        Join(text, roundsText.Get());
    } else if (Eq(language, kChinese)) {
        LanguageText(self, other, "tournament_rounds_beginning", text);
        Join(text, playedText.Get());
        AddText(self, other, text, "tournament_rounds_after");
        Join(text, roundsText.Get());
        AddText(self, other, text, "tournament_rounds_ending");
    } else if (Eq(language, kJapanese)) {
        LanguageText(self, other, "after", text);
        Join(text, " ");
        Join(text, playedText.Get());
        AddText(self, other, text, "of");
        Join(text, roundsText.Get());
    } else {
        LanguageText(self, other, "after", text);
        Join(text, " ");
        Join(text, playedText.Get());
        Join(text, " ");
        AddText(self, other, text, "of");
        Join(text, " ");
        Join(text, roundsText.Get());
        Join(text, " ");
        AddText(self, other, text, "rounds");
    }
}

void Heading(CInstance* self, CInstance* other, const char* key, double x, double y) {
    script::Value text;
    script::LanguageText(self, other, key, text);
    Call(self, other, builtin::draw_text, x, y, text);
}

// Slot p's line, on the row of its place.
void Line(CInstance* self, CInstance* other, int32_t p, double place, double offset) {
    using namespace script;
    const double row = kRowStep * (place - 1) + offset;
    const double lineY = Get(self, var::tournament_end_line_y) + row;
    Call(self, other, builtin::draw_sprite_ext, kLineBand, 0, 240, 75 + row, 1, 1, 0, kWhite, 0.7);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_medium));
    Value text, number;
    Read(self, var::player_pos.slot, *number, p);
    Builtin(self, other, text, builtin::string, number);
    Join(text, ".");
    Call(self, other, builtin::draw_text, 92, lineY, text);
    Value skin, name;
    // The hero and its name are read off the slot's player: a placed slot
    // whose player is gone shows neither (the look-ups would end the game).
    static const VariableRefEntry* const kSlotIds[4] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                                        &var::player3_id};
    const double id = Get(self, *kSlotIds[p]);  // -1 for an empty slot, which would name the caller
    const bool held = id >= kFirstInstanceId && Truth(BuiltinReal(self, other, builtin::instance_exists, int32_t(id)));
    if (held) {
        hud::UISkin(self, other, skin, {.slot = p});
        Call(self, other, builtin::draw_sprite, skin, 0, 108, 75 + row);
    }
    Call(self, other, builtin::draw_set_halign, kLeft);
    Call(self, other, builtin::draw_set_valign, kMiddle);
    // A long name wraps onto a second line.
    if (held) {
        hud::UIName(self, other, name, {.slot = p});
        Call(self, other, builtin::draw_text_ext, 120, Get(self, var::tournament_end_line_name_y) + row, name, 10,
             72);
    }
    Call(self, other, builtin::draw_set_valign, kTop);
    const uint8_t* rgb = kSlotColours[p];
    Call(self, other, builtin::draw_set_colour,
         BuiltinReal(self, other, builtin::make_colour_rgb, rgb[0], rgb[1], rgb[2]));
    LanguageText(self, other, "player", text);
    Join(text, " ");
    NumberText(self, other, p + 1, number);
    Join(text, number.Get());
    Call(self, other, builtin::draw_text, 198, lineY, text);
    Call(self, other, builtin::draw_set_colour, kWhite);
    Call(self, other, builtin::draw_set_halign, kCentre);
    Value points("+");
    Read(self, var::current_points.slot, *number, p);
    Builtin(self, other, text, builtin::string, number);
    Join(points, text.Get());
    Call(self, other, builtin::draw_text, 290, lineY, points);
    ReadGlobal(var::points_p.slot, *number, p);
    Builtin(self, other, text, builtin::string, number);
    Call(self, other, builtin::draw_text, 360, lineY, text);
}

}  // namespace

void TournamentResults(CInstance* self, CInstance* other) {
    using namespace script;
    Call(self, other, builtin::draw_set_halign, kCentre);
    const double offset = Pick(kOffsets, GetGlobal(var::players), 1);
    const double rounds = Pick(kRounds, GetGlobal(var::settings_rounds), 0);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_medium));
    Value title;
    Title(self, other, rounds, title);
    // The black copy lies a pixel below the white one.
    Call(self, other, builtin::draw_set_colour, kBlack);
    Call(self, other, builtin::draw_text, 240, Get(self, var::tournament_end_top_y) + offset, title);
    Call(self, other, builtin::draw_set_colour, kWhite);
    Call(self, other, builtin::draw_text, 240, Get(self, var::tournament_end_top_shadow_y) + offset, title);
    Call(self, other, builtin::draw_sprite_ext, kTitleBand, 0, 240, 50 + offset, 1, 1, 0, kWhite, 0.7);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    const double headY = Get(self, var::tournament_end_titles_y) + offset;
    Call(self, other, builtin::draw_set_halign, kLeft);
    Heading(self, other, "pos", 87, headY);
    Heading(self, other, "character", 117, headY);
    Call(self, other, builtin::draw_set_halign, kCentre);
    Heading(self, other, "player", 220, headY);
    Heading(self, other, "score", 292, headY);
    Heading(self, other, "total_score", 360, headY);
    for (int32_t p = 0; p < 4; ++p) {
        const double place = Get(self, var::player_pos, p);
        if (Eq(Get(self, var::player_pos_show, p), 1) && Ne(place, 0)) Line(self, other, p, place, offset);
    }
}

}  // namespace hud
