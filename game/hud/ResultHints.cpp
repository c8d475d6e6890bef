// The hint rows that end the result screens of a tournament and of a run:
// nothing while paused; otherwise the way on, by the players' devices.
#include "game/hud/HintRows.h"
#include "game/hud/HudParts.h"

namespace hud {

void TournamentHints(CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    Value r;
    HudLine(798);
    // The small font is set even while paused; the rest of the row is not.
    Builtin(self, other, r, game::builtin::draw_set_font, GetGlobal(var::font_small));
    if (Ne(GetGlobal(var::paused), 0)) return;
    Builtin(self, other, r, game::builtin::draw_set_halign, 0.0);
    Builtin(self, other, r, game::builtin::draw_set_valign, 1.0);
    hints::DrawByInput(self, other, hints::kContinue, 1);
}

void RunResultHints(CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    HudLine(940);
    if (Ne(GetGlobal(var::paused), 0)) return;
    hints::RowState(self, other);
    // After the game's ending there is nothing to retry.
    if (Eq(GetGlobal(var::the_end), 0)) {
        hints::DrawByInput(self, other, hints::kRetry, 1);
        hints::DrawByInput(self, other, hints::kQuit, 2);
    } else {
        hints::DrawByInput(self, other, hints::kContinue, 1);
    }
}

}  // namespace hud
