// The move state's ability section: the ability key, its gate and cooldown,
// and the dispatch to the hero's ability.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void AbilityUse(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
