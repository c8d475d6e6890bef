// The pond animals, the water shimmer, the title logo and the world dust.
#include <gtest/gtest.h>
