// The player object: step.
#include <gtest/gtest.h>

#include "tests/game/PlayerSupport.h"
