// Bullets: railgun.
#include <gtest/gtest.h>

#include "tests/game/BulletSupport.h"

namespace bullets_railgun {

}  // namespace bullets_railgun
