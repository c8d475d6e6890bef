// The player object: events.
#include <gtest/gtest.h>

#include "tests/game/PlayerSupport.h"
