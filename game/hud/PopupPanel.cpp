// The popup and pause panel.
#include "game/hud/HudParts.h"

namespace hud {

void PopupPanel(CInstance*, CInstance*) {}

}  // namespace hud
