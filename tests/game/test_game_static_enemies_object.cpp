// Static enemies: object.
#include <gtest/gtest.h>

#include "tests/game/StaticEnemySupport.h"

namespace static_enemies_object {

}  // namespace static_enemies_object
