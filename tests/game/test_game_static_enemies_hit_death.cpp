// Static enemies: hit_death.
#include <gtest/gtest.h>

#include "tests/game/StaticEnemySupport.h"

namespace static_enemies_hit_death {

}  // namespace static_enemies_hit_death
