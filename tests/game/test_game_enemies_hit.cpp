// The enemy's hit state, the tutorial's walking target and the enemy's draw.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemies_hit {

}  // namespace enemies_hit
