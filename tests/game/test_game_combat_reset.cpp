// The run's inventory and artefact resets.
#include <gtest/gtest.h>

#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace combat_reset {

}  // namespace combat_reset
