// Crash handlers for headless runs.
#include "engine/runner/HeadlessHandlers.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/code/Calls.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/Fatal.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/RunnerPaths.h"
#include "engine/vm/VMState.h"

namespace {

constexpr int kExceptionSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
bool g_installed = false;
bool g_overflowInstalled = false;  // only the stack overflow report (runs with a window)
volatile sig_atomic_t g_handling = 0;
// The reports run here: the overflow box goes through the window layer, which
// needs more room than a plain text report.
alignas(16) char g_alternateStack[256 * 1024];

// A fault can strike inside the allocator while it holds its lock, and the
// report then waits on that lock for ever. So a headless report has this
// long: then a watchdog writes its last words straight to standard error
// (prepared before the report starts) and ends the process with code 1.
unsigned g_reportSeconds = 10;
char g_lastWords[640];
size_t g_lastWordsLength = 0;

void Say(const char* text) {
    while (text && *text && g_lastWordsLength + 1 < sizeof g_lastWords) g_lastWords[g_lastWordsLength++] = *text++;
}

void SayHex(uintptr_t value, int digits) {
    char text[2 * sizeof value + 1];
    int n = 0;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text[n++] = "0123456789abcdef"[(value >> shift) & 0xF];
    text[n] = '\0';
    Say(text);
}

// Left out of the address checker's reach: it would first find this thread's
// stack by reading the process's map, which takes the very locks a stuck
// report may be waiting on.
__attribute__((no_sanitize("address"))) void OnReportTimeout(int) {
    if (g_lastWordsLength > 0) {
        const ssize_t written = ::write(2, g_lastWords, g_lastWordsLength);
        (void)written;
    }
    _exit(1);
}

// Called first by the fault handlers: nothing here allocates or locks.
void ArmReportWatchdog() {
    if (!g_Headless || g_reportSeconds == 0) return;
    struct sigaction action {};
    action.sa_handler = OnReportTimeout;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    alarm(g_reportSeconds);
}

// The report path ends here: no exit handlers run in a process that crashed.
void LeaveNow(const char* text) { Fatal_PrintAndLeave(text); }

void PrintCallStack() {
    ScriptValue stack;
    stack.InitUnset();
    debug_get_callstack(stack, nullptr, nullptr, 0, nullptr);
    if (stack.Kind() == kKindArray && stack.arr && stack.arr->rowCount > 0) {
        const ScriptArrayRow& row = stack.arr->rows[0];
        for (int32_t i = 0; i < row.length; ++i) {
            const ScriptValue& entry = row.values[i];
            if (entry.Kind() == kKindString && entry.str && entry.str->text) std::printf("%s\n", entry.str->text);
        }
    }
    stack.Free();
}

// The installing thread's stack (the main thread runs all game code). A
// recursion that exhausts it faults just below its lowest address, in the
// guard gap; a frame larger than the gap may land somewhat further down.
uintptr_t g_stackLow = 0;
constexpr uintptr_t kGuardReach = 256 * 1024;

void NoteStack() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0) g_stackLow = reinterpret_cast<uintptr_t>(low);
    pthread_attr_destroy(&attributes);
}

bool IsStackOverflow(int signal, const siginfo_t* info) {
    if (signal != SIGSEGV || !info || g_stackLow == 0 || info->si_code <= 0) return false;  // sent, not a fault
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    return address < g_stackLow + kGuardReach && address + kGuardReach >= g_stackLow;
}

// The code that was running: the interpreter's innermost code, else the
// entry Code_Execute runs.
const char* RunningCodeName() {
    if (g_VMCurrentFrame && g_VMCurrentFrame->name) return g_VMCurrentFrame->name;
    if (g_RunningCode.code && g_RunningCode.code->name) return g_RunningCode.code->name;
    return "<unknown>";
}

void SetAlternateStack() {
    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof g_alternateStack;
    sigaltstack(&alternate, nullptr);
}

void OnException(int signal, siginfo_t* info, void*) {
    if (g_handling) _exit(1);  // a fault inside the report: leave at once
    g_handling = 1;
    const bool overflow = IsStackOverflow(signal, info);
    g_lastWordsLength = 0;
    if (overflow) {
        Say("Stack overflow detected - ");
        Say(RunningCodeName());
        Say("\n");
    } else {
        Say("\nException detected during headless!\nException happened code=");
        SayHex(static_cast<unsigned int>(signal), 8);
        Say(" address=0x");
        SayHex(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 2 * sizeof(uintptr_t));
        Say("\n");
    }
    if (overflow || g_installed) ArmReportWatchdog();
    if (overflow) Runner_StackOverflow();
    if (!g_installed) {
        // Only the overflow report was asked for: any other fault takes the
        // default action once this handler returns.
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
        g_handling = 0;
        if (info && info->si_code <= 0) ::raise(signal);  // a sent signal does not come back by itself
        return;
    }
    Runner_HeadlessException(static_cast<unsigned int>(signal), info ? info->si_addr : nullptr);
}

void OnAbort(int signal) {
    if (g_handling) _exit(1);
    g_handling = 1;
    g_lastWordsLength = 0;
    Say("Error type ");
    const char digits[3] = {static_cast<char>('0' + signal / 10 % 10), static_cast<char>('0' + signal % 10), '\0'};
    Say(signal >= 10 ? digits : digits + 1);
    Say(" at abort\n");
    ArmReportWatchdog();
    Runner_HeadlessError(signal, "abort", 0, GetExecutablePath());
}

}  // namespace

void Runner_HeadlessException(unsigned int code, const void* address) {
    std::printf("\nException detected during headless!\n");
    std::printf("TSL stack frame is!\n");
    PrintCallStack();
    RunningCodeInfo running{};
    if (ErrorReport_Services().RunningCode(running) && running.name) std::printf("Failing function is\n%s\n", running.name);
    std::fflush(stdout);
    Fatal_SetHandler(LeaveNow);
    Error_Runtime("Exception happened code=%08x address=%p", code, address);
    _exit(1);
}

void Runner_StackOverflow() {
    const char* name = RunningCodeName();
    if (g_Headless) {
        Fatal_SetHandler(LeaveNow);
        Error_Runtime("Stack overflow detected - %s", name);
    } else {
        RunnerHost_Window().ShowMessageBox(name, "Stack overflow...");
    }
    _exit(1);
}

void Runner_HeadlessError(int type, const char* expression, int line, const char* file) {
    std::printf("Error type %d at %s line %d in %s\n", type, expression ? expression : "", line, file ? file : "");
    std::fflush(stdout);
    _exit(1);
}

void Runner_SetCrashReportSeconds(unsigned seconds) { g_reportSeconds = seconds; }

void Runner_InstallStackOverflowHandler() {
    if (g_installed || g_overflowInstalled) return;
    NoteStack();
    SetAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = OnException;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    g_overflowInstalled = true;
}

void Runner_InstallHeadlessHandlers() {
    if (g_installed) return;
    NoteStack();
    SetAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = OnException;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int s : kExceptionSignals) sigaction(s, &action, nullptr);
    struct sigaction abortAction {};
    abortAction.sa_handler = OnAbort;
    abortAction.sa_flags = SA_ONSTACK;
    sigemptyset(&abortAction.sa_mask);
    sigaction(SIGABRT, &abortAction, nullptr);
    g_installed = true;
}

void Runner_RemoveHeadlessHandlers() {
    if (g_overflowInstalled && !g_installed) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(SIGSEGV, &action, nullptr);
        g_overflowInstalled = false;
    }
    if (!g_installed) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kExceptionSignals) sigaction(s, &action, nullptr);
    sigaction(SIGABRT, &action, nullptr);
    g_installed = false;
    g_overflowInstalled = false;
}
