// Filled by the pause page's own changes.
#include <gtest/gtest.h>

#include "tests/game/HudSupport.h"
