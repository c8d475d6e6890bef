// The acid puddle with its bubbles and its sizzle, the acid and soft-ice
// debris and the ice block, in a running level.
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace world_effects_acid {}  // namespace world_effects_acid
