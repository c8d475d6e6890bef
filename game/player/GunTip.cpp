// The gun tip and muzzle flash glued to the muzzle, and the reload meter.
#include "game/player/PlayerParts.h"

namespace player {

void GunTipFlashReload(CInstance*, CInstance*, const StepLocals&) {}

}  // namespace player
