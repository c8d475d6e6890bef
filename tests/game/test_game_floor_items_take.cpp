// The move state's taking of a floor item in a running level: the take key,
// the item's action, the gun view, the artefact records and rewards, the
// sounds, and the item and its shadow gone.
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace floor_items_take {}  // namespace floor_items_take
