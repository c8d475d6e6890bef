// Bullets: black matter.
#include <gtest/gtest.h>

#include "tests/game/BulletSupport.h"

namespace bullets_black_matter {

}  // namespace bullets_black_matter
