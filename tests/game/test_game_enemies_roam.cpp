// The roam state: the player check and the wandering.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemies_roam {

}  // namespace enemies_roam
