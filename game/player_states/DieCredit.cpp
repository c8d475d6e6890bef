// The player's die state: its credit steps (to be written).
#include "game/player_states/DieStateParts.h"

namespace player_states {

void DieKillCredit(CInstance*, CInstance*) {}
void DieAfterDamage(CInstance*, CInstance*) {}

}  // namespace player_states
