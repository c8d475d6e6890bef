// The abilities that swap in a held object and the trigger, through the move
// state's ability key in a running level.
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace abilities_swaps {}  // namespace abilities_swaps
