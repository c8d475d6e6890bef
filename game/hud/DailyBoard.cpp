// The daily run's leaderboard panel.
#include "game/hud/HudParts.h"

namespace hud {

void DailyBoard(CInstance*, CInstance*) {}

}  // namespace hud
