// The one fatal-error path of the engine's lowest layers, and the debug console
// output hook. Tests replace the handlers to read the texts without dying.
#pragma once

#include <cstdarg>

// Receives a finished message. The production handler prints it and exits with code 1.
using FatalHandler = void (*)(const char* text);

FatalHandler Fatal_SetHandler(FatalHandler handler);  // returns the previous handler
// Formats the message and hands it to the handler. Returns when the handler does.
void Fatal_Report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Debug console output: the text goes to the hook (stdout until the runner sets its console).
using DebugOutputHook = void (*)(const char* text);
DebugOutputHook DebugOutput_SetHook(DebugOutputHook hook);  // returns the previous hook
void DebugConsole_Output(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void DebugConsole_OutputV(const char* fmt, va_list args);
