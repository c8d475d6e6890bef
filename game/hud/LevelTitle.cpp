// The area and level title card, and a tournament round's intro.
#include "game/hud/HudParts.h"

namespace hud {

void LevelTitle(CInstance*, CInstance*) {}

void RoundIntro(CInstance*, CInstance*) {}

}  // namespace hud
