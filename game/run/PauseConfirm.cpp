// (being written)
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {
void PauseConfirm(CInstance*, CInstance*, GameStateLocals&) {}
}  // namespace runstate
