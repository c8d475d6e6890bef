// The abilities that trade what the player carries: the fuser melts the
// artefacts into a life, the absorber pulls the room's coins and hearts in.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

// Case 10.
void AbilityFuser(CInstance*, CInstance*, MoveLocals&) {}

// Case 11.
void AbilityAbsorber(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
