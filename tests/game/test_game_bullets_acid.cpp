// Bullets: acid.
#include <gtest/gtest.h>

#include "tests/game/BulletSupport.h"

namespace bullets_acid {

}  // namespace bullets_acid
