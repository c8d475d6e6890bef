// The enemy's death: the die state, each kind's death effects, the kill rewards, the loot, the penguin's copy and the seagull's bomb.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemies_death {

}  // namespace enemies_death
