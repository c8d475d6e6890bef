// The propeller's gust, the icicle's freeze and the costly nails, through the
// move state's ability key in a running level.
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace abilities_area {}  // namespace abilities_area
