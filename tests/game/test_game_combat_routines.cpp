// The fights' shared routines: wall bounce, direction wrap, curved motion, the heroes' sprites and sounds, artefact weights, weapon pick and description, shadow colour and the random player.
#include <gtest/gtest.h>

#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace combat_routines {

}  // namespace combat_routines
