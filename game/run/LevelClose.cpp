// (being written)
#include "game/common/GameScript.h"
#include "game/run/LoadingPass.h"

namespace runstate {
void CloseLevelLeft(CInstance*, CInstance*, LoadingLocals&) {}
}  // namespace runstate
