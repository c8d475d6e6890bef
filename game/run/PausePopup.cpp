// (being written)
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {
void PauseKey(CInstance*, CInstance*, GameStateLocals&) {}
void PopupClosing(CInstance*, CInstance*, GameStateLocals&) {}
void PopupOpening(CInstance*, CInstance*, GameStateLocals&) {}
}  // namespace runstate
