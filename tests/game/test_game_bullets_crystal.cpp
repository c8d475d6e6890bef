// Bullets: crystal.
#include <gtest/gtest.h>

#include "tests/game/BulletSupport.h"

namespace bullets_crystal {

}  // namespace bullets_crystal
