// The move state at the shop's gun stands: the eagle tile's selection, the
// purchase, the taking of the gun and its theft, and leaving the tile.
#include "game/player_states/MoveStateParts.h"

namespace player_states {

void ShopGuns(CInstance*, CInstance*, MoveLocals&) {}

}  // namespace player_states
