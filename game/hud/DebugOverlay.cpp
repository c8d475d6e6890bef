// The debug overlay.
#include "game/hud/HudParts.h"

namespace hud {

void DebugOverlay(CInstance*, CInstance*) {}

}  // namespace hud
