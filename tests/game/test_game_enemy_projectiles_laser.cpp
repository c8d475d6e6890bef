// Enemy projectiles: laser.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemy_projectiles_laser {

}  // namespace enemy_projectiles_laser
