// The player's die state: its display steps (to be written).
#include "game/player_states/DieStateParts.h"

namespace player_states {

void DieAlphaReset(CInstance*, CInstance*) {}
void DieEveryStep(CInstance*, CInstance*) {}

}  // namespace player_states
