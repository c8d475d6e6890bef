// The tournament drop boxes and their gun chests, the damage numbers and the
// heal hearts, in a running level.
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace world_effects_boxes {}  // namespace world_effects_boxes
