// The microsecond clock and the timer-plus-nap sleep, on a fake clock so the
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
    std::vector<uint64_t> naps;          // the counter values waited for
    uint64_t napLateTicks = 0;           // how far past its target a nap wakes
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

void FakeWaitUntil(uint64_t counter) {
    g_fake.naps.push_back(counter);
    if (counter > g_fake.counter) g_fake.counter = counter;
    g_fake.counter += g_fake.napLateTicks;
}

const TimingClockSource kFakeSource{FakeQueryFrequency, FakeReadCounter, FakeReadTick};
// The same clock with a wait on its counter: the sleep's margin is napped.
const TimingClockSource kNappingSource{FakeQueryFrequency, FakeReadCounter, FakeReadTick, FakeWaitUntil};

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

TEST_F(TimingTest, AWaitOnTheCounterEndsAtTheFirstCountThatReadsTheTime) {
    struct Case {
        uint64_t frequency;
        uint64_t time;
    };
    // A nanosecond counter, a 32768 Hz tick (about 30.5 microseconds) and a
    // coarse 3 Hz one, where most times fall between two counts.
    const Case cases[] = {{1000000000, 0},     {1000000000, 19800}, {1000000000, 6ull * 3600 * 1000000},
                          {32768, 1},          {32768, 31},         {32768, 1000000},
                          {32768, 16666},      {3, 1},              {3, 2000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.time << " us");
        g_fake.frequency = c.frequency;
        Timing_Init();
        const uint64_t start = g_fake.counter;
        const uint64_t at = Timing_CounterAt(c.time);
        g_fake.counter = at;
        EXPECT_GE(Timing_Time(), c.time);
        if (at > start) {
            g_fake.counter = at - 1;
            EXPECT_LT(Timing_Time(), c.time);
        }
        g_fake.counter = start;
    }
}

TEST_F(TimingTest, WithoutAPumpTheMarginIsOneNapAndTheLastMicrosecondsAreSpun) {
    Timing_SetClockSource(&kNappingSource);
    Timing_SetMessagePump(nullptr);
    Timing_Init();
    // The nap wakes a little late, past the end: nothing is left to spin.
    g_fake.napLateTicks = 250000;
    uint64_t start = Timing_Time();
    EXPECT_EQ(Timing_SleepImpl(20000), start + 20050);
    EXPECT_EQ(g_fake.coarseWaits, std::vector<int64_t>{10});
    EXPECT_EQ(g_fake.naps, std::vector<uint64_t>{Timing_CounterAt(start + 20000 - kTimingFinalSpinMicroseconds)});

    // Below the margin there is no timer wait, only the nap.
    g_fake.coarseWaits.clear();
    g_fake.naps.clear();
    start = Timing_Time();
    EXPECT_EQ(Timing_SleepImpl(5000), start + 5050);
    EXPECT_TRUE(g_fake.coarseWaits.empty());
    EXPECT_EQ(g_fake.naps, std::vector<uint64_t>{Timing_CounterAt(start + 5000 - kTimingFinalSpinMicroseconds)});

    // With a margin of 0 the timer carries the whole wait: nothing is left to nap.
    g_fake.naps.clear();
    Timing_SetSleepMargin(0);
    start = Timing_Time();
    EXPECT_EQ(Timing_SleepImpl(3000), start + 3000);
    EXPECT_TRUE(g_fake.naps.empty());
}

TEST_F(TimingTest, WithAPumpTheMarginIsNappedAMillisecondAtATime) {
    Timing_SetClockSource(&kNappingSource);
    Timing_Init();
    // Every pump moves the clock 100 microseconds, every nap ends on time.
    const uint64_t start = Timing_Time();
    EXPECT_EQ(Timing_SleepImpl(20000), start + 20000);
    EXPECT_EQ(g_fake.coarseWaits, std::vector<int64_t>{10});
    // 10 ms on the timer; then a pump and a millisecond's nap, again and again,
    // until the last nap ends 200 microseconds before the end, which is spun
    // with the pump running.
    std::vector<uint64_t> expected;
    for (uint64_t wake : {11100, 12200, 13300, 14400, 15500, 16600, 17700, 18800, 19800})
        expected.push_back(Timing_CounterAt(start + wake));
    EXPECT_EQ(g_fake.naps, expected);
    EXPECT_EQ(g_fake.pumpCalls, 11);  // spun, the margin took 100
}

TEST_F(TimingTest, LeavesEarlyWhenTheClockGoesBackWhileNapping) {
    Timing_SetClockSource(&kNappingSource);
    Timing_Init();
    g_fake.counter += 1000000000ull;
    g_fake.pumpGoesBackAfter = 3;
    const uint64_t start = Timing_Time();
    const uint64_t end = Timing_SleepImpl(5000);
    EXPECT_EQ(g_fake.pumpCalls, 3);
    EXPECT_EQ(g_fake.naps.size(), 2u);
    EXPECT_LT(end, start);
}

TEST_F(TimingTest, AClockWithoutACounterSpinsItsMarginEvenWithAWait) {
    Timing_SetClockSource(&kNappingSource);
    g_fake.hasCounter = false;
    Timing_Init();
    // The millisecond tick moves one step per pump.
    Timing_SetMessagePump([] {
        ++g_fake.pumpCalls;
        ++g_fake.tickMs;
    });
    const uint64_t start = Timing_Time();
    EXPECT_EQ(Timing_SleepImpl(5000), start + 5000);
    EXPECT_TRUE(g_fake.naps.empty());
    EXPECT_EQ(g_fake.pumpCalls, 5);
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
