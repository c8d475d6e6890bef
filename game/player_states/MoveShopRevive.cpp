// The move state's revive offer at the shop's ice block, and the crack that
// brings the frozen partner back.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void ShopRevive(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
