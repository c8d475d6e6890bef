// (being written)
#include "game/hud/HudParts.h"

namespace hud {

void PopupLog(CInstance*, CInstance*, double, bool) {}

}  // namespace hud
