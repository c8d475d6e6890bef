// The abilities that move the player or leave something at its feet: the
// teleporter's jump to the hatch and the egg bomb.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void AbilityTeleporter(CInstance*, CInstance*, MoveLocals&) {}
void AbilityEggBomb(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
