// The ability object, magnets, toxic timer, weapon chests and hearts:
// written with the abilities and pickups (issues 76 and 84).
#include "game/player/PlayerParts.h"

namespace player {

void AbilityMagnetsChestsHearts(CInstance*, CInstance*, const StepLocals&) {}

}  // namespace player
