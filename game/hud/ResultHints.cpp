// The hint rows that end the result screens of a tournament and of a run.
#include "game/hud/HudParts.h"

namespace hud {

void TournamentHints(CInstance*, CInstance*) {}

void RunResultHints(CInstance*, CInstance*) {}

}  // namespace hud
