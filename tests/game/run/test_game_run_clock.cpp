// The run clock's text through the real start-up, on the harness's clock:
// hours, minutes and seconds of playing time with at least two digits each,
// held while paused, going on from the moment the popup began to close.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/game/run/PausePopupSupport.h"

namespace run_clock {

using pausetest::LevelRun;
namespace var = game::var;

struct ClockCase {
    double seconds;  // playing time banked before the level
    const char* text;
};

TEST(RunClock, ThePlayingTimeShowsAsHoursMinutesAndSeconds) {
    const ClockCase cases[] = {
        {0, "00:00:00"},     {59, "00:00:59"},     {60, "00:01:00"},      {3599, "00:59:59"},   {3725, "01:02:05"},
        {36000, "10:00:00"}, {359999, "99:59:59"}, {360000, "100:00:00"}, {3725.9, "01:02:05"},
    };
    for (const ClockCase& k : cases) {
        SCOPED_TRACE(k.text);
        LevelRun run;
        const double banked = k.seconds * 1e6;
        run.setUp = [banked](int32_t, CInstance*) { script::SetGlobal(var::game_time_ongoing, banked); };
        // One step of the level: less than a tenth of a second on top.
        run.afterStep = [&run](int32_t frame, CInstance*) {
            if (frame == 4) run.harness.Report(pausetest::Text(var::game_time));
        };
        EXPECT_EQ(run.Run(6), std::string(k.text) + "\n");
    }
}

TEST(RunClock, TheClockFollowsTheTimerFromTheStartOfTheRun) {
    LevelRun run;
    // A wait between two steps: the timer moves on by 3725 s.
    run.beforeStep = [&run](int32_t frame, CInstance*) {
        if (frame == 6) run.harness.AdvanceClock(3725ull * 1000000ull);
    };
    run.afterStep = [&run](int32_t frame, CInstance*) {
        if (frame == 5 || frame == 6) run.harness.Report(pausetest::Text(var::game_time));
    };
    EXPECT_EQ(run.Run(8), "00:00:00\n01:02:05\n");
}

TEST(RunClock, ThePauseHoldsTheTextAndAddsOnlyTheClosingTime) {
    LevelRun run;
    pausetest::PausableLevel(run);
    run.beforeStep = [&run](int32_t frame, CInstance*) {
        if (frame == 5) run.harness.AdvanceClock(59ull * 1000000ull);
        // 100 seconds with the pause open count for nothing.
        if (frame == 15) run.harness.AdvanceClock(100ull * 1000000ull);
    };
    run.Press(10, 0, var::key_start);
    run.Press(40, 0, var::key_start);
    run.afterStep = [&run](int32_t frame, CInstance*) {
        if (frame == 9 || frame == 39 || frame == 62 || frame == 63 || frame == 100)
            run.harness.Report(std::to_string(frame) + " " + pausetest::Text(var::game_time) + " paused " +
                               pausetest::Fixed(script::GetGlobal(var::paused), 0));
    };
    // Before the pause 59.1 s; the closing adds 0.4 s, and 37 steps later the minute is full.
    EXPECT_EQ(run.Run(102),
              "9 00:00:59 paused 0\n"
              "39 00:00:59 paused 1\n"
              "62 00:00:59 paused 1\n"
              "63 00:00:59 paused 0\n"
              "100 00:01:00 paused 0\n");
}

}  // namespace run_clock
