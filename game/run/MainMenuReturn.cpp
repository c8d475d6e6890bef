// (being written)
#include "game/common/GameScript.h"
#include "game/run/LoadingPass.h"

namespace runstate {
void DropTileLayers(CInstance*, CInstance*, LoadingLocals&) {}
void ReturnToMainMenu(CInstance*, CInstance*, LoadingLocals&) {}
}  // namespace runstate
