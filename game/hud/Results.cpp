// The result screens: a tournament's standings, or a run's columns and its
// seed line; each ends with its own row of button hints.
#include "game/hud/HudParts.h"

namespace hud {

void Results(CInstance* self, CInstance* other) {
    using namespace script;
    HudLine(683);
    if (Eq(GetGlobal(game::var::t_on), 1)) {
        TournamentResults(self, other);
        TournamentHints(self, other);
        return;
    }
    RunResults(self, other);
    RunResultHints(self, other);
}

}  // namespace hud
