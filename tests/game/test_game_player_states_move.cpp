// The move state's frame and movement: entry test, trigger and co-op checks, facing, mud, acceleration, sub-steps against walls, walk animation and run dust, through the real start-up.
#include <gtest/gtest.h>

#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace player_states_move {

}  // namespace player_states_move
