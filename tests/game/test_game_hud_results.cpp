// Filled by the HUD blocks' own changes.
#include <gtest/gtest.h>

#include "tests/game/HudSupport.h"
