// A door's use and entry: the prompt, keys, the press, and where the run goes next with its records, through the real start-up.
#include <gtest/gtest.h>

#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace level_features_dest {

}  // namespace level_features_dest
