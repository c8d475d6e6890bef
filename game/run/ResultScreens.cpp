// (being written)
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {
void ResultScreens(CInstance*, CInstance*, GameStateLocals&) {}
void FinishedRun(CInstance*, CInstance*, GameStateLocals&) {}
}  // namespace runstate
