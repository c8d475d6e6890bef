// The ability sparks and the aim ring, the end-of-level teleport, the player
// marker and the plain effect objects, in a running level.
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace world_effects_teleport {}  // namespace world_effects_teleport
