// The abilities that act on what stands about the player: the propeller's
// gust, the icicle's freeze and the costly nails.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void AbilityPropeller(CInstance*, CInstance*, MoveLocals&) {}
void AbilityIcicle(CInstance*, CInstance*, MoveLocals&) {}
void AbilityNails(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
