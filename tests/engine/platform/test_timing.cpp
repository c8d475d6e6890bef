// The microsecond clock and the timer-plus-spin sleep, on a fake clock so the
// algorithm is checked without real waits.
#include "engine/platform/Timing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace timing {

// A fake counter that only moves when the test, the sleeper or the pump moves it.
struct FakeClock {
    bool hasCounter = true;
    uint64_t frequency = 1000000000;  // nanosecond counter, like the system's
    uint64_t counter = 0;
    uint64_t tickMs = 0;
    std::vector<int64_t> coarseWaits;
    int pumpCalls = 0;
    uint64_t pumpStepTicks = 100000;     // 100 microseconds per pump at 1 GHz
    int pumpGoesBackAfter = -1;          // after this many pumps the counter jumps back
};
FakeClock g_fake;

bool FakeQueryFrequency(uint64_t* frequency) {
    if (!g_fake.hasCounter) return false;
    *frequency = g_fake.frequency;
    return true;
}
uint64_t FakeReadCounter() { return g_fake.counter; }
uint64_t FakeReadTick() { return g_fake.tickMs; }
void FakeSleep(int64_t milliseconds) {
    g_fake.coarseWaits.push_back(milliseconds);
    g_fake.counter += static_cast<uint64_t>(milliseconds) * g_fake.frequency / 1000;
}
void FakePump() {
    ++g_fake.pumpCalls;
    if (g_fake.pumpCalls == g_fake.pumpGoesBackAfter)
        g_fake.counter -= 50 * g_fake.pumpStepTicks;
    else
        g_fake.counter += g_fake.pumpStepTicks;
}

const TimingClockSource kFakeSource{FakeQueryFrequency, FakeReadCounter, FakeReadTick};

class TimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_fake = FakeClock{};
        g_fake.counter = 7000000000ull;  // the counter does not start at 0
        g_fake.tickMs = 123456;
        savedMargin_ = Timing_GetSleepMargin();
        Timing_SetClockSource(&kFakeSource);
        Timing_SetCoarseSleeper(FakeSleep);
        Timing_SetMessagePump(FakePump);
        Timing_Init();
    }
    void TearDown() override {
        Timing_SetSleepMargin(savedMargin_);
        Timing_SetClockSource(nullptr);
        Timing_SetCoarseSleeper(nullptr);
        Timing_SetMessagePump(nullptr);
        Timing_Init();
    }
    int32_t savedMargin_ = 0;
};

TEST_F(TimingTest, CountsMicrosecondsFromInit) {
    EXPECT_EQ(Timing_Time(), 0u);
    g_fake.counter += 1234567890;  // 1.23456789 s
    EXPECT_EQ(Timing_Time(), 1234567u);
    Timing_Init();  // a restart counts from 0 again
    EXPECT_EQ(Timing_Time(), 0u);
}

TEST_F(TimingTest, ConvertsCountsOfAnyFrequency) {
    g_fake.frequency = 10000000;  // 10 MHz
    Timing_Init();
    g_fake.counter += 12345678;
    EXPECT_EQ(Timing_Time(), 1234567u);
    g_fake.frequency = 3;  // coarse counter: truncates
    Timing_Init();
    g_fake.counter += 4;
    EXPECT_EQ(Timing_Time(), 1333333u);
}

TEST_F(TimingTest, LongUptimeDoesNotWrap) {
    // Six hours of a nanosecond counter: multiplying by a million first would wrap 64 bits.
    g_fake.counter += 6ull * 3600 * 1000000000ull;
    EXPECT_EQ(Timing_Time(), 6ull * 3600 * 1000000ull);
}

TEST_F(TimingTest, WithoutCounterFallsBackToMillisecondTick) {
    g_fake.hasCounter = false;
    Timing_Init();
    EXPECT_EQ(Timing_Time(), 0u);
    g_fake.counter += 999999999;  // ignored without a counter
    g_fake.tickMs += 250;
    EXPECT_EQ(Timing_Time(), 250000u);
}

struct SleepCase {
    const char* name;
    int64_t request;
    int32_t margin;             // -1: leave the default
    std::vector<int64_t> coarse;
    uint64_t sleptMicroseconds; // clock advance the sleep must reach
    int pumpCalls;
};
void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.request << " us"; }

class TimingSleepTest : public TimingTest, public ::testing::WithParamInterface<SleepCase> {};

TEST_P(TimingSleepTest, TimerThenSpin) {
    const SleepCase& c = GetParam();
    if (c.margin >= 0) Timing_SetSleepMargin(c.margin);
    const uint64_t start = Timing_Time();
    const uint64_t end = Timing_SleepImpl(c.request);
    EXPECT_EQ(g_fake.coarseWaits, c.coarse);
    EXPECT_EQ(g_fake.pumpCalls, c.pumpCalls);
    EXPECT_GE(end, start + c.sleptMicroseconds);
    EXPECT_LE(end, start + c.sleptMicroseconds + 100);  // within one pump step
    EXPECT_EQ(end, Timing_Time());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimingSleepTest,
    ::testing::Values(
        // Cut to 3 seconds: 2990 ms on the timer, the last 10 ms spun.
        SleepCase{"CutToThreeSeconds", 5000000, -1, {2990}, 3000000, 100},
        SleepCase{"JustAboveTheCap", 3000001, -1, {2990}, 3000000, 100},
        SleepCase{"JustBelowTheCap", 2999999, -1, {2989}, 2999999, 110},
        // Below the default margin: no timer at all, 5 ms of spinning.
        SleepCase{"BelowDefaultMarginOnlySpins", 5000, -1, {}, 5000, 50},
        // Margin 0: the timer carries the whole wait; the pump still runs once.
        SleepCase{"MarginZeroTimerCarriesAll", 5000, 0, {5}, 5000, 1},
        // The timer part truncates toward zero.
        SleepCase{"TimerPartTruncatesToZero", 10999, -1, {}, 10999, 110},
        SleepCase{"TimerPartOneMillisecond", 11000, -1, {1}, 11000, 100},
        SleepCase{"SmallMargin", 16600, 2, {14}, 16600, 26},
        SleepCase{"OneMicrosecond", 1, -1, {}, 1, 1}),
    [](const ::testing::TestParamInfo<SleepCase>& info) { return std::string(info.param.name); });

TEST_F(TimingTest, NothingToSleepReturnsZeroAtOnce) {
    g_fake.counter += 5000000000ull;  // make the clock non-zero so 0 means "nothing slept"
    for (int64_t d : {int64_t{0}, int64_t{-1}, int64_t{-5000000}, INT64_MIN}) {
        EXPECT_EQ(Timing_SleepImpl(d), 0u) << d;
        EXPECT_EQ(Timing_SleepMicroseconds(d), 0u) << d;
    }
    EXPECT_TRUE(g_fake.coarseWaits.empty());
    EXPECT_EQ(g_fake.pumpCalls, 0);
}

TEST_F(TimingTest, NegativeMarginIsAnUnsignedMarginLongerThanTheSleep) {
    for (int32_t margin : {-1, INT32_MIN}) {
        g_fake.coarseWaits.clear();
        Timing_SetSleepMargin(margin);
        const uint64_t start = Timing_Time();
        const uint64_t end = Timing_SleepImpl(20000);
        EXPECT_TRUE(g_fake.coarseWaits.empty()) << margin;
        EXPECT_GE(end, start + 20000) << margin;
        EXPECT_LE(end, start + 20100) << margin;
    }
}

TEST_F(TimingTest, ForwarderSleepsTheSame) {
    const uint64_t start = Timing_Time();
    const uint64_t end = Timing_SleepMicroseconds(20000);
    EXPECT_EQ(g_fake.coarseWaits, std::vector<int64_t>{10});
    EXPECT_EQ(end, start + 20000);
}

TEST_F(TimingTest, LeavesEarlyWhenTheClockGoesBack) {
    g_fake.counter += 1000000000ull;  // one second in, so the jump back stays above the start count
    g_fake.pumpGoesBackAfter = 3;
    const uint64_t start = Timing_Time();
    const uint64_t end = Timing_SleepImpl(5000);
    EXPECT_EQ(g_fake.pumpCalls, 3);
    EXPECT_LT(end, start);
}

TEST_F(TimingTest, SpinsWithoutAPumpUntilOneIsSet) {
    Timing_SetMessagePump(nullptr);
    // Without a pump nothing moves the fake clock during the spin, so let the
    // sleeper carry the whole wait.
    Timing_SetSleepMargin(0);
    const uint64_t start = Timing_Time();
    EXPECT_EQ(Timing_SleepImpl(3000), start + 3000);
    EXPECT_EQ(g_fake.pumpCalls, 0);
}

TEST(TimingRealClockTest, SleepsAtLeastTheRequestedTime) {
    Timing_Init();
    const uint64_t a = Timing_Time();
    for (int32_t margin : {10, 0}) {
        const int32_t saved = Timing_GetSleepMargin();
        Timing_SetSleepMargin(margin);
        const uint64_t before = Timing_Time();
        const uint64_t end = Timing_SleepImpl(15000);
        const uint64_t after = Timing_Time();
        Timing_SetSleepMargin(saved);
        EXPECT_GE(end, before + 15000) << margin;
        EXPECT_GE(after, end);
    }
    EXPECT_GE(Timing_Time(), a + 30000);
}

}  // namespace timing
