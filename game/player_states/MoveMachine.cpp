// The move state at the item machines: the prompt, the payment in hearts,
// keys or coins, and the item thrown in.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void ShopMachine(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
