// The move state at the shop's crow: its prompt, the talk and refusal, and
// the artefact deal.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void ShopCrowDeal(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
