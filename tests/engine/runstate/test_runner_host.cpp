// The message pump: the window's quit message and the process's quit signals
// end the run loop; only the main thread pumps; the window's messages reach
// the installed window procedure.
#include "engine/runstate/RunnerHost.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <thread>

#include "engine/code/QuitSignal.h"
#include "engine/code/RunState.h"
#include "engine/platform/Mutex.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/WindowMessage.h"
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

TEST_F(RunnerHostTest, AQuitSignalEndsTheRunLoopAtEveryPumpFromThenOn) {
    RunnerHost_SetQuitGraceSeconds(0);
    RunnerHost_CatchQuitSignals(true);
    EXPECT_EQ(RunnerHost_QuitSignal(), 0);
    ::raise(SIGTERM);
    EXPECT_EQ(RunState, 1);  // nothing happens until the pump runs
    ProcessMessages();
    EXPECT_EQ(RunState, 0);
    EXPECT_TRUE(Runner_Common().quitRequested);
    // A run loop entered later (a signal during start-up) ends at its first pump too.
    RunState = 1;
    ProcessMessages();
    EXPECT_EQ(RunState, 0);
    EXPECT_EQ(RunnerHost_QuitSignal(), SIGTERM);
    // Catching again forgets it.
    RunnerHost_CatchQuitSignals(true);
    EXPECT_EQ(RunnerHost_QuitSignal(), 0);
    RunState = 1;
    ProcessMessages();
    EXPECT_EQ(RunState, 1);
    ::raise(SIGINT);
    ProcessMessages();
    EXPECT_EQ(RunState, 0);
    EXPECT_EQ(RunnerHost_QuitSignal(), SIGINT);
    RunnerHost_SetQuitGraceSeconds(kQuitGraceSeconds);
}

// The child's exit code, or 128 + the signal that ended it.
int InChild(void (*body)()) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A hang-up (the terminal that started the game closed) is taken as TERM
// is: the run loop ends in order, and a file's decode sees the flag; unless
// the process was started to ignore it.
TEST_F(RunnerHostTest, AHangUpEndsTheRunLoopAsTermDoes) {
    RunnerHost_SetQuitGraceSeconds(0);
    RunnerHost_CatchQuitSignals(true);
    ::raise(SIGHUP);
    EXPECT_TRUE(g_QuitSignalled.load());
    EXPECT_EQ(RunState, 1);
    ProcessMessages();
    EXPECT_EQ(RunState, 0);
    EXPECT_TRUE(Runner_Common().quitRequested);
    EXPECT_EQ(RunnerHost_QuitSignal(), SIGHUP);
    // Let go, the hang-up has its default action again.
    RunnerHost_CatchQuitSignals(false);
    struct sigaction found {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &found), 0);
    EXPECT_EQ(found.sa_handler, SIG_DFL);
    RunnerHost_SetQuitGraceSeconds(kQuitGraceSeconds);
    // A process started to ignore hang-ups (nohup) keeps ignoring them: the
    // run goes on after one, and letting the signals go leaves it ignored.
    EXPECT_EQ(InChild([] {
                  ::signal(SIGHUP, SIG_IGN);
                  RunnerHost_SetQuitGraceSeconds(0);
                  RunnerHost_CatchQuitSignals(true);
                  ::raise(SIGHUP);
                  if (RunnerHost_QuitSignal() != 0) ::_exit(3);
                  RunnerHost_CatchQuitSignals(false);
                  struct sigaction found {};
                  if (::sigaction(SIGHUP, nullptr, &found) != 0 || found.sa_handler != SIG_IGN) ::_exit(4);
                  ::_exit(0);
              }),
              0);
}

TEST_F(RunnerHostTest, ASecondQuitSignalEndsTheProcessAtOnce) {
    EXPECT_EQ(InChild([] {
                  RunnerHost_SetQuitGraceSeconds(0);
                  RunnerHost_CatchQuitSignals(true);
                  ::raise(SIGINT);
                  ::raise(SIGINT);
                  ::_exit(5);  // still running
              }),
              128 + SIGINT);
}

TEST_F(RunnerHostTest, AProcessThatDoesNotEndInItsGraceTimeIsEnded) {
    EXPECT_EQ(InChild([] {
                  RunnerHost_SetQuitGraceSeconds(1);
                  RunnerHost_CatchQuitSignals(true);
                  ::raise(SIGTERM);
                  for (int i = 0; i < 100; ++i) ::sleep(1);  // never pumps
                  ::_exit(5);
              }),
              128 + SIGTERM);
}

TEST_F(RunnerHostTest, NoGraceTimerOutlivesTheCaughtSignals) {
    EXPECT_EQ(InChild([] {
                  RunnerHost_SetQuitGraceSeconds(1);
                  RunnerHost_CatchQuitSignals(true);
                  ::raise(SIGTERM);
                  RunnerHost_CatchQuitSignals(false);  // the run ended in order
                  ::sleep(2);
                  ::_exit(RunnerHost_QuitSignal());
              }),
              0);
}

TEST(WindowProcedure, AMessageReachesTheInstalledProcedureAndItsAnswerIsTheSenders) {
    static int32_t s_keys = 0;
    WindowMessage close;
    close.kind = WindowMessageKind::kClose;
    WindowMessage key;
    key.key = 65;
    // None installed: nothing handles the message, and the pump goes on.
    const WindowProcedure previous = RunnerHost_SetWindowProcedure(nullptr);
    EXPECT_TRUE(RunnerHost_SendWindowMessage(close));
    RunnerHost_SetWindowProcedure([](const WindowMessage& m) {
        s_keys += m.kind == WindowMessageKind::kKeyDown ? m.key : 0;
        return m.kind != WindowMessageKind::kClose;
    });
    EXPECT_TRUE(RunnerHost_SendWindowMessage(key));
    EXPECT_FALSE(RunnerHost_SendWindowMessage(close));
    EXPECT_EQ(s_keys, 65);
    RunnerHost_SetWindowProcedure(previous);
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
