// The red wire, the radioactive donut line and the artefact fumes, the pocket
// ghost and the artefact particles, in a running level.
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace world_effects_artefacts {}  // namespace world_effects_artefacts
