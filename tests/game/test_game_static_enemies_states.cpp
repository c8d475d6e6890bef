// Static enemies: states.
#include <gtest/gtest.h>

#include "tests/game/StaticEnemySupport.h"

namespace static_enemies_states {

}  // namespace static_enemies_states
