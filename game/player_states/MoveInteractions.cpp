// The move state's ability use, shop and machine sections.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void AbilityUse(CInstance*, CInstance*, MoveLocals&) {}
void ShopInteractions(CInstance*, CInstance*, MoveLocals&) {}
void ShopMachine(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
