// Enemy projectiles: debris.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemy_projectiles_debris {

}  // namespace enemy_projectiles_debris
