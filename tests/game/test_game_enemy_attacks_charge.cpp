// Enemy attacks: the attack state, the armoured charge and the bullet fan.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_charge {

}  // namespace enemy_attacks_charge
