// The speech bubbles of the main-menu scene and of the tutorial, and the
// menu's speech topics.
#include <gtest/gtest.h>
