// Asynchronous delivery: a posted map reaches the event in async_load once,
// and is destroyed after it; numbers that are not asynchronous events run nothing.
#include "engine/system/AsyncEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/function/DsMap.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/EventObjectLists.h"
#include "engine/runner/Events.h"
#include "tests/engine/system/AsyncTestSupport.h"

namespace async_events {

std::vector<int32_t> g_seenMaps;
std::vector<double> g_seenValues;

void OnAsync(CInstance*, CInstance*) {
    g_seenMaps.push_back(Async_LoadMap());
    CDS_HashMap* map = DsMap_Get(Async_LoadMap());
    g_seenValues.push_back(map ? 1.0 : 0.0);
}
const ScriptTableEntry kRows[] = {{"async", nullptr, OnAsync}};

class AsyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_seenMaps.clear();
        g_seenValues.clear();
        listener_.Begin(kRows, 1, {kAsyncEventSystem, 68});
    }
    void TearDown() override {
        Async_FreeRequests();
        listener_.End();
    }
    asynctest::AsyncListener listener_;
};

TEST_F(AsyncTest, APostedMapIsDeliveredOnceAndDestroyedAfterTheEvent) {
    const int32_t map = DsMap_CreateFromPairs(1, "event_type", 0.0, "gamepad discovered");
    Async_PostMapEvent(map, kAsyncEventSystem);
    EXPECT_EQ(Async_RequestCount(), 1);
    Async_ProcessRequests();
    EXPECT_EQ(g_seenMaps, (std::vector<int32_t>{map}));
    EXPECT_EQ(g_seenValues, (std::vector<double>{1.0}));  // the map lived during the event
    EXPECT_EQ(DsMap_Get(map), nullptr);
    EXPECT_EQ(Async_LoadMap(), -1);
    EXPECT_EQ(Async_RequestCount(), 0);
    Async_ProcessRequests();
    EXPECT_EQ(g_seenMaps.size(), 1u);
}

// Another thread holds the list's lock while the frame looks at the list, and
// posts a result before letting go: the frame waits for the lock and delivers
// it. (Had the frame peeked at the list without the lock, it would have found
// it empty and left; the pause only makes that peek likely to come first.)
TEST_F(AsyncTest, DeliveryReadsTheListUnderItsLockEvenWhenItLooksEmpty) {
    std::atomic<bool> held{false}, frameStarted{false};
    int32_t map = -1;
    std::thread poster([&] {
        MutexLock lock(Async_HttpMutex());
        held = true;
        while (!frameStarted) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        map = DsMap_CreateFromPairs(1, "event_type", 0.0, "from another thread");
        Async_PostMapEvent(map, kAsyncEventSystem);
    });
    while (!held) std::this_thread::yield();
    frameStarted = true;
    Async_ProcessRequests();
    poster.join();
    EXPECT_EQ(g_seenMaps, (std::vector<int32_t>{map}));
    EXPECT_EQ(Async_RequestCount(), 0);
}

TEST_F(AsyncTest, NetworkingAndLowNumbersPerformNothingButTheirMapsAreFreed) {
    for (int32_t number : {68, 59, 80}) {
        const int32_t map = DsMap_CreateFromPairs(1, "k", 1.0, static_cast<const char*>(nullptr));
        Async_PostMapEvent(map, number);
        Async_ProcessRequests();
        EXPECT_EQ(DsMap_Get(map), nullptr) << number;
    }
    EXPECT_TRUE(g_seenMaps.empty());
}

}  // namespace async_events
