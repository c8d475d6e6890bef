// The one fatal-error path of the engine's lowest layers, and the debug console
// output hook. Tests replace the handlers to read the texts without dying.
#pragma once

#include <cstdarg>

// Receives a finished message. The production handler prints it (unless it
// has been shown already, see Fatal_ReportShown), flushes the standard streams
// and ends the process at once with code 1 (or Fatal_ExitCode()): no exit
// handlers run over the state that failed.
using FatalHandler = void (*)(const char* text);

FatalHandler Fatal_SetHandler(FatalHandler handler);  // returns the previous handler
// Formats the message and hands it to the handler. Returns when the handler does.
void Fatal_Report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// For a message whose full report the user has already been shown (a runtime
// error): the handler gets it with Fatal_Shown() true, so it is not printed twice.
void Fatal_ReportShown(const char* text);
// The same for an error that ends the process with its own exit code rather
// than 1 (the interpreter's errors end it with -1).
void Fatal_ReportShown(const char* text, int exitCode);
// True while the handler runs for Fatal_ReportShown.
bool Fatal_Shown();
// The exit code the process is to end with: 1, or the one Fatal_ReportShown
// was given while its handler runs.
int Fatal_ExitCode();
// What the production handlers do: print the text unless it was shown, then
// flush the standard streams and _exit with Fatal_ExitCode().
[[noreturn]] void Fatal_PrintAndLeave(const char* text);

// Debug console output: the text goes to the hook (stdout until the runner sets its console).
using DebugOutputHook = void (*)(const char* text);
DebugOutputHook DebugOutput_SetHook(DebugOutputHook hook);  // returns the previous hook
void DebugConsole_Output(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void DebugConsole_OutputV(const char* fmt, va_list args);
