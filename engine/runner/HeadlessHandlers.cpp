// Crash handlers for headless runs.
#include "engine/runner/HeadlessHandlers.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/code/Calls.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/Fatal.h"
#include "engine/runner/RunnerPaths.h"

namespace {

constexpr int kExceptionSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
bool g_installed = false;
volatile sig_atomic_t g_handling = 0;
alignas(16) char g_alternateStack[64 * 1024];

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

void OnException(int signal, siginfo_t* info, void*) {
    if (g_handling) _exit(1);  // a fault inside the report: leave at once
    g_handling = 1;
    Runner_HeadlessException(static_cast<unsigned int>(signal), info ? info->si_addr : nullptr);
}

void OnAbort(int signal) {
    if (g_handling) _exit(1);
    g_handling = 1;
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

void Runner_HeadlessError(int type, const char* expression, int line, const char* file) {
    std::printf("Error type %d at %s line %d in %s\n", type, expression ? expression : "", line, file ? file : "");
    std::fflush(stdout);
    _exit(1);
}

void Runner_InstallHeadlessHandlers() {
    if (g_installed) return;
    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof g_alternateStack;
    sigaltstack(&alternate, nullptr);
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
    if (!g_installed) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kExceptionSignals) sigaction(s, &action, nullptr);
    sigaction(SIGABRT, &action, nullptr);
    g_installed = false;
}
