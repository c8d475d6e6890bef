// The player's die state: its first step, the partner artefact loss and the frozen mirror.
#include <gtest/gtest.h>

#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace player_states_die {

}  // namespace player_states_die
