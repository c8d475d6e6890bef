// The pause page's player columns: hero, label, kills, items and artefacts,
// the scroll arrows and the cursor with its name and description boxes.
#include "game/hud/HudParts.h"

namespace hud {

void PauseColumns(CInstance*, CInstance*) {}

}  // namespace hud
