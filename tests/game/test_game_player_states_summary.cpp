// The die state's tournament scoring, skull drop, closing steps, run summary, unlocks, achievement and display.
#include <gtest/gtest.h>

#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace player_states_summary {

}  // namespace player_states_summary
