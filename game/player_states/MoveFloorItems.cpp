// The move state's floor-item section: the nearest item in reach, its
// prompt and outline, the take key, the release and the push.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void FloorItems(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
