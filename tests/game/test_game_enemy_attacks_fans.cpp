// Enemy attacks: surfacing, the ring spray and the laser.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_fans {

}  // namespace enemy_attacks_fans
