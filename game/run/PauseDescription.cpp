// (being written)
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {
void PauseEntryDescription(CInstance*, CInstance*, GameStateLocals&) {}
void PauseRestCheck(CInstance*, CInstance*, GameStateLocals&) {}
}  // namespace runstate
