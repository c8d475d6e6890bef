// Enemy attacks: the arc jump and the creeping lunge.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_jumps {

}  // namespace enemy_attacks_jumps
