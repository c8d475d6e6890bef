// Enemy attacks: the steered tongue and the volley.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_tongue {

}  // namespace enemy_attacks_tongue
