// The pause page's run banner (seed, level, time) and the players' gun cards.
#include "game/hud/HudParts.h"

namespace hud {

void PauseBanner(CInstance*, CInstance*) {}

}  // namespace hud
