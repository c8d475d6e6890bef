// The move state's firing: the blockers and gate, the aim and the fire point, the jammed gun's smoke, click and reload, the steering wobble, through the real start-up.
#include <gtest/gtest.h>

#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace player_states_fire {

}  // namespace player_states_fire
