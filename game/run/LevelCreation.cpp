// (being written)
#include "game/common/GameScript.h"
#include "game/run/LoadingPass.h"

namespace runstate {
void TournamentArea(CInstance*, CInstance*, LoadingLocals&) {}
void CreateLevel(CInstance*, CInstance*, LoadingLocals&) {}
}  // namespace runstate
