// The enemy's creation: the kind, the seeded draws, the companions, the run's scaling, the first state, each kind's own set-up and the collection log.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemies_create {

}  // namespace enemies_create
