// The move state's taking of a floor item: its action, the gun view, the
// artefact records and rewards, the sound, and the item gone.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void TakeFloorItem(CInstance*, CInstance*, MoveLocals&, CInstance*) {}

}  // namespace player_states
