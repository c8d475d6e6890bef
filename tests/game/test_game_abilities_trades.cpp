// Filled by the ability's own change.
#include <gtest/gtest.h>
