#include <gtest/gtest.h>

#include "tests/game/ItemSupport.h"
