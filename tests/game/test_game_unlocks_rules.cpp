// The unlock rule chain and its rules.
#include <gtest/gtest.h>
