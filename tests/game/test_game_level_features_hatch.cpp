// The hatch that lets the heroes out, the area columns, the golden skull room and the free-enemies trigger, through the real start-up.
#include <gtest/gtest.h>

#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace level_features_hatch {

}  // namespace level_features_hatch
