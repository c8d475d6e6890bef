// (being written)
#include "game/hud/HudParts.h"

namespace hud {

void PopupBoard(CInstance*, CInstance*, double, bool) {}

}  // namespace hud
