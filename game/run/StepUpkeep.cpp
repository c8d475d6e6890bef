// (being written)
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {
void LimitWindowAndAmbience(CInstance*, CInstance*, GameStateLocals&) {}
void DailyTexts(CInstance*, CInstance*, GameStateLocals&) {}
}  // namespace runstate
