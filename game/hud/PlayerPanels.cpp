// The player panels along the top: frame, hero, lives and the skull marks.
#include "game/hud/HudParts.h"

namespace hud {

void PlayerPanels(CInstance*, CInstance*) {}

}  // namespace hud
