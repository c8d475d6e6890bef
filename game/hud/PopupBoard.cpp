// The leaderboard popup's table: the arrows around the board kind's name,
// the table's frame, and the board's rows once they have arrived, else a
// waiting line. The rows take the vertical alignment the popup's frame set.
#include "game/GameMediaRefs.h"
#include "game/common/GameText.h"
#include "game/hud/HudParts.h"

namespace popup_board {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kLitLeft = game::sprite::s_popup_board_lit_left, kDullLeft = game::sprite::s_popup_board_dull_left,
                 kLitRight = game::sprite::s_popup_board_lit_right, kDullRight = game::sprite::s_popup_board_dull_right;
constexpr double kTable = game::sprite::s_popup_board_table;
constexpr double kWhite = 0xFFFFFF;
constexpr double kLeft = 0, kCentre = 1;
constexpr double kSwitchConsole = 21;

}  // namespace popup_board

namespace hud {

void PopupBoard(CInstance* self, CInstance* other, double half, bool selected) {
    using namespace script;
    using namespace popup_board;
    const double x = Get(self, var::popup_stone_x), y = Get(self, var::popup_stone_y_current);
    // The arrows stand 4 pixels outside the name, which is centred on x + 143.
    Call(self, other, builtin::draw_sprite, selected ? kLitLeft : kDullLeft, 0.0, x + 143 - half - 4, y + 160);
    Call(self, other, builtin::draw_sprite, selected ? kLitRight : kDullRight, 0.0, x + 143 + half + 4, y + 160);
    Call(self, other, builtin::draw_sprite, kTable, 0.0, x + 5, y + 21);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_medium));
    Call(self, other, builtin::draw_set_halign, kLeft);
    const double grey = BuiltinReal(self, other, builtin::make_colour_rgb, 164, 162, 161);
    const double offset = Get(self, var::popup_leaderboard_offset);
    if (Eq(Get(self, var::daily_results_ready), 1)) {
        DailyList(self, other, {grey, x + 8, x + 47, x + 282, y + offset + 27, 13});
    } else {
        Call(self, other, builtin::draw_set_halign, kCentre);
        Call(self, other, builtin::draw_set_colour, grey);
        Value line;
        // The console reports a failed fetch; elsewhere the table just waits.
        if (Eq(Get(self, var::os_type), kSwitchConsole) && Eq(Get(self, var::switch_results_error), 1)) {
            LanguageText(self, other, "leaderboard_error", line);
        } else {
            LanguageText(self, other, "loading", line);
            Join(line, "...");
        }
        Call(self, other, builtin::draw_text, x + 144, y + offset + 79, line);
    }
    Call(self, other, builtin::draw_set_colour, kWhite);
}

}  // namespace hud
