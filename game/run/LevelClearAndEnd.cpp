// (being written)
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {
void LevelClear(CInstance*, CInstance*, GameStateLocals&) {}
void NextLevel(CInstance*, CInstance*, GameStateLocals&) {}
void CountPlayers(CInstance*, CInstance*, GameStateLocals&) {}
void LevelEnd(CInstance*, CInstance*, GameStateLocals&) {}
}  // namespace runstate
