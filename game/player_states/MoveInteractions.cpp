// The move state's shop and machine sections.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void ShopInteractions(CInstance*, CInstance*, MoveLocals&) {}
void ShopMachine(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
