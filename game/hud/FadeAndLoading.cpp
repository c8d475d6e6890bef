// The black fade, the first-load screen and the loading screen.
#include "game/hud/HudParts.h"

namespace hud {

void BlackFade(CInstance*, CInstance*) {}

void FirstLoadScreen(CInstance*, CInstance*) {}

void LoadingScreen(CInstance*, CInstance*) {}

}  // namespace hud
