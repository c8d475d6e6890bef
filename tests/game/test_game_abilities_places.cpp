// The teleporter's jump to the hatch and the egg bomb, through the move
// state's ability key in a running level.
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace abilities_places {}  // namespace abilities_places
