// The player's die state: its summary steps (to be written).
#include "game/player_states/DieStateParts.h"

namespace player_states {

void DieKilledByRecord(CInstance*, CInstance*) {}
void DieRunSummary(CInstance*, CInstance*) {}
void DieUnlocks(CInstance*, CInstance*) {}

}  // namespace player_states
