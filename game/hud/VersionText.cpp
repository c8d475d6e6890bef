// The version text in the main menu's corner.
#include "game/hud/HudParts.h"

namespace hud {

void VersionText(CInstance*, CInstance*) {}

}  // namespace hud
