// (being written)
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {
void TournamentBoxDrops(CInstance*, CInstance*, GameStateLocals&) {}
void SpearCap(CInstance*, CInstance*, GameStateLocals&) {}
}  // namespace runstate
