// (being written)
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {
void LevelStartAndCountdown(CInstance*, CInstance*, GameStateLocals&) {}
void CountdownBeep(CInstance*, CInstance*, GameStateLocals&) {}
}  // namespace runstate
