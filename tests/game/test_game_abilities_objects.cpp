// The ability objects in a running level: the enemy markers, the bought
// hearts, the bubble shield, the icicle mark and the teleport leftover.
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace abilities_objects {}  // namespace abilities_objects
