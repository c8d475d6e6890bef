// The hint row of a level's end while its unlocks show: skip them, or, in a
// daily run whose score is up, go on or look at the leaderboard.
#include "game/hud/HintRows.h"
#include "game/hud/HudParts.h"

namespace hud {

void LevelEndHints(CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    hints::RowState(self, other);
    if (Eq(GetGlobal(var::run), 2) && Eq(Get(self, var::daily_score_show), 1)) {
        hints::DrawByInput(self, other, hints::kContinue, 1);
        hints::DrawByInput(self, other, hints::kLeaderboard, 2);
    } else {
        hints::DrawByInput(self, other, hints::kSkip, 1);
    }
}

}  // namespace hud
