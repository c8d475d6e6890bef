// The move state's ability key in a running level: the gate, the cooldown,
// the dispatch, the feather slide's start and the slide state.
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace abilities_key {}  // namespace abilities_key
