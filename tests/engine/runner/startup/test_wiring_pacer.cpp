// The frame pacer through the real start-up, headless, on a clock of the
// test's that moves only when the game's step or the pacer's wait moves it:
// fps_real is the rate of the last frame's own time, without the wait for
// the next frame that delta_time holds, and the window's messages are pumped
// while the pacer waits, not only between frames.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstring>
#include <vector>

#include "engine/platform/Timing.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHost.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace wiring_pacer {

// The runner tests' clock, which reads do not move (its step stays 0); a
// wait on its counter moves it to the wait's end, or a little past it, so the
// final spin never waits for a clock that does not move.
void WaitUntil(uint64_t counter) {
    uint64_t& now = runnertest::g_now;
    now = (counter > now ? counter : now) + kTimingFinalSpinMicroseconds;
}
const TimingClockSource kClock{runnertest::ClockFrequency, runnertest::ClockCounter, runnertest::ClockTick,
                               WaitUntil};

// 50 frames a second: the pacer fills each frame out to 20 ms; the step
// takes 4 ms of it (whole milliseconds: with no sleep margin the coarse
// wait covers the rest exactly).
constexpr uint64_t kFramePeriod = 20000;
constexpr uint64_t kStepTime = 4000;
constexpr int kSteps = 6;

struct StepSeen {
    double fpsReal, deltaTime;
    int32_t pumpsInWait;  // the window's pumps during the wait before this frame
};
std::vector<StepSeen> g_steps;
int32_t g_pumpsInWait = 0;

// True while the pacer sleeps for the next frame: its "TimingWait" marker is
// the frame's last one and still open within the frame's "Total".
bool InPacersWait() {
    const int32_t count = TimingMarker_Count();
    const TimingMarker* last = count > 0 ? TimingMarker_Get(count - 1) : nullptr;
    return last && last->name && std::strcmp(last->name, "TimingWait") == 0 && TimingMarker_OpenCount() == 2;
}

class CountingWindow : public IRunnerWindow {
public:
    bool PumpMessages() override {
        if (InPacersWait()) ++g_pumpsInWait;
        return true;
    }
};

void TimedStep(CInstance* self, CInstance*) {
    g_steps.push_back({rungame::ReadBuiltIn(self, "fps_real"), rungame::ReadBuiltIn(self, "delta_time"), g_pumpsInWait});
    g_pumpsInWait = 0;
    runnertest::g_now += kStepTime;  // the frame's own work
    if (static_cast<int>(g_steps.size()) >= kSteps) rungame::EndGame(0);
}

class PacerWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_steps.clear();
        g_pumpsInWait = 0;
        runnertest::g_now = 1000000;
        runnertest::g_step = 0;
        oldMargin_ = Timing_GetSleepMargin();
        Timing_SetSleepMargin(0);
        Timing_SetClockSource(&kClock);
        Timing_SetCoarseSleeper(runnertest::NoSleep);
        oldWindow_ = RunnerHost_SetWindow(&window_);
        desc.header.gameSpeed = 1000000.0f / kFramePeriod;
        AddObject("o_timed", {{kEventStep, 0, TimedStep}});
        Place(AddRoom("r_timed"), "o_timed", 0, 0);
        desc.header.lastInstanceId += 1;
    }
    void TearDown() override {
        RunnerHost_SetWindow(oldWindow_);
        Timing_SetCoarseSleeper(nullptr);
        Timing_SetClockSource(nullptr);
        Timing_Init();
        Timing_SetSleepMargin(oldMargin_);
        RunnerGameTest::TearDown();
    }

private:
    CountingWindow window_;
    IRunnerWindow* oldWindow_ = nullptr;
    int32_t oldMargin_ = kTimingDefaultSleepMargin;
};

TEST_F(PacerWiring, FpsRealIsTheRateOfTheFramesOwnTimeWithoutTheWait) {
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_steps.size(), size_t(kSteps)) << output;
    // From the second frame on: the last frame took 4 ms of its 20.
    for (size_t i = 1; i < g_steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_steps[i].deltaTime, double(kFramePeriod)) << "delta_time holds the wait";
        EXPECT_EQ(g_steps[i].fpsReal, double(1000000.0f / float(kStepTime))) << "250, not the paced 50";
    }
}

TEST_F(PacerWiring, TheWindowIsPumpedWhileThePacerWaits) {
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_steps.size(), size_t(kSteps)) << output;
    for (size_t i = 1; i < g_steps.size(); ++i) EXPECT_GE(g_steps[i].pumpsInWait, 1) << "before frame " << i;
}

}  // namespace wiring_pacer
