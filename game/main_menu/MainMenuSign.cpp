// What the stone sign carries: the entries of the current page with the
// selection, the pictures of the play mode, challenges and credits pages, the
// seed field, the crosshair preview of the controls page, and the grid of the
// tournament setup. Every y moves with the sign's slide (stone_down).
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/common/GameText.h"
#include "game/main_menu/MainMenuDrawParts.h"

namespace main_menu_draw {

// The game's sources are compiled in batches: this file's names stay in a namespace of its own.
namespace sign {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kCreditsPage = 5, kControlsPage = 3, kPlayModePage = 7, kChallengesPage = 9;
constexpr double kEntryPitch = 16;  // on every menu page, whatever the font
constexpr double kEntryX = 63, kCrosshairEntryX = 58, kBackX = 62;
constexpr double kCreditsPicture = game::sprite::s_main_menu_sign_credits_picture,
                 kPlayModePicture = game::sprite::s_main_menu_sign_play_mode_picture,
                 kChallengesPicture = game::sprite::s_main_menu_sign_challenges_picture;
constexpr double kTournamentPicture = game::sprite::s_main_menu_sign_tournament_picture;
constexpr double kPlaque = game::sprite::s_main_menu_sign_plaque,
                 kPlaqueLit = game::sprite::s_main_menu_sign_plaque_lit,
                 kPlaqueOther = game::sprite::s_main_menu_sign_plaque_other,
                 kChallengeHighlight = game::sprite::s_main_menu_sign_challenge_highlight;
// Challenges reaches its ten icons as this index plus 0 to 9, so the ten sprites must keep
// consecutive indices in icon order.
constexpr double kFirstChallengeIcon = game::sprite::s_main_menu_sign_first_challenge_icon,
                 kArrowAbove = game::sprite::s_main_menu_sign_arrow_above,
                 kArrowBelow = game::sprite::s_main_menu_sign_arrow_below;
// Indexed by crosshair_style, 0 to 7; OptionPage draws no preview for a style outside that range.
constexpr double kCrosshairPreview[8] = {game::sprite::s_crosshair_1_white, game::sprite::s_crosshair_2_white,
                                         game::sprite::s_crosshair_3_white, game::sprite::s_crosshair_4_white,
                                         game::sprite::s_crosshair_5_white, game::sprite::s_crosshair_6_white,
                                         game::sprite::s_crosshair_7_white, game::sprite::s_crosshair_8_white};
constexpr double kIconX[5] = {10, 32, 54, 76, 98};
constexpr double kSeedFieldX = 61, kSeedFieldWidth = 53;
constexpr int32_t kChallengeDescription[3] = {223, 220, 216};
constexpr double kGridX[3] = {7, 45, 83}, kGridY[3] = {23, 50, 77};
// Rows 1 and 2 of the tournament grid, hence the r - 1 when they are read. Row 0 has no entry here
// because its pictures follow the current settings.
constexpr double kFixedCells[2][3] = {
    {game::sprite::s_main_menu_sign_fixed_cells_1, game::sprite::s_main_menu_sign_fixed_cells_2,
     game::sprite::s_main_menu_sign_fixed_cells_3},
    {game::sprite::s_main_menu_sign_fixed_cells_4, game::sprite::s_main_menu_sign_fixed_cells_5,
     game::sprite::s_main_menu_sign_fixed_cells_6}};

// A variable of the controller when it holds a number (an entry that is not
// offered holds undefined, which equals no number).
bool ControllerNumber(const VariableRefEntry& v, double* out) {
    script::Value value;
    script::ReadOf(kMainController, v.slot, *value);
    // On false, *out is left as it was, so a caller that ignores the result must preset it; the
    // ones here start from 0.
    if (!script::IsNumber(value.Get())) return false;
    *out = value.Real();
    return true;
}

// While menu_lock is not 0 no entry counts as selected, even the one menu_index points at.
bool Selected(double j, double index, double lock) { return script::Eq(j, index) && script::Eq(lock, 0); }

// Entry j of the page's texts; false (nothing to draw) when the page has no such entry.
bool Entry(CInstance* self, int32_t j, script::Value& text) {
    // Callers skip an entry that fails here but still place the others by their own j, so a
    // missing entry leaves a gap instead of pulling the later ones up.
    return script::Read(self, var::menu.slot, *text, j) && text->Kind() != kKindUnset;
}

// Drawn by MenuPage before the entry texts, in place of entry 0. The description is looked up in
// lan_map under the word "challenge" followed by the current number, so challenge 3 reads the key
// "challenge3".
void Challenges(CInstance* self, CInstance* other, double down, double index, double lock) {
    using namespace script;
    Line(120);
    Call(self, other, builtin::draw_sprite, kChallengesPicture, 0, 3, down + 22);
    Line(121);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    SetColour(self, other, kChallengeDescription);
    Line(122);
    {
        Value key("challenge"), number, texts, description;
        Builtin(self, other, number, builtin::string, GetGlobal(var::challenge));
        Join(key, number.Get());
        ReadGlobal(var::lan_map.slot, *texts);
        Builtin(self, other, description, builtin::ds_map_find_value, texts, key);
        // The last two arguments are the line spacing and the wrap width: the description breaks
        // into lines at most 106 pixels wide, which fits the 125 pixel surface around x 62.
        Call(self, other, builtin::draw_text_ext, 62, down + GetGlobal(var::challenge_name_y) + 30, description,
             GetGlobal(var::font_small_lh), 106);
    }
    Line(123);
    // Puts back the font MenuPage had chosen, which the description replaced with the small one.
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_menu));
    Line(124);
    for (int32_t k = 0; k < 10; ++k) {
        // An icon whose frame is missing or no number shows frame 0.
        Value frame;
        Read(self, var::challenge_icon.slot, *frame, k);
        const double shown = IsNumber(frame.Get()) ? frame.Real() : 0;
        // Two rows of five. Icon 7, for example, takes column 7 % 5 = 2, so x is 54, and the lower
        // row at down + 66.
        Call(self, other, builtin::draw_sprite, kFirstChallengeIcon + k, shown, kIconX[k % 5], down + (k < 5 ? 44 : 66));
    }
    Line(125);
    // Entry 0 has no text of its own on this page, so this frame is what shows that it is
    // selected.
    if (Eq(index, 0) && Eq(lock, 0)) Call(self, other, builtin::draw_sprite, kChallengeHighlight, 0, 2, down + 20);
}

// The plaque shares entry 0 with the seed field: menu_story_setting 0 lights the plaque here, 1
// lights the seed in SeedField. Entries 0, 1, 2 and 4 show the difficulty; with entry 3, or one
// past 4, selected, the other plaque takes its place.
void Plaque(CInstance* self, CInstance* other, double down, double index) {
    using namespace script;
    Line(110);
    double difficulty = 0;
    if (Lt(index, 3) || Eq(index, 4)) {
        const bool lit = Eq(index, 0) && Eq(GetGlobal(var::menu_story_setting), 0);
        // The difficulty is the sprite's frame; if the controller holds no number it stays 0 and
        // frame 0 is drawn.
        ControllerNumber(var::difficulty_menu, &difficulty);
        Call(self, other, builtin::draw_sprite, lit ? kPlaqueLit : kPlaque, difficulty, 13, down + 25);
    } else {
        Call(self, other, builtin::draw_sprite, kPlaqueOther, 1, 13, down + 25);
    }
}

// Centres the seed by hand with left alignment, because the editing view needs the x of the seed's
// left edge to place a single symbol over it.
void SeedField(CInstance* self, CInstance* other, double down, double index) {
    using namespace script;
    Line(140);
    // Must come before the string_width calls below, which measure in the current font.
    Call(self, other, builtin::draw_set_font, kSeedFont);
    Call(self, other, builtin::draw_set_halign, kLeft);
    Line(141);
    Value seed;
    ReadGlobal(var::seed_text.slot, *seed);
    // Half the space left in the field. A seed 31 pixels wide gives (53 - 31) * 0.5 = 11, so x
    // becomes 72; a seed wider than the field gives a negative offset and sticks out evenly on
    // both sides.
    const double xo =
        Round(self, other, (kSeedFieldWidth - script::BuiltinReal(self, other, builtin::string_width, seed)) * 0.5);
    const double x = kSeedFieldX + xo, y = down + 30;
    Line(142);
    if (Eq(index, 0) && Eq(GetGlobal(var::menu_story_setting), 1)) {
        if (Eq(GetGlobal(var::edit_seed), 0)) {
            Engrave(self, other, seed, x, y, kSelected, {kSeedFont, true});
        } else {
            // Editing: the symbol under the cursor lit over the dim seed, between two arrows.
            Line(143);
            // The whole seed goes first so that the lit symbol covers its dim copy.
            Engrave(self, other, seed, x, y, kSeedDim);
            Value part, symbol;
            ReadGlobal(var::edit_seed_part.slot, *part);
            ReadGlobal(var::edit_seed_symbol.slot, *symbol);
            // The width of edit_seed_part is the symbol's distance from the seed's left edge. With
            // x at 72 and a part 12 pixels wide, the symbol is drawn at 84.
            const double w = script::BuiltinReal(self, other, builtin::string_width, part);
            Line(144);
            Engrave(self, other, symbol, w + x, y, kSelected, {kSeedFont, true, 0});
            Line(145);
            // 63 is kSeedFieldX plus 2, so both arrows stand 2 pixels right of the symbol's left
            // edge and follow it as the part grows.
            Call(self, other, builtin::draw_sprite, kArrowAbove, 0, w + 63 + xo, down + 25);
            Call(self, other, builtin::draw_sprite, kArrowBelow, 0, w + 63 + xo, down + 37);
        }
    } else {
        Line(146);
        // Index 0 reaches this branch when the plaque, not the seed, is the chosen setting; the
        // seed is then as dim as with entry 2 selected, and dimmer with the others.
        Engrave(self, other, seed, x, y, Eq(index, 2) || Eq(index, 0) ? kSeedDim : kSeedDimmer);
    }
    Line(147);
    // Back to the alignment Sign set before calling SignContents.
    Call(self, other, builtin::draw_set_halign, kCentre);
}

// The main, options, credits, play mode, other and challenges pages.
void MenuPage(CInstance* self, CInstance* other, double content, double down) {
    using namespace script;
    const double index = GetGlobal(var::menu_index), lock = GetGlobal(var::menu_lock);
    const double offset = GetGlobal(var::font_offset_menu);
    // Half the height of the entry block. menu_index_count is the last index, not the number of
    // entries, hence the + 1: a value of 4 means five entries, and 5 * 16 / 2 = 40.
    const double half = (Get(self, var::menu_index_count) + 1) * 0.5 * kEntryPitch;
    Line(100);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_menu));
    Line(101);
    double top;
    int32_t first = 0;
    if (Eq(content, kCreditsPage)) {
        top = 113 + offset;
        Call(self, other, builtin::draw_sprite, kCreditsPicture, 0, 7, down + 22);
    } else if (Eq(content, kPlayModePage)) {
        // Entry 0 is the settings row: the plaque and the seed field show it.
        top = Round(self, other, 82 + offset - half);
        // The block height still includes row 0, so its 16 pixels stay free above entry 1. With
        // menu_index_count 4, top is 82 - 40 = 42 plus the font offset, and entry 1 lands at 58
        // plus that offset.
        first = 1;
        Call(self, other, builtin::draw_sprite, kPlayModePicture, 0, 7, down + 22);
        Plaque(self, other, down, index);
    } else if (Eq(content, kChallengesPage)) {
        // Entry 0 is the challenge: its description and icons show it.
        top = Round(self, other, 105 + offset - half);
        first = 1;
        Challenges(self, other, down, index, lock);
    } else {
        top = Round(self, other, 80 + offset - half);
    }
    Line(130);
    double daily = 0, challenges = 0, received = 0;
    bool hasDaily = false, hasChallenges = false;
    const bool playMode = Eq(content, kPlayModePage);
    const bool tutorial = Eq(GetGlobal(var::tutorial), 1);
    if (playMode) {
        hasDaily = ControllerNumber(var::menu_story_daily, &daily);
        hasChallenges = ControllerNumber(var::menu_story_challenges, &challenges);
        // Without a number from the controller this stays 0, which counts as not received and
        // makes the daily entry unavailable.
        ControllerNumber(var::server_received, &received);
    }
    // The bound is inclusive because menu_index_count is itself a valid entry.
    for (int32_t j = first; Le(j, Get(self, var::menu_index_count)); ++j) {
        Line(131);
        const bool unavailable = playMode && ((hasDaily && Eq(j, daily) && (Eq(received, 0) || tutorial)) ||
                                              (hasChallenges && Eq(j, challenges) && tutorial));
        // Unavailable wins over selected: the cursor can stand on such an entry without lighting
        // it.
        const Engraving& pair = unavailable ? kUnavailable : Selected(j, index, lock) ? kSelected : kNormal;
        Value text;
        if (!Entry(self, j, text)) continue;
        Line(132);
        Engrave(self, other, text, kEntryX, top + kEntryPitch * j + down, pair, {GetGlobal(var::font_menu)});
    }
    if (playMode) SeedField(self, other, down, index);
}

// The video and audio, controls, tournament setup and game settings pages.
void OptionPage(CInstance* self, CInstance* other, double content, double down) {
    using namespace script;
    const double index = GetGlobal(var::menu_index), lock = GetGlobal(var::menu_lock);
    const double lineHeight = GetGlobal(var::font_medium_lh);
    Line(150);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_medium));
    // Same centring as in MenuPage, but the pitch is the font's line height. With menu_index_count
    // 5 and a line height of 12, top is 74 - 36 = 38 plus the font offset.
    const double top = Round(self, other, 74 + GetGlobal(var::font_offset_options) -
                                              (Get(self, var::menu_index_count) + 1) * 0.5 * lineHeight);
    double crosshair = 0;
    // False also when the controller holds no number for the crosshair entry; crosshair is then a
    // meaningless 0, so it is used only behind this flag.
    const bool controls = Eq(content, kControlsPage) && ControllerNumber(var::menu_controls_crosshair, &crosshair);
    Line(151);
    if (controls) {
        // The preview sits 8 pixels right of the crosshair entry's end.
        Value text;
        if (Entry(self, int32_t(std::trunc(crosshair)), text)) {
            // The entry is centred on x 58, so it ends at 58 + h. A text 40 pixels wide gives h =
            // 20, an end at 78 and the preview at 86. The width is right only because font_medium
            // was set above.
            const double h = Round(self, other, script::BuiltinReal(self, other, builtin::string_width, text) * 0.5);
            const double style = GetGlobal(var::crosshair_style);
            for (int32_t s = 0; s < 8; ++s) {
                if (Eq(style, s)) {
                    Line(152);
                    Call(self, other, builtin::draw_sprite, kCrosshairPreview[s], 0, 66 + h,
                         down + GetGlobal(var::menu_crosshair_y));
                    break;
                }
            }
        }
    }
    for (int32_t j = 0; Le(j, Get(self, var::menu_index_count)); ++j) {
        Line(153);
        Value text;
        if (!Entry(self, j, text)) continue;
        // The crosshair entry moves 5 pixels left to make room for its preview.
        const double x = controls && Eq(j, crosshair) ? kCrosshairEntryX : kEntryX;
        Engrave(self, other, text, x, top + j * lineHeight + down, Selected(j, index, lock) ? kSelected : kNormal,
                {GetGlobal(var::font_medium)});
    }
}

// A cell's sprite from one of the object's picture arrays, by the current setting.
double SettingPicture(CInstance* self, const VariableRefEntry& pictures, const VariableRefEntry& setting) {
    return script::Get(self, pictures, int32_t(std::trunc(script::GetGlobal(setting))));
}

// Here menu_index is the grid row and menu_row_index the column; index 3, just past the three
// rows, is the back entry.
void TournamentSetup(CInstance* self, CInstance* other, double down) {
    using namespace script;
    const double index = GetGlobal(var::menu_index), column = GetGlobal(var::menu_row_index);
    const double lock = GetGlobal(var::menu_lock);
    Line(160);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_menu));
    Call(self, other, builtin::draw_sprite, kTournamentPicture, 0, 7, down + 22);
    Line(161);
    // The order gives the columns of row 0: hearts, rounds, area.
    const double current[3] = {SettingPicture(self, var::hearts, var::settings_hearts),
                               SettingPicture(self, var::rounds, var::settings_rounds),
                               SettingPicture(self, var::areas, var::settings_area)};
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 3; ++c) {
            // The cell under the cursor uses frame 0 and the others frame 1; with the menu locked,
            // all nine use frame 1.
            const bool lit = Eq(r, index) && Eq(c, column) && Eq(lock, 0);
            const double sprite = r == 0 ? current[c] : kFixedCells[r - 1][c];
            Call(self, other, builtin::draw_sprite, sprite, lit ? 0 : 1, kGridX[c], down + kGridY[r]);
        }
    }
    Line(162);
    Value back;
    // Selected by the row alone, whatever the column holds.
    if (Entry(self, 3, back))
        Engrave(self, other, back, kBackX, down + GetGlobal(var::stone_back_offset) + 112,
                Selected(3, index, lock) ? kSelected : kNormal, {GetGlobal(var::font_menu)});
}

}  // namespace sign

// Runs between BeginTablet and EndTablet in Sign, so coordinates are relative to the sign's own
// surface, not the room. The tournament setup takes precedence over whatever page menu_content
// names.
void SignContents(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace sign;
    const double down = GetGlobal(var::stone_down);
    if (Ne(Get(self, var::menu_tournament), 0)) {
        TournamentSetup(self, other, down);
        return;
    }
    const double content = GetGlobal(var::menu_content);
    // For whole page numbers, those up to 1, page 5 and those from 7 on go to MenuPage; 2, 3, 4
    // and 6 go to OptionPage. A new page numbered above 7 lands in MenuPage without any change
    // here.
    if (Le(content, 1) || Eq(content, kCreditsPage) || Ge(content, kPlayModePage))
        MenuPage(self, other, content, down);
    else
        OptionPage(self, other, content, down);
}

}  // namespace main_menu_draw
