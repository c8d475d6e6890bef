// Damage to players through the combat rules.
#include <gtest/gtest.h>

#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace combat_players {

}  // namespace combat_players
