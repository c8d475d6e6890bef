// The hint rows of the main menu and the player select.
#include "game/hud/HudParts.h"

namespace hud {

void MenuHints(CInstance*, CInstance*) {}

}  // namespace hud
