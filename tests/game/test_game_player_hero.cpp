// The player object: hero.
#include <gtest/gtest.h>

#include "tests/game/PlayerSupport.h"
