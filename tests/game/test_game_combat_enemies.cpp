// Damage to enemies, static enemies and bosses, and the loot drops.
#include <gtest/gtest.h>

#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace combat_enemies {

}  // namespace combat_enemies
