// Bullets: pistol.
#include <gtest/gtest.h>

#include "tests/game/BulletSupport.h"

namespace bullets_pistol {

}  // namespace bullets_pistol
