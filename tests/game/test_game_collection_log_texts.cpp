// The collection log's entry figures, stat strings, entry texts and text sizes.
#include <gtest/gtest.h>
