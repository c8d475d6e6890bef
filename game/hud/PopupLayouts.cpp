// (being written)
#include "game/hud/HudParts.h"

namespace hud {

void PopupKeyboard(CInstance*, CInstance*) {}
void PopupController(CInstance*, CInstance*) {}

}  // namespace hud
