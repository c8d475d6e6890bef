// Touch pickups and knockback: written with the pickups (issue 84).
#include "game/player/PlayerParts.h"

namespace player {

void TouchPickupsAndKnockback(CInstance*, CInstance*, const StepLocals&) {}

}  // namespace player
