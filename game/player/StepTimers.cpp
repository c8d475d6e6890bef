// A player's timers and bars, advanced each unpaused step.
#include "game/player/PlayerParts.h"

namespace player {

void StepTimers(CInstance*, CInstance*, const StepLocals&) {}

}  // namespace player
