// Enemy attacks: the dash slam and the charge.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_slam {

}  // namespace enemy_attacks_slam
