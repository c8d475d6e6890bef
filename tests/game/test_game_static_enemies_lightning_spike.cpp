// Static enemies: lightning_spike.
#include <gtest/gtest.h>

#include "tests/game/StaticEnemySupport.h"

namespace static_enemies_lightning_spike {

}  // namespace static_enemies_lightning_spike
