// The module links and its table starts empty.
#include <gtest/gtest.h>

#include "engine/net/Network.h"

TEST(NetSmoke, TheTableStartsEmpty) {
    for (int32_t i = 0; i < kSocketTableSize; ++i) EXPECT_FALSE(Network_Table()[i].inUse);
}
