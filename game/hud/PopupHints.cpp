// (being written)
#include "game/hud/HudParts.h"

namespace hud {

void PopupHints(CInstance*, CInstance*) {}

}  // namespace hud
