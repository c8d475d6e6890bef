// The held ability objects, the one-shot ability effects, the enigma's
// weapon pick and its black fire, in a running level.
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace abilities_held {}  // namespace abilities_held
