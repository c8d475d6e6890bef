// The enemy's animation end: after a hit, a death and an attack.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemies_end {

}  // namespace enemies_end
