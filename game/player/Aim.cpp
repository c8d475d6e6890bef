// A player's aim: the crosshair on the mouse, key and stick turning, the
// crosshair placed along the aim.
#include "game/player/PlayerParts.h"

namespace player {

void CrosshairToMouse(CInstance*, CInstance*, const StepLocals&) {}

void AimUpdate(CInstance*, CInstance*, const StepLocals&) {}

void PlaceCrosshair(CInstance*, CInstance*, const StepLocals&) {}

}  // namespace player
