// The null platform services, the window procedure slot and ProcessMessages.
#include "engine/runstate/RunnerHost.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/code/Console.h"
#include "engine/code/QuitSignal.h"
#include "engine/code/RunState.h"
#include "engine/platform/Mutex.h"
#include "engine/platform/QuitSignals.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/WindowMessage.h"

namespace {

IRunnerWindow g_nullWindow;
IRunnerGraphics g_nullGraphics;
IRunnerInput g_nullInput;
IRunnerWindow* g_window = &g_nullWindow;
IRunnerGraphics* g_graphics = &g_nullGraphics;
IRunnerInput* g_input = &g_nullInput;
WindowProcedure g_windowProcedure = nullptr;

// Where the null device lets the final blit write its vertices.
alignas(16) unsigned char g_scratchVertices[4096];

template <typename T>
T* Swap(T*& slot, T* replacement, T* fallback) {
    return std::exchange(slot, replacement ? replacement : fallback);
}

}  // namespace

void IRunnerWindow::ShowMessageBox(const char* text, const char* caption) {
    if (!text) text = "";
    if (ShowBox(text, caption)) return;
    if (caption)
        Console_Output()->Output("%s\n%s\n", caption, text);
    else
        Console_Output()->Output("%s\n", text);
}

RunnerCursor RunnerCursor_ForType(int32_t type) {
    using C = RunnerCursor;
    static const C kShapes[23] = {
        C::kArrow,    C::kNone,   C::kArrow,    C::kCross,  C::kBeam,    C::kNone,  // 0 .. -5
        C::kSizeNESW, C::kSizeNS, C::kSizeNWSE, C::kSizeWE, C::kUpArrow, C::kWait,  // -6 .. -11
        C::kHand,     C::kNo,     C::kNo,       C::kNo,     C::kNo,      C::kNo,    // -12 .. -17
        C::kNo,       C::kAppStarting, C::kHelp, C::kHand,  C::kSizeAll,            // -18 .. -22
    };
    return type <= 0 && type >= -22 ? kShapes[-type] : C::kArrow;
}

void IRunnerGraphics::StartFrame() { DebugOverlay_ResetTimings(); }
void IRunnerGraphics::EndFrame(bool) { DebugOverlay_EndFrame(); }

void IRunnerGraphics::GetMatrix(int32_t, float out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void* IRunnerGraphics::AllocVertices(int32_t, int32_t, int32_t stride, int32_t count) {
    if (stride <= 0 || count <= 0 || static_cast<size_t>(stride) * static_cast<size_t>(count) > sizeof g_scratchVertices)
        return nullptr;
    return g_scratchVertices;
}

IRunnerWindow& RunnerHost_Window() { return *g_window; }
IRunnerGraphics& RunnerHost_Graphics() { return *g_graphics; }
IRunnerInput& RunnerHost_Input() { return *g_input; }
IRunnerWindow* RunnerHost_SetWindow(IRunnerWindow* window) { return Swap(g_window, window, &g_nullWindow); }
IRunnerGraphics* RunnerHost_SetGraphics(IRunnerGraphics* graphics) {
    return Swap(g_graphics, graphics, &g_nullGraphics);
}
IRunnerInput* RunnerHost_SetInput(IRunnerInput* input) { return Swap(g_input, input, &g_nullInput); }

namespace {

// The first quit signal since the signals were caught, kept until they are
// caught again or let go (a signal during start-up must still end the run
// loop once it begins; a copy as the process leaves is still a copy), with
// the moment it was taken: its number in the low byte, the monotonic
// clock's microseconds above it. Of two signals taken at once on two
// threads, the one whose compare-and-exchange puts it in is the first, and
// the other learns the first's moment from the same exchange.
std::atomic<uint64_t> g_firstQuit{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "read and written by signal handlers");
std::atomic<unsigned> g_quitGraceSeconds{kQuitGraceSeconds};
std::atomic<unsigned> g_quitBurstMilliseconds{kQuitBurstMilliseconds};
std::atomic<bool> g_quitCaught{false};
// The run is over, the process about to leave, its signals still caught.
std::atomic<bool> g_runOver{false};
std::atomic<bool> g_graceArmed{false};
// The grace timer's exit code where no quit signal came (StartQuitGrace's).
std::atomic<int> g_graceCode{1};
RunnerHostStepHook g_beforeRunOver = nullptr;

int FirstQuitSignal() { return static_cast<int>(g_firstQuit.load() & 0xffu); }

uint64_t MonotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

// Game code that never returns to the run loop, or a shut-down that hangs,
// still ends the process the grace time after the signal.
void OnQuitGraceOver(int) {
    const int signal = FirstQuitSignal();
    _exit(signal != 0 ? 128 + signal : g_graceCode.load());
}

// The signal's action: `handler`, no flags, nothing more blocked while it
// runs. Async-signal-safe: a quit signal's handler calls it.
void SetAction(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Once: the deadline is the first cause's.
void StartGraceTimer() {
    const unsigned seconds = g_quitGraceSeconds.load();
    if (seconds == 0 || g_graceArmed.exchange(true)) return;
    SetAction(SIGALRM, OnQuitGraceOver);
    alarm(seconds);
}

void OnQuitSignal(int signal) {
    const uint64_t now = MonotonicMicroseconds();
    uint64_t first = 0;
    if (!g_firstQuit.compare_exchange_strong(first, now << 8 | static_cast<uint64_t>(signal))) {
        // Within the burst (taken before the first's moment too, on another
        // thread) it is the first's copy; later, asked again: at once.
        const unsigned burst = g_quitBurstMilliseconds.load();
        const int64_t since = static_cast<int64_t>(now - (first >> 8));
        if (burst != 0 && since < static_cast<int64_t>(burst) * 1000) return;
        _exit(128 + static_cast<int>(first & 0xffu));
    }
    if (g_runOver.load()) {
        // No run is left to end in order: the signal's own action, once this
        // handler returns (it is blocked until then).
        SetAction(signal, SIG_DFL);
        raise(signal);
        return;
    }
    g_QuitSignalled.store(true, std::memory_order_relaxed);
    StartGraceTimer();
}

void StopGraceTimer() {
    if (!g_graceArmed.load()) return;
    alarm(0);
    SetAction(SIGALRM, SIG_DFL);
    g_graceArmed.store(false);
}

// A write to a peer that is gone raises SIGPIPE, whose default ends the
// process before the write can report it. A handler that does nothing lets
// the write fail with EPIPE, and, unlike an ignored signal, is not handed on
// to programs the game starts.
void OnBrokenPipe(int) {}

void TakeBrokenPipes() {
    struct sigaction found {};
    if (sigaction(SIGPIPE, nullptr, &found) != 0 || found.sa_handler != SIG_DFL || (found.sa_flags & SA_SIGINFO))
        return;
    struct sigaction quiet {};
    quiet.sa_handler = OnBrokenPipe;
    quiet.sa_flags = SA_RESTART;
    sigemptyset(&quiet.sa_mask);
    sigaction(SIGPIPE, &quiet, nullptr);
}

}  // namespace

void RunnerHost_CatchQuitSignals(bool on) {
    StopGraceTimer();
    g_runOver.store(false);
    if (on) {
        TakeBrokenPipes();
        g_firstQuit.store(0);
        g_QuitSignalled.store(false, std::memory_order_relaxed);
    }
    g_quitCaught.store(on);
    struct sigaction action {};
    action.sa_handler = on ? OnQuitSignal : SIG_DFL;
    // Reads and writes in progress go on: the run ends at the next pump.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kQuitSignals) sigaddset(&action.sa_mask, signal);
    for (const int signal : kQuitSignals) {
        // A hang-up that the process was started to ignore (nohup) stays ignored.
        struct sigaction found {};
        if (signal == SIGHUP && sigaction(SIGHUP, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
    if (!on) {
        g_firstQuit.store(0);
        g_QuitSignalled.store(false, std::memory_order_relaxed);
    }
}

int RunnerHost_KeepQuitSignalsToTheEnd() {
    if (!g_quitCaught.exchange(false)) return FirstQuitSignal();
    if (g_beforeRunOver) g_beforeRunOver();
    // Over before the timer stops: a first signal from now on arms none.
    // And over before the first is read: one taken before this is read
    // below, one taken after it sees the run over (both sides' steps are
    // sequentially consistent), so none is lost between the two.
    g_runOver.store(true);
    StopGraceTimer();
    g_QuitSignalled.store(false, std::memory_order_relaxed);
    return FirstQuitSignal();
}

RunnerHostStepHook RunnerHost_SetBeforeRunOverHook(RunnerHostStepHook hook) {
    return std::exchange(g_beforeRunOver, hook);
}

int RunnerHost_QuitSignal() { return FirstQuitSignal(); }
void RunnerHost_SetQuitGraceSeconds(unsigned seconds) { g_quitGraceSeconds.store(seconds); }
void RunnerHost_SetQuitBurstMilliseconds(unsigned milliseconds) { g_quitBurstMilliseconds.store(milliseconds); }

void RunnerHost_StartQuitGrace(int code) {
    if (!g_quitCaught.load()) return;
    g_graceCode.store(code);
    StartGraceTimer();
}

WindowProcedure RunnerHost_SetWindowProcedure(WindowProcedure procedure) {
    return std::exchange(g_windowProcedure, procedure);
}

bool RunnerHost_SendWindowMessage(const WindowMessage& message) {
    return !g_windowProcedure || g_windowProcedure(message);
}

bool RunnerHost_QuitAsked() {
    if (!Thread_IsMainThread()) return false;
    if (Runner_Common().quitRequested || PendingRoom == kPendingRoomEndGame || PendingRoom == kPendingRoomCloseRunner)
        return true;
    return g_window->QuitPending();
}

int ProcessMessages() {
    if (!Thread_IsMainThread()) return 0;
    if (!g_window->PumpMessages() || FirstQuitSignal() != 0) {
        RunState = 0;
        Runner_Common().quitRequested = true;
    }
    return 0;
}
