// The player object: aim.
#include <gtest/gtest.h>

#include "tests/game/PlayerSupport.h"
