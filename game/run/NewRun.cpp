// (being written)
#include "game/common/GameScript.h"
#include "game/run/LoadingPass.h"

namespace runstate {
void NewRunOrNextLevel(CInstance*, CInstance*, LoadingLocals&) {}
}  // namespace runstate
