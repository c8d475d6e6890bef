// Bullets: blaster.
#include <gtest/gtest.h>

#include "tests/game/BulletSupport.h"

namespace bullets_blaster {

}  // namespace bullets_blaster
