// The result screens of a run and of a tournament.
#include "game/hud/HudParts.h"

namespace hud {

void Results(CInstance*, CInstance*) {}

}  // namespace hud
