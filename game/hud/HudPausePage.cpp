// The pause page, the popup's content 0: in a run the players' panels, their
// columns, the banner and the gun cards; in a tournament the standings. The
// page shows only once the pause has a first column, or in a tournament,
// where the standings need none.
#include <initializer_list>

#include "game/GameMediaRefs.h"
#include "game/common/GameText.h"
#include "game/hud/HudParts.h"

namespace hud {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kWhite = 0xFFFFFF;
constexpr double kCentre = 1, kMiddle = 1;
constexpr double kJapanese = 10;
constexpr double kRightPanelX = 146;   // the second half panel
constexpr double kColumnStep = 70;     // one standings column per slot
constexpr double kFrameY = 42, kGunY = 123;

constexpr double Rgb(int r, int g, int b) { return double(r | (g << 8) | (b << 16)); }
// The caption's light copy lies a pixel below the dark one, drawn over it.
constexpr double kCaptionShadow = Rgb(104, 102, 93), kCaption = Rgb(61, 56, 50);

struct Slot {
    const VariableRefEntry* id;
    double marker;  // in the slot's colour; not in slot order
    const char* number;
    const char* shortLabel;
};
const Slot kSlots[4] = {{&var::player0_id, game::sprite::s_hud_pause_page_slots_1, " 1", "P1"},
                        {&var::player1_id, game::sprite::s_hud_pause_page_slots_2, " 2", "P2"},
                        {&var::player2_id, game::sprite::s_hud_pause_page_slots_3, " 3", "P3"},
                        {&var::player3_id, game::sprite::s_hud_pause_page_slots_4, " 4", "P4"}};

// A built-in whose result is not used: a draw or a draw setting.

// Slot c's column, its player being `id`: the column over its marker, the
// hero's picture on the marker, the points, the label, the caption and the
// gun the player holds.
void TakenColumn(CInstance* self, CInstance* other, int32_t c, double id, const script::Value& caption, double x,
                 double y) {
    using namespace script;
    const Slot& slot = kSlots[c];
    Call(self, other, builtin::draw_sprite, Get(self, var::tournament_stats_active_sprite), 0, x + 6, y + kFrameY);
    const double pictureY = y + Get(self, var::tournament_stats_player_sprite_y);
    Call(self, other, builtin::draw_sprite, slot.marker, 0, x + 8, pictureY);
    Value value, text, word;
    // A portrait the pause has not chosen yet is no sprite: none is drawn.
    if (Read(self, var::menu_pause_skin.slot, *value, c) && IsNumber(*value))
        Call(self, other, builtin::draw_sprite, value, 0, x + 8, pictureY);
    // Each column whitens again: the one before leaves the caption's colour.
    Call(self, other, builtin::draw_set_colour, kWhite);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_medium));
    ReadGlobal(var::points_p.slot, *value, c);
    Builtin(self, other, text, builtin::string, value);
    Join(text, " ");
    LanguageText(self, other, "pts", word);
    Join(text, word.Get());
    Call(self, other, builtin::draw_text, x + 40, y + Get(self, var::tournament_stats_points_y), text);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    if (Eq(GetGlobal(var::lan_number), kJapanese)) {
        text.Reset();
        text->SetString(slot.shortLabel);
    } else {
        LanguageText(self, other, "player", text);
        Join(text, slot.number);
    }
    Call(self, other, builtin::draw_text, x + 40, y + Get(self, var::tournament_stats_player_y), text);
    Call(self, other, builtin::draw_set_colour, kCaptionShadow);
    Call(self, other, builtin::draw_text, x + 40, y + Get(self, var::tournament_stats_weapon_text_shadow_y), caption);
    Call(self, other, builtin::draw_set_colour, kCaption);
    Call(self, other, builtin::draw_text, x + 40, y + Get(self, var::tournament_stats_weapon_text_y), caption);
    // A slot whose player or gun is gone shows no gun.
    if (!PausePlayer(self, other, id)) return;
    const double gun = GetOf(int32_t(id), var::player_gun);
    if (PauseLiveId(self, other, gun))
        Call(self, other, builtin::draw_sprite, GetOf(int32_t(gun), var::outline), 0, x + 40, y + kGunY);
}

}  // namespace

void HudPausePage(CInstance* self, CInstance* other) {
    using namespace script;
    HudLine(1227);
    const double tOn = GetGlobal(var::t_on);
    if (Eq(PauseId(self, var::pause_player, Element(0, 0)), -1) && !Eq(tOn, 1)) return;
    if (Ne(tOn, 0)) {
        PauseStandings(self, other);
        return;
    }
    const double x = Get(self, var::popup_stone_x), y = Get(self, var::popup_stone_y_current);
    // One wide panel for one player; two half panels for any more.
    if (Lt(GetGlobal(var::players), 2)) {
        Call(self, other, builtin::draw_sprite, Get(self, var::inventory_1p_sprite), 0, x + 6, y + kFrameY);
    } else {
        const double half = Get(self, var::inventory_2p_sprite);
        Call(self, other, builtin::draw_sprite, half, 0, x + 6, y + kFrameY);
        Call(self, other, builtin::draw_sprite, half, 0, x + kRightPanelX, y + kFrameY);
    }
    PauseColumns(self, other);
    PauseBanner(self, other);
}

void PauseStandings(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::popup_stone_x), y = Get(self, var::popup_stone_y_current);
    Call(self, other, builtin::draw_set_halign, kCentre);
    Call(self, other, builtin::draw_set_valign, kMiddle);
    Value caption;
    LanguageText(self, other, "weapon", caption);
    for (int32_t c = 0; c < 4; ++c) {
        const double columnX = x + kColumnStep * c;
        const double id = Get(self, *kSlots[c].id);
        if (Eq(id, -1)) {
            Call(self, other, builtin::draw_sprite, Get(self, var::tournament_stats_none_sprite), 0, columnX + 6,
                 y + kFrameY);
            continue;
        }
        TakenColumn(self, other, c, id, caption, columnX, y);
    }
    // The banner: the mode, the level and the round.
    const double plate = Get(self, var::inventory_banner_sprite), plateY = y + Get(self, var::inventory_banner_y);
    for (double dx : {6.0, 101.0, 196.0}) Call(self, other, builtin::draw_sprite, plate, 0, x + dx, plateY);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    Call(self, other, builtin::draw_set_colour, kWhite);
    const double textY = y + Get(self, var::inventory_banner_text_y);
    Value text;
    Read(self, var::menu_banner_t_mode.slot, *text);
    Call(self, other, builtin::draw_text, x + 50, textY, text);
    Read(self, var::menu_banner_level.slot, *text);
    Call(self, other, builtin::draw_text, x + 145, textY, text);
    Read(self, var::menu_banner_t_rounds.slot, *text);
    Call(self, other, builtin::draw_text, x + 240, textY, text);
}

}  // namespace hud
