// A door's glow pulse and the uncovering of a hidden door: the door's looks,
// written with the door object.
#include "game/level_features/DoorStep.h"

namespace level_features {

void DoorGlowPulse(CInstance*, CInstance*, double) {}
void DoorUncover(CInstance*, CInstance*) {}

}  // namespace level_features
