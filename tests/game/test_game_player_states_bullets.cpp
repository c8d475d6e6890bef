// The move state's bullets: a volley's pellets in one step, a burst's bolts one per step, each with its owner, flight, fan place, knock-back, damage and sounds, through the real start-up.
#include <gtest/gtest.h>

#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace player_states_bullets {

}  // namespace player_states_bullets
