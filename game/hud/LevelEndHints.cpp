// The hint row of a level's end.
#include "game/hud/HudParts.h"

namespace hud {

void LevelEndHints(CInstance*, CInstance*) {}

}  // namespace hud
