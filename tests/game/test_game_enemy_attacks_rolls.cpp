// Enemy attacks: the roll and the straight dash.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_rolls {

}  // namespace enemy_attacks_rolls
