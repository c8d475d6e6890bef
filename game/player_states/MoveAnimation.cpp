// The move state's walk and stand animation and the run dust.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void WalkAnimationAndDust(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
