// The top status bar: the W gauge, coins and keys, in one or two columns.
#include "game/hud/HudParts.h"

namespace hud {

void StatusBar(CInstance*, CInstance*) {}

}  // namespace hud
