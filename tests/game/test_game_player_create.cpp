// The player object: create.
#include <gtest/gtest.h>

#include "tests/game/PlayerSupport.h"
