// The go-to-player and run-away states.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemies_chase {

}  // namespace enemies_chase
