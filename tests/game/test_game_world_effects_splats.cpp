// The enemy hit splats, the mud puddles with their bubbles and parts, the
// enemy duplication effect and the infection parts, in a running level.
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace world_effects_splats {}  // namespace world_effects_splats
