// (being written)
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {
void RunClock(CInstance*, CInstance*, GameStateLocals&) {}
}  // namespace runstate
