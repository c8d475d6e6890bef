// The co-op partner's gift and the switch's reroll of ability and gun.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

// Case 12.
void AbilityAssist(CInstance*, CInstance*, MoveLocals&) {}

// Case 13.
void AbilitySwitch(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
