// The door's step runs these two sections of its own: the glow pulse of an
// open door and the uncovering of a hidden door whose rock was shot away.
#pragma once

#include "game/common/GameScript.h"

namespace level_features {

// An open door's glows fade in with its opening frames, then pulse between
// full and 40 % opacity; d is the step's frame-time factor.
void DoorGlowPulse(CInstance* self, double d);

// A covered door whose rock is gone (sprite 728, hidden 0) takes its area's
// door sprite, bursts its rock and smoke, shakes the screen and clears every
// hidden-door spark and hint.
void DoorUncover(CInstance* self, CInstance* other);

}  // namespace level_features
