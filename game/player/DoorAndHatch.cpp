// The door exit jump and the hatch entry: written with the doors (issue 76).
#include "game/player/PlayerParts.h"

namespace player {

void DoorAndHatch(CInstance*, CInstance*, const StepLocals&) {}

}  // namespace player
