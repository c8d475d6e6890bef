// The weapons: gun.
#include <gtest/gtest.h>

#include "tests/game/GeneratorSupport.h"
#include "tests/game/PlayerSupport.h"
