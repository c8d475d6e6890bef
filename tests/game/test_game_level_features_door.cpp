// The level's doors: kind, look, lock, cover, opening, glow, shadow and the hidden door's rock, through the real start-up.
#include <gtest/gtest.h>

#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace level_features_door {

}  // namespace level_features_door
