// The abilities that swap in a held object (the bubble shield, the teddy's
// glow, the iron wings) and the trigger, which sets off coins and hearts.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void AbilityBubble(CInstance*, CInstance*, MoveLocals&) {}
void AbilityTeddy(CInstance*, CInstance*, MoveLocals&) {}
void AbilityIronWings(CInstance*, CInstance*, MoveLocals&) {}
void AbilityTrigger(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
