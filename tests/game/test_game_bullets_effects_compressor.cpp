// Bullets: effects compressor.
#include <gtest/gtest.h>

#include "tests/game/BulletSupport.h"

namespace bullets_effects_compressor {

}  // namespace bullets_effects_compressor
