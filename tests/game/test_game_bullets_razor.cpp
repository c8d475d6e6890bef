// Bullets: razor.
#include <gtest/gtest.h>

#include "tests/game/BulletSupport.h"

namespace bullets_razor {

}  // namespace bullets_razor
