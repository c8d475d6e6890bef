// The enemy kinds' tables: each kind's statistics, sprites, sounds and name, through the real start-up.
#include <gtest/gtest.h>

#include "tests/game/GeneratorSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace enemies_kinds {

}  // namespace enemies_kinds
