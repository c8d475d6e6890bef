// The move state's facing, mud factor and per-axis acceleration.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void Facing(CInstance*, CInstance*, MoveLocals&) {}
void MudFactor(CInstance*, CInstance*, MoveLocals&) {}
void Acceleration(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
