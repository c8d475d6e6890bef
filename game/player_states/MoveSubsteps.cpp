// The move state's movement in sub-steps against the level's walls.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void SubstepMovement(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
