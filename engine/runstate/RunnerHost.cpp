// The null platform services, the window procedure slot and ProcessMessages.
#include "engine/runstate/RunnerHost.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/QuitSignal.h"
#include "engine/code/RunState.h"
#include "engine/platform/Mutex.h"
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
    T* old = slot;
    slot = replacement ? replacement : fallback;
    return old;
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

// The first quit signal's number, kept until the process has ended its run:
// a signal during start-up must still end the run loop once it begins.
volatile sig_atomic_t g_quitSignal = 0;
unsigned g_quitGraceSeconds = kQuitGraceSeconds;
volatile sig_atomic_t g_graceArmed = 0;
// The hang-up (the terminal that started the game closed) ends the run as
// INT and TERM do, its save written.
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Game code that never returns to the run loop, or a shut-down that hangs,
// still ends the process the grace time after the signal.
void OnQuitGraceOver(int) { _exit(128 + g_quitSignal); }

void OnQuitSignal(int signal) {
    if (g_quitSignal != 0) _exit(128 + g_quitSignal);  // asked again: at once
    g_quitSignal = signal;
    g_QuitSignalled.store(true, std::memory_order_relaxed);
    if (g_quitGraceSeconds == 0) return;
    struct sigaction action {};
    action.sa_handler = OnQuitGraceOver;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(g_quitGraceSeconds);
    g_graceArmed = 1;
}

}  // namespace

void RunnerHost_CatchQuitSignals(bool on) {
    if (g_graceArmed) {
        alarm(0);
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, nullptr);
        g_graceArmed = 0;
    }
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
    g_quitSignal = 0;
    g_QuitSignalled.store(false, std::memory_order_relaxed);
}

int RunnerHost_QuitSignal() { return g_quitSignal; }
void RunnerHost_SetQuitGraceSeconds(unsigned seconds) { g_quitGraceSeconds = seconds; }

WindowProcedure RunnerHost_SetWindowProcedure(WindowProcedure procedure) {
    const WindowProcedure old = g_windowProcedure;
    g_windowProcedure = procedure;
    return old;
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
    if (!g_window->PumpMessages() || g_quitSignal != 0) {
        RunState = 0;
        Runner_Common().quitRequested = true;
    }
    return 0;
}
