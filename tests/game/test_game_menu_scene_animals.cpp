// The main-menu scene's frame, chickens and running duck, and the pause
// screen's inventory item.
#include <gtest/gtest.h>
