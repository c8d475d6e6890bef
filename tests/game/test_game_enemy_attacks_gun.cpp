// Enemy attacks: the gun volley, the homing ram and the egg.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_gun {

}  // namespace enemy_attacks_gun
