// The game speed record, on a fake clock.
#include "engine/runstate/GameSpeed.h"

#include <gtest/gtest.h>

#include "engine/platform/Timing.h"

namespace game_speed {

// The raw microsecond count behind every clock reading here. Tests move it by hand, so elapsed
// time is exact and doesn't depend on the machine.
uint64_t g_counter = 0;
bool Frequency(uint64_t* f) {
    *f = 1000000;  // a microsecond counter
    return true;
}
uint64_t Counter() { return g_counter; }
// Milliseconds from the same counter, so both readings agree: 5000 gives 5.
uint64_t Tick() { return g_counter / 1000; }
const TimingClockSource kClock{Frequency, Counter, Tick};

class GameSpeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A start other than 0 shows that Timing_Init takes the current count as its zero point.
        g_counter = 5000;
        Timing_SetClockSource(&kClock);
        Timing_Init();  // the clock reads 0 now
    }
    void TearDown() override {
        Timing_SetClockSource(nullptr);
        Timing_Init();
    }
};

TEST_F(GameSpeedTest, WithNoRateAndNoUpdateTheRateReads30) {
    GameSpeed s;
    EXPECT_EQ(s.GetFPS(), 30.0);
    EXPECT_EQ(s.GameTime(), 0);
    EXPECT_EQ(s.LastTime(), 0);
}

TEST_F(GameSpeedTest, AtSixtyEachUpdateAdvancesExactly16666WhateverTheRealTime) {
    GameSpeed s;
    g_counter += 1000;
    s.SetFPS(60.0);
    // Setting a rate takes the clock's present reading, 1000, as the time base.
    EXPECT_EQ(s.LastTime(), 1000);
    for (int i = 0; i < 3; ++i) {
        g_counter += 50000 * (i + 1);  // real time jumps by different amounts
        s.Update();
        // 1000000 / 60 is cut down to 16666. The real jumps of 50000, 100000 and 150000 leave no
        // mark, and three updates give a game time of 49998.
        EXPECT_EQ(s.LastPeriod(), 16666);
    }
    EXPECT_EQ(s.GameTime(), 3 * 16666);
    EXPECT_EQ(s.LastTime(), 1000 + 3 * 16666);
    EXPECT_EQ(s.GetFPS(), 60.0);
}

TEST_F(GameSpeedTest, WithoutARateTheRealTimeIsMeasured) {
    GameSpeed s;
    s.Reset();
    EXPECT_EQ(s.LastTime(), 0);  // no rate: the time base is 0
    g_counter += 20000;
    s.Update();
    EXPECT_EQ(s.LastPeriod(), 20000);
    g_counter += 25000;
    s.Update();
    // The period is the clock less the last update's time: 45000 - 20000.
    EXPECT_EQ(s.LastPeriod(), 25000);
    EXPECT_EQ(s.GameTime(), 45000);
    EXPECT_DOUBLE_EQ(s.GetFPS(), 40.0);  // 1000000 / 25000
}

TEST_F(GameSpeedTest, HoldStopsTheGameTimeButNotThePeriod) {
    GameSpeed s;
    s.SetFPS(50.0);
    s.SetHold(true);
    s.Update();
    // The period is still 1000000 / 50, though the game time stands still.
    EXPECT_EQ(s.LastPeriod(), 20000);
    EXPECT_EQ(s.GameTime(), 0);
    s.SetFPS(50.0);  // a new rate clears the hold
    EXPECT_FALSE(s.Hold());
    s.Update();
    EXPECT_EQ(s.GameTime(), 20000);
}

TEST_F(GameSpeedTest, ANonPositiveRateMeansMeasure) {
    GameSpeed s;
    s.SetFPS(-5.0);
    EXPECT_EQ(s.GetFPS(), 30.0);
    g_counter += 10000;
    s.Update();
    // With -5 treated as no rate, the 10000 that passed is measured.
    EXPECT_EQ(s.LastPeriod(), 10000);
}

}  // namespace game_speed
