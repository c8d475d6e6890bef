// The players' item description boxes.
#include "game/hud/HudParts.h"

namespace hud {

void ItemDescriptions(CInstance*, CInstance*) {}

}  // namespace hud
