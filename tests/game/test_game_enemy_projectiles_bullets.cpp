// Enemy projectiles: bullets.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemy_projectiles_bullets {

}  // namespace enemy_projectiles_bullets
