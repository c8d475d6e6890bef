// The level's start through the real start-up: a tournament round counts
// down on the real clock with the shown number's size, and beeps and shakes
// for 3, 2, 1 and 0; any other level starts in its first step and lets its
// countdown time run out silently.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace level_start {

using runstatetest::LevelRun;
using runstatetest::Num;
namespace var = game::var;

constexpr int32_t kTitleChime = game::sound::snd_first_load_state_title_chime;

struct CountdownCase {
    const char* name;
    double tOn;
    double countdown;
    uint64_t stepTime;  // microseconds: the steps' delta_time
    double dtr;
    double paused;
    // Per step from the level's first: countdown_time, countdown_current,
    // countdown_scale (by their names less "countdown_"), level_start,
    // can_pause, then the shake and the beep when the step made them.
    std::vector<std::string> steps;
};

// A tournament countdown of 6 s in steps of 0.35 s: 6, 5 and 4 come silently,
// 3, 2, 1 and 0 with their beeps; the number grows in over a second's first
// tenth (4.95, 3.9), shrinks in its last (0.05), and the last step overshoots
// 0 and leaves a negative size.
const std::vector<std::string> kTournamentSteps = {
    "time=5.65 current=6 scale=1 level_start=0 can_pause=0",
    "time=5.3 current=6 scale=1 level_start=0 can_pause=0",
    "time=4.95 current=5 scale=1.14 level_start=0 can_pause=0",
    "time=4.6 current=5 scale=1 level_start=0 can_pause=0",
    "time=4.25 current=5 scale=1 level_start=0 can_pause=0",
    "time=3.9 current=4 scale=1.08 level_start=0 can_pause=0",
    "time=3.55 current=4 scale=1 level_start=0 can_pause=0",
    "time=3.2 current=4 scale=1 level_start=0 can_pause=0",
    "time=2.85 current=3 scale=1 level_start=0 can_pause=0 ss_amp=3 ss_f=0.2 beep=406",
    "time=2.5 current=3 scale=1 level_start=0 can_pause=0",
    "time=2.15 current=3 scale=1 level_start=0 can_pause=0",
    "time=1.8 current=2 scale=1 level_start=0 can_pause=0 ss_amp=3 ss_f=0.2 beep=407",
    "time=1.45 current=2 scale=1 level_start=0 can_pause=0",
    "time=1.1 current=2 scale=1 level_start=0 can_pause=0",
    "time=0.75 current=1 scale=1 level_start=0 can_pause=0 ss_amp=3 ss_f=0.2 beep=408",
    "time=0.4 current=1 scale=1 level_start=0 can_pause=0",
    "time=0.05 current=1 scale=0.5 level_start=0 can_pause=0",
    "time=-0.3 current=0 scale=-3 level_start=0 can_pause=0 ss_amp=3 ss_f=0.2 beep=409",
    "time=0 current=0 scale=-3 level_start=1 can_pause=1",
    "time=0 current=0 scale=-3 level_start=1 can_pause=1",
};

const CountdownCase kCountdownCases[] = {
    {"tournament", 1, 6, 350000, 1, 0, kTournamentSteps},
    // The countdown follows the real clock, not the frame factor.
    {"tournament at half the frame factor", 1, 6, 350000, 0.5, 0, kTournamentSteps},
    // It runs on while the game is paused.
    {"tournament while paused", 1, 6, 350000, 1, 1, kTournamentSteps},
    // A frame of 1.5 s skips 4 and 1: the number jumps, and only the numbers
    // shown beep.
    {"tournament with long frames",
     1,
     6,
     1500000,
     1,
     0,
     {"time=4.5 current=5 scale=1 level_start=0 can_pause=0",
      "time=3 current=3 scale=0 level_start=0 can_pause=0 ss_amp=3 ss_f=0.2 beep=406",
      "time=1.5 current=2 scale=1 level_start=0 can_pause=0 ss_amp=3 ss_f=0.2 beep=407",
      "time=0 current=0 scale=0 level_start=0 can_pause=0 ss_amp=3 ss_f=0.2 beep=409",
      "time=0 current=0 scale=0 level_start=1 can_pause=1",
      "time=0 current=0 scale=0 level_start=1 can_pause=1"}},
    // Outside a tournament the level starts at once; the time runs out unseen
    // and its overshoot below 0 is set back to 0.
    {"story level",
     0,
     4,
     300000,
     1,
     0,
     {"time=3.7 current=4 scale=7 level_start=1 can_pause=1",
      "time=3.4 current=4 scale=7 level_start=1 can_pause=1",
      "time=3.1 current=4 scale=7 level_start=1 can_pause=1",
      "time=2.8 current=4 scale=7 level_start=1 can_pause=1",
      "time=2.5 current=4 scale=7 level_start=1 can_pause=1",
      "time=2.2 current=4 scale=7 level_start=1 can_pause=1",
      "time=1.9 current=4 scale=7 level_start=1 can_pause=1",
      "time=1.6 current=4 scale=7 level_start=1 can_pause=1",
      "time=1.3 current=4 scale=7 level_start=1 can_pause=1",
      "time=1 current=4 scale=7 level_start=1 can_pause=1",
      "time=0.7 current=4 scale=7 level_start=1 can_pause=1",
      "time=0.4 current=4 scale=7 level_start=1 can_pause=1",
      "time=0.1 current=4 scale=7 level_start=1 can_pause=1",
      "time=-0.2 current=4 scale=7 level_start=1 can_pause=1",
      "time=0 current=4 scale=7 level_start=1 can_pause=1",
      "time=0 current=4 scale=7 level_start=1 can_pause=1"}},
    // A tournament level whose countdown is already over starts like any other.
    {"tournament without countdown", 1, 0, 350000, 1, 0, {"time=0 current=0 scale=7 level_start=1 can_pause=1",
                                                          "time=0 current=0 scale=7 level_start=1 can_pause=1"}},
};

inline void PrintTo(const CountdownCase& c, std::ostream* os) { *os << c.name; }

class LevelStartCountdown : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(LevelStartCountdown, EachStepShowsItsNumberAndBeepsFromThreeDown) {
    const CountdownCase& c = GetParam();
    LevelRun run;
    run.level.players = 2;
    run.level.tOn = c.tOn;
    run.level.countdown = c.countdown;
    *run.dtr = c.dtr;
    run.harness.SetStepTime(c.stepTime);
    run.setUp = [&c](int32_t, CInstance*) {
        script::SetGlobal(var::countdown_scale, 7);
        script::SetGlobal(var::paused, c.paused);
    };
    // The shake is cleared before each step, so what the step leaves is its own.
    run.beforeStep = [](int32_t, CInstance*) {
        script::SetGlobal(var::ss_amp, 0);
        script::SetGlobal(var::ss_f, 0);
    };
    size_t heard = 0;
    run.afterStep = [&run, &heard](int32_t frame, CInstance* ctl) {
        if (frame < run.enterFrame) {
            heard = run.harness.sounds.size();
            return;
        }
        using script::GetGlobal;
        using gametest::AddField;
        std::string line = gametest::Fields({{"time", Num(GetGlobal(var::countdown_time))},
                                             {"current", Num(script::Get(ctl, var::countdown_current))},
                                             {"scale", Num(GetGlobal(var::countdown_scale))},
                                             {"level_start", Num(GetGlobal(var::level_start))},
                                             {"can_pause", Num(GetGlobal(var::can_pause))}});
        if (GetGlobal(var::ss_amp) != 0 || GetGlobal(var::ss_f) != 0)
            AddField(AddField(line, "ss_amp", Num(GetGlobal(var::ss_amp))), "ss_f", Num(GetGlobal(var::ss_f)));
        for (; heard < run.harness.sounds.size(); ++heard) {
            const gameharness::SoundStart& s = run.harness.sounds[heard];
            if (s.sound == kTitleChime) continue;
            AddField(line, "beep", Num(s.sound));
            if (s.priority != 10 || s.loop) line += " (priority " + Num(s.priority) + (s.loop ? " looping)" : ")");
        }
        run.harness.Report(line);
    };
    std::string expected;
    for (const std::string& s : c.steps) expected += s + "\n";
    EXPECT_EQ(run.Run(run.enterFrame + int32_t(c.steps.size())), expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelStartCountdown, ::testing::ValuesIn(kCountdownCases),
                         [](const ::testing::TestParamInfo<CountdownCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace level_start
