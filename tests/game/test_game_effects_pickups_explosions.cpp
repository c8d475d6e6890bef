#include <gtest/gtest.h>

#include "tests/game/RunStateSupport.h"
