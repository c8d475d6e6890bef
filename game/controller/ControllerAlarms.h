// What the controller's alarm scripts share: the cue that marks a step of the
// end screens (the thud and a short shake).
#pragma once

class CInstance;

namespace controller {

// Sound 405 through the game's sound call (priority 10, no loop, pitch kept),
// then a shake of amplitude 4 that loses 0.2 at each renewal.
void EndScreenCue(CInstance* self, CInstance* other);

}  // namespace controller
