// The boss's life bar.
#include "game/hud/HudParts.h"

namespace hud {

void BossBar(CInstance*, CInstance*) {}

}  // namespace hud
