// The player's hit state: its first step, late reactions, versus effects and the hit pose.
#include <gtest/gtest.h>

#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace player_states_hit {

}  // namespace player_states_hit
