// The player's die state: the state (DieState.cpp) runs its first-frame
// blocks and then its every-step steps; the later first-frame steps and the
// every-step steps live in the files named beside them.
#pragma once

#include "game/common/GameScript.h"

namespace player_states {

// DieCredit.cpp: the last step of the damage block, then the steps after it
// that run on every first frame.
void DieKillCredit(CInstance* self, CInstance* other);
void DieAfterDamage(CInstance* self, CInstance* other);  // survival points, skull drop, rumble, take prompt

// DieSummary.cpp: only outside versus play, in this order.
void DieKilledByRecord(CInstance* self, CInstance* other);
void DieRunSummary(CInstance* self, CInstance* other);
void DieUnlocks(CInstance* self, CInstance* other);  // ability removal, unlock keys, achievement

// DieDisplay.cpp: the alpha reset of every first frame, and what every step
// of the state keeps (the die fire, the skull marker, the hidden gun).
void DieAlphaReset(CInstance* self, CInstance* other);
void DieEveryStep(CInstance* self, CInstance* other);

}  // namespace player_states
