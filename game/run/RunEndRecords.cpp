// (being written)
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {
void ChallengeItemCheck(CInstance*, CInstance*, GameStateLocals&) {}
void RunEndRecords(CInstance*, CInstance*, GameStateLocals&) {}
}  // namespace runstate
