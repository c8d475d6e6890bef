// Static enemies: worm.
#include <gtest/gtest.h>

#include "tests/game/StaticEnemySupport.h"

namespace static_enemies_worm {

}  // namespace static_enemies_worm
