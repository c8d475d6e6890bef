// The runner's start-up as a game sees it: a writer-made game run through the
// real entry, its rows checking the engine from the inside.
#include "tests/game/RunnerGame.h"

#include "engine/code/RunState.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runner/MainWindow.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHost.h"

namespace wiring_startup {

int g_frames = 0;

void CountAndEnd(CInstance*, CInstance*) {
    if (++g_frames == 5) rungame::EndGame(3);
}

class StartUpWiring : public rungame::RunnerGameTest {};

TEST_F(StartUpWiring, AGameRunsFramesUntilItEndsWithItsExitCode) {
    g_frames = 0;
    AddObject("o_ticker", {{kEventStep, 0, CountAndEnd}});
    Place(AddRoom("rm_one"), "o_ticker", 10, 10);
    EXPECT_EQ(Run(), 3) << output;
    EXPECT_EQ(g_frames, 5);
    EXPECT_TRUE(e2e::InOrder(debugLog, {"Run_Start", "Entering main loop."})) << debugLog;
}

// A window the display refuses a number of times before it is made, as a
// display server that is resetting does.
class RefusingWindow final : public IRunnerWindow {
public:
    bool Create(int32_t, int32_t) override {
        ++tries;
        // With refusals at 2, tries 1 and 2 give false and try 3 gives true.
        return tries > refusals;
    }
    const char* CreateFailure() override { return "the display is resetting"; }
    int32_t refusals = 0;
    int32_t tries = 0;
};

class WindowStartUpWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_frames = 0;
        RunnerDisplayPlatform platform;
        platform.window = &window_;
        Runner_SetDisplayPlatform(&platform);
        AddObject("o_ticker", {{kEventStep, 0, CountAndEnd}});
        Place(AddRoom("rm_one"), "o_ticker", 10, 10);
    }
    void TearDown() override {
        // The window is a member of the fixture, so the platform has to let go of it before the
        // fixture is destroyed.
        Runner_SetDisplayPlatform(nullptr);
        RunnerGameTest::TearDown();
    }
    RefusingWindow window_;
};

TEST_F(WindowStartUpWiring, AWindowRefusedAFewTimesIsTriedAgainAndTheGameRuns) {
    // One refusal fewer than the limit, so the last permitted try is the one that succeeds.
    window_.refusals = kWindowCreateAttempts - 1;
    EXPECT_EQ(Run({}, false), 3) << output;
    EXPECT_EQ(window_.tries, kWindowCreateAttempts);
    EXPECT_EQ(g_frames, 5);
    EXPECT_EQ(output.find("Failed to create mainwindow"), std::string::npos) << output;
}

TEST_F(WindowStartUpWiring, WithoutAWindowTheGameStopsWithExitCodeOne) {
    // Far above the limit, so the run can end only by giving up.
    window_.refusals = 1000;
    EXPECT_EQ(Run({}, false), 1) << output;
    EXPECT_EQ(window_.tries, kWindowCreateAttempts);
    EXPECT_EQ(g_frames, 0);  // not a frame runs unseen
    const std::string stop = "Failed to create mainwindow\nThe game stops: its window could not be opened after " +
                             std::to_string(kWindowCreateAttempts) + " tries (the display is resetting).\n";
    EXPECT_NE(output.find(stop), std::string::npos) << output;
    EXPECT_EQ(output.find("Entering main loop."), std::string::npos) << output;
}

TEST_F(WindowStartUpWiring, AHeadlessRunAsksForNoWindow) {
    window_.refusals = 1000;
    // Run without arguments is headless, unlike Run({}, false) above; a window that would refuse
    // 1000 times therefore does no harm.
    EXPECT_EQ(Run(), 3) << output;
    EXPECT_EQ(window_.tries, 0);
    EXPECT_EQ(g_frames, 5);
}

}  // namespace wiring_startup
