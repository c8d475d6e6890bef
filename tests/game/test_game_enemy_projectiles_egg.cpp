// Enemy projectiles: egg.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemy_projectiles_egg {

}  // namespace enemy_projectiles_egg
