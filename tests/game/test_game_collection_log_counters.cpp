// The collection log's counters, weapon log numbers, word wrap and statistics.
#include <gtest/gtest.h>
