// The daily run's leaderboard panel: the run and board as its title, ten row
// bars, and the board's rows once they have arrived, else a waiting line.
// The rows' texts take the vertical alignment the earlier blocks left.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/common/GameText.h"
#include "game/hud/HudParts.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kWhite = 0xFFFFFF, kBlack = 0;
constexpr double kLeft = 0, kCentre = 1, kRight = 2;
constexpr double kRowBar = game::sprite::s_daily_board_row_bar;
constexpr double kSwitchConsole = 21;

int32_t BoardIndex() { return int32_t(std::trunc(script::GetGlobal(var::leaderboard_type))); }

}  // namespace

namespace hud {

void DailyList(CInstance* self, CInstance* other, const DailyListLayout& l) {
    using namespace script;
    const int32_t board = BoardIndex();
    Value r, rank, name, points;
    Builtin(self, other, r, builtin::draw_set_colour, l.grey);
    // The size is read again before each row; the rows are drawn unchecked.
    for (int32_t k = 0; Lt(k, Get(self, var::daily_size, board)); ++k) {
        const bool own = Eq(Get(self, var::daily_my_pos, board), k);
        if (own) Builtin(self, other, r, builtin::draw_set_colour, kWhite);
        Builtin(self, other, r, builtin::draw_set_halign, kLeft);
        const double y = l.top + l.pitch * k;
        Read(self, var::daily_rank.slot, *rank, Element(board, k));
        Read(self, var::daily_name.slot, *name, Element(board, k));
        Read(self, var::daily_points.slot, *points, Element(board, k));
        Builtin(self, other, r, builtin::draw_text, l.rankX, y, rank);
        Builtin(self, other, r, builtin::draw_text, l.nameX, y, name);
        Builtin(self, other, r, builtin::draw_set_halign, kRight);
        Builtin(self, other, r, builtin::draw_text, l.pointsX, y, points);
        if (own) Builtin(self, other, r, builtin::draw_set_colour, l.grey);
    }
}

void DailyBoard(CInstance* self, CInstance* other) {
    using namespace script;
    Value r, title, board;
    const double offset = Get(self, var::leadboard_daily_y_offset);
    Builtin(self, other, r, builtin::draw_set_font, GetGlobal(var::font_medium));
    Builtin(self, other, r, builtin::draw_set_halign, kCentre);
    Read(self, var::menu_banner_seed.slot, *title);
    Read(self, var::daily_board_text.slot, *board);
    Join(title, board.Get());
    Builtin(self, other, r, builtin::draw_set_colour, kBlack);
    Builtin(self, other, r, builtin::draw_text, 240.0, 39 + offset, title);
    Builtin(self, other, r, builtin::draw_set_colour, kWhite);
    Builtin(self, other, r, builtin::draw_text, 240.0, 38 + offset, title);
    Builtin(self, other, r, builtin::draw_set_halign, kLeft);
    // Bars without a row, or all of them before the rows arrive, are faint;
    // the bars stay where they are whatever the language's offset.
    const int32_t shown = BoardIndex();
    const bool ready = Eq(Get(self, var::daily_results_ready), 1);
    double alpha = 0.7;
    for (int32_t k = 0; k < 10; ++k) {
        if (!Lt(k, Get(self, var::daily_size, shown)) || Eq(Get(self, var::daily_results_ready), 0)) alpha = 0.3;
        Builtin(self, other, r, builtin::draw_sprite_ext, kRowBar, 0.0, 240.0, 63.0 + 17 * k, 1.0, 1.0, 0.0, kWhite,
                alpha);
    }
    if (ready) {
        DailyList(self, other, {BuiltinReal(self, other, builtin::make_colour_rgb, 148, 148, 148), 89, 128, 394,
                                57 + offset, 17});
    } else {
        Builtin(self, other, r, builtin::draw_set_halign, kCentre);
        Value line;
        // The console reports a failed fetch; elsewhere the board just waits.
        if (Eq(Get(self, var::os_type), kSwitchConsole) && Eq(Get(self, var::switch_results_error), 1)) {
            LanguageText(self, other, "leaderboard_error", line);
        } else {
            LanguageText(self, other, "loading", line);
            Join(line, "...");
        }
        Builtin(self, other, r, builtin::draw_text, 240.0, 125 + offset, line);
    }
    Builtin(self, other, r, builtin::draw_set_colour, kWhite);
}

}  // namespace hud
