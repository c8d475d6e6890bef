// The player's win state.
#include <gtest/gtest.h>

#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace player_states_win {

}  // namespace player_states_win
