// The crash handlers of a headless run: a crash prints the script call stack
// and the failing code on standard output, reports the fault as a runtime
// error and ends the process with exit code 1, so no dialog ever waits.
#pragma once

// Installs the handlers (SIGSEGV, SIGBUS, SIGFPE and SIGILL as the exception
// filter, SIGABRT as the runtime library's error handler) on an alternate
// stack, so a stack overflow is caught too. Idempotent.
void Runner_InstallHeadlessHandlers();
// Runs with a window: only a stack overflow (a SIGSEGV in the guard below
// the installing thread's stack) is reported, with the "Stack overflow..."
// box naming the running code; other faults keep their default action.
void Runner_InstallStackOverflowHandler();
// How long a headless crash report may take before a watchdog cuts it short,
// printing the fault's line on standard error and ending with exit code 1 (a
// fault inside the allocator leaves the report waiting on its lock). 10 s by
// default; 0 waits for ever.
void Runner_SetCrashReportSeconds(unsigned seconds);
// Puts the default actions back (of either install).
void Runner_RemoveHeadlessHandlers();

// The stack overflow report: headless, the runtime error "Stack overflow
// detected - %s" with the running code's name, else the "Stack overflow..."
// box; then exit code 1.
[[noreturn]] void Runner_StackOverflow();

// The texts of the two handlers, for a crash at `address` with `code`; they
// end the process with exit code 1.
[[noreturn]] void Runner_HeadlessException(unsigned int code, const void* address);
[[noreturn]] void Runner_HeadlessError(int type, const char* expression, int line, const char* file);
