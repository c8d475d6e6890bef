// The message pump: the window's quit message and the process's quit signals
// end the run loop; only the main thread pumps; the window's messages reach
// the installed window procedure.
#include "engine/runstate/RunnerHost.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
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

// A second quit signal within the burst window after the first is a copy
// of it (one event's quit sent twice), whatever its kind: the run still ends
// in order, with the first's code. With no window, or once it has passed (a
// person asking again), the second ends the process at once with the
// first's code. The window in the first rows is far beyond any machine's need.
TEST_F(RunnerHostTest, ASecondQuitSignalWithinTheBurstIsTheFirstsCopyAndLaterEndsTheProcess) {
    struct Case {
        const char* name;
        unsigned burstMilliseconds;
        int first, second;
        int code;  // the child's: 0 where it went on with the first signal kept
    };
    const Case cases[] = {
        {"INT twice within the burst", 3600000, SIGINT, SIGINT, 0},
        {"a HUP, then a TERM of the same log-out", 3600000, SIGHUP, SIGTERM, 0},
        {"a TERM, then an INT", 3600000, SIGTERM, SIGINT, 0},
        {"INT twice, no burst window", 0, SIGINT, SIGINT, 128 + SIGINT},
        {"a HUP, then a TERM, no burst window", 0, SIGHUP, SIGTERM, 128 + SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        static const Case* s_case;
        s_case = &c;
        EXPECT_EQ(InChild([] {
                      RunnerHost_SetQuitGraceSeconds(0);
                      RunnerHost_SetQuitBurstMilliseconds(s_case->burstMilliseconds);
                      RunnerHost_CatchQuitSignals(true);
                      ::raise(s_case->first);
                      ::raise(s_case->second);
                      // Still running: the first is the one kept, and the run loop ends at its pump.
                      if (RunnerHost_QuitSignal() != s_case->first || !g_QuitSignalled.load()) ::_exit(3);
                      RunState = 1;
                      ProcessMessages();
                      ::_exit(RunState == 0 ? 0 : 4);
                  }),
                  c.code);
    }
    RunnerHost_SetQuitBurstMilliseconds(kQuitBurstMilliseconds);
}

// A signal once the window has passed: the window is 1 ms, and the second
// is sent only when the clock has moved on past it (read after the first
// was taken: raise runs the handler before it returns).
TEST_F(RunnerHostTest, AQuitSignalAfterTheBurstEndsTheProcessAtOnce) {
    EXPECT_EQ(InChild([] {
                  RunnerHost_SetQuitGraceSeconds(0);
                  RunnerHost_SetQuitBurstMilliseconds(1);
                  RunnerHost_CatchQuitSignals(true);
                  ::raise(SIGTERM);
                  const auto taken = std::chrono::steady_clock::now();
                  while (std::chrono::steady_clock::now() - taken < std::chrono::milliseconds(2)) std::this_thread::yield();
                  ::raise(SIGINT);
                  ::_exit(5);  // still running
              }),
              128 + SIGTERM);
}

// The two copies of one burst taken by two threads at the same moment (the
// terminal's close: the shell's hang-up and the kernel's): neither ends the
// process, and one of them is the first. Many rounds, each in a process of
// its own, so that the two handlers overlap in some.
TEST_F(RunnerHostTest, TwoCopiesTakenOnTwoThreadsAtOnceAreOneRequest) {
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(InChild([] {
                      RunnerHost_SetQuitGraceSeconds(0);
                      RunnerHost_SetQuitBurstMilliseconds(3600000);
                      RunnerHost_CatchQuitSignals(true);
                      // The quit signals reach the two takers alone.
                      sigset_t quits;
                      sigemptyset(&quits);
                      for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&quits, s);
                      std::atomic<int> ready{0}, untaken{0};
                      std::atomic<bool> stop{false};
                      auto taker = [&] {
                          pthread_sigmask(SIG_UNBLOCK, &quits, nullptr);
                          ready.fetch_add(1);
                          while (!stop.load()) {
                          }
                          // Its copy was taken, not left pending at its end.
                          pthread_sigmask(SIG_BLOCK, &quits, nullptr);
                          sigset_t pending;
                          sigpending(&pending);
                          if (sigismember(&pending, SIGHUP)) untaken.fetch_add(1);
                      };
                      pthread_sigmask(SIG_BLOCK, &quits, nullptr);
                      std::thread a(taker), b(taker);
                      while (ready.load() < 2) {
                      }
                      pthread_kill(a.native_handle(), SIGHUP);
                      pthread_kill(b.native_handle(), SIGHUP);
                      while (RunnerHost_QuitSignal() == 0) {
                      }
                      stop.store(true);
                      a.join();
                      b.join();
                      if (untaken.load() != 0) ::_exit(6);
                      ::_exit(RunnerHost_QuitSignal() == SIGHUP && g_QuitSignalled.load() ? 0 : 3);
                  }),
                  0);
    }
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

// A cause of the game's own end (its display's connection lost) starts the
// grace timer as a quit signal does: a wait nobody foresaw still ends the
// process, with the code given, or with the quit signal's where one came.
// Where the signals are not caught (no runner) nothing is started.
TEST_F(RunnerHostTest, TheGraceTimerStartedForAnEndOfTheGamesOwnEndsAProcessThatNeverEnds) {
    EXPECT_EQ(InChild([] {
                  RunnerHost_SetQuitGraceSeconds(1);
                  RunnerHost_CatchQuitSignals(true);
                  RunnerHost_StartQuitGrace(1);
                  for (;;) ::pause();  // never pumps
              }),
              1);
    EXPECT_EQ(InChild([] {
                  RunnerHost_SetQuitGraceSeconds(1);
                  RunnerHost_CatchQuitSignals(true);
                  RunnerHost_StartQuitGrace(1);
                  ::raise(SIGTERM);  // its timer is the one already started
                  for (;;) ::pause();
              }),
              128 + SIGTERM);
    EXPECT_EQ(InChild([] {
                  RunnerHost_SetQuitGraceSeconds(1);
                  RunnerHost_CatchQuitSignals(false);
                  RunnerHost_StartQuitGrace(1);
                  ::_exit(::alarm(0) == 0 ? 0 : 3);  // no alarm was set
              }),
              0);
    RunnerHost_SetQuitGraceSeconds(kQuitGraceSeconds);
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

// Once the run is over and the process leaves, the quit signals stay
// caught: a copy of the first within its burst asks nothing (the process
// leaves with the code it chose), one after the burst ends it at once with
// 128 + the first, and where no signal came in the run one ends the process
// as its default action does. No grace timer runs on.
TEST_F(RunnerHostTest, TheQuitSignalsStayCaughtAsTheProcessLeaves) {
    struct Case {
        const char* name;
        unsigned burstMilliseconds;
        int first, after;  // first: 0 where none came in the run
        int code;          // the child's
    };
    const Case cases[] = {
        {"a TERM, then its copy", 3600000, SIGTERM, SIGTERM, 7},
        {"a HUP, then a TERM of the same log-out", 3600000, SIGHUP, SIGTERM, 7},
        {"an INT, then another after the burst", 0, SIGINT, SIGINT, 128 + SIGINT},
        {"a TERM, none before", 3600000, 0, SIGTERM, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        static const Case* s_case;
        s_case = &c;
        EXPECT_EQ(InChild([] {
                      RunnerHost_SetQuitGraceSeconds(1);
                      RunnerHost_SetQuitBurstMilliseconds(s_case->burstMilliseconds);
                      RunnerHost_CatchQuitSignals(true);
                      if (s_case->first != 0) ::raise(s_case->first);
                      RunnerHost_KeepQuitSignalsToTheEnd();
                      if (::alarm(0) != 0) ::_exit(3);  // the grace timer ran on
                      ::raise(s_case->after);
                      ::_exit(7);
                  }),
                  c.code);
    }
    RunnerHost_SetQuitBurstMilliseconds(kQuitBurstMilliseconds);
    RunnerHost_SetQuitGraceSeconds(kQuitGraceSeconds);
}

// The first quit signal, as the run is marked over, is what the process
// leaves with: none, one taken during the run, or one that another program
// sends in the instant just before the mark (the hook stands in for it),
// which still ends the process with its code. Either way no grace timer
// runs on, and a copy within the burst after the mark asks nothing.
void SendAQuitSignalNow() { ::kill(::getpid(), SIGTERM); }

TEST_F(RunnerHostTest, TheFirstQuitSignalAsTheRunIsMarkedOverIsTheOneTheProcessLeavesWith) {
    struct Case {
        const char* name;
        int during;    // a signal taken in the run; 0: none
        bool instant;  // a TERM sent just before the mark
        int first;     // what the mark gives back
    };
    const Case cases[] = {
        {"none", 0, false, 0},
        {"an INT in the run", SIGINT, false, SIGINT},
        {"a TERM just before the mark", 0, true, SIGTERM},
        {"a HUP in the run, a TERM just before the mark", SIGHUP, true, SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        static const Case* s_case;
        s_case = &c;
        EXPECT_EQ(InChild([] {
                      RunnerHost_SetQuitGraceSeconds(1);
                      RunnerHost_SetQuitBurstMilliseconds(3600000);
                      RunnerHost_CatchQuitSignals(true);
                      if (s_case->during != 0) ::raise(s_case->during);
                      RunnerHost_SetBeforeRunOverHook(s_case->instant ? SendAQuitSignalNow : nullptr);
                      const int first = RunnerHost_KeepQuitSignalsToTheEnd();
                      RunnerHost_SetBeforeRunOverHook(nullptr);
                      if (first != s_case->first) ::_exit(10 + first);
                      if (::alarm(0) != 0) ::_exit(3);  // the grace timer ran on
                      if (first != 0) ::raise(SIGINT);  // a copy
                      ::_exit(7);
                  }),
                  7);
    }
    RunnerHost_SetQuitBurstMilliseconds(kQuitBurstMilliseconds);
    RunnerHost_SetQuitGraceSeconds(kQuitGraceSeconds);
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
