// The message pump: the window's quit message and the process's quit signals
// end the run loop; only the main thread pumps.
#include "engine/runstate/RunnerHost.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

#include "engine/code/RunState.h"
#include "engine/platform/Mutex.h"
#include "engine/runstate/CommonServices.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace runner_host {

class QuittingWindow : public IRunnerWindow {
public:
    bool PumpMessages() override {
        ++pumps;
        return !quit;
    }
    bool quit = false;
    int pumps = 0;
};

class RunnerHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        Thread_MarkMainThread();
        previous_ = RunnerHost_SetWindow(&window_);
        RunState = 1;
        Runner_Common().quitRequested = false;
    }
    void TearDown() override {
        RunnerHost_SetWindow(previous_);
        RunnerHost_CatchQuitSignals(false);
        RunState = 0;
        Runner_Common().quitRequested = false;
    }
    QuittingWindow window_;
    IRunnerWindow* previous_ = nullptr;
};

TEST_F(RunnerHostTest, AQuitMessageEndsTheRunLoop) {
    ProcessMessages();
    EXPECT_EQ(RunState, 1);
    window_.quit = true;
    ProcessMessages();
    EXPECT_EQ(RunState, 0);
    EXPECT_TRUE(Runner_Common().quitRequested);
}

TEST_F(RunnerHostTest, OnlyTheMainThreadPumps) {
    std::thread other([] { ProcessMessages(); });
    other.join();
    EXPECT_EQ(window_.pumps, 0);
    ProcessMessages();
    EXPECT_EQ(window_.pumps, 1);
}

TEST_F(RunnerHostTest, QuitSignalsActAsTheQuitMessage) {
    RunnerHost_CatchQuitSignals(true);
    ::raise(SIGTERM);
    EXPECT_EQ(RunState, 1);  // nothing happens until the pump runs
    ProcessMessages();
    EXPECT_EQ(RunState, 0);
    RunState = 1;
    ProcessMessages();  // the signal counts once
    EXPECT_EQ(RunState, 1);
    ::raise(SIGINT);
    ProcessMessages();
    EXPECT_EQ(RunState, 0);
}

TEST(NullWindow, AMessageBoxWithoutAWindowPrintsOnTheNormalConsole) {
    runnertest::ConsoleCapture console;
    IRunnerWindow window;
    window.ShowMessageBox("Failed to prepare the sounds.");
    EXPECT_EQ(console.output.text, "Failed to prepare the sounds.\n");
    int32_t w = 5, h = 5;
    window.ClientSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_TRUE(window.Create(800, 480));
    IRunnerGraphics graphics;
    EXPECT_TRUE(graphics.StartDevice(800, 480, 0));
    float m[16];
    graphics.GetMatrix(0, m);
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[1], 0.0f);
    EXPECT_NE(graphics.AllocVertices(5, 0, 24, 4), nullptr);
    EXPECT_EQ(graphics.AllocVertices(5, 0, 24, 100000), nullptr);
}

}  // namespace runner_host
