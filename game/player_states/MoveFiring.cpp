// The move state's firing blockers and firing section: the gate, the aim,
// a jammed gun's smoke and reload.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void FiringBlockers(CInstance*, CInstance*, MoveLocals&) {}
void Firing(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
