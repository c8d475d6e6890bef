// The hunting spear's gun and crosshair, the take-button prompt, blinking,
// the level's end and the enigma hero's black-fire trail.
#include "game/player/PlayerParts.h"

namespace player {

void SpearPromptBlink(CInstance*, CInstance*, const StepLocals&) {}

void LevelEnd(CInstance*, CInstance*, const StepLocals&) {}

void BlackFireTrail(CInstance*, CInstance*, const StepLocals&) {}

}  // namespace player
