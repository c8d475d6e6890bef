// The tutorial's control board and its eagle guide.
#include <gtest/gtest.h>
