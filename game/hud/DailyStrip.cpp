// The daily run's strip under the status bar.
#include "game/hud/HudParts.h"

namespace hud {

void DailyStrip(CInstance*, CInstance*) {}

}  // namespace hud
