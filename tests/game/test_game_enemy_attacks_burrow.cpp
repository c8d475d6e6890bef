// Enemy attacks: burrowing, the aimed spark shot and the flight.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_burrow {

}  // namespace enemy_attacks_burrow
