// Enemy projectiles: frog.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemy_projectiles_frog {

}  // namespace enemy_projectiles_frog
