// Default fatal and debug-output handlers.
#include "engine/platform/Fatal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

bool g_shown = false;
int g_exitCode = 1;

void DefaultFatal(const char* text) { Fatal_PrintAndLeave(text); }

void DefaultOutput(const char* text) { std::fputs(text, stdout); }

// Never null: Fatal_SetHandler puts DefaultFatal in place of a null handler, so the report
// functions call it unchecked.
FatalHandler g_fatal = DefaultFatal;
DebugOutputHook g_output = DefaultOutput;

}  // namespace

FatalHandler Fatal_SetHandler(FatalHandler handler) {
    return std::exchange(g_fatal, handler ? handler : DefaultFatal);
}

void Fatal_Report(const char* fmt, ...) {
    char buf[1024];
    va_list args;
    va_start(args, fmt);
    // Cuts a longer message to 1023 characters plus the terminator.
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    g_fatal(buf);
}

void Fatal_ReportShown(const char* text) { Fatal_ReportShown(text, 1); }

void Fatal_ReportShown(const char* text, int exitCode) {
    // Both globals are set before the call because the handler receives only the text and reads
    // them through Fatal_Shown and Fatal_ExitCode. The resets below matter only when a replaced
    // handler returns.
    g_shown = true;
    g_exitCode = exitCode;
    g_fatal(text ? text : "");
    g_exitCode = 1;
    g_shown = false;
}

bool Fatal_Shown() { return g_shown; }

int Fatal_ExitCode() { return g_exitCode; }

void Fatal_PrintAndLeave(const char* text) {
    if (!g_shown && text && *text) {
        std::fputs(text, stderr);
        // The test above rules out empty text, so the index is at least 0.
        if (text[__builtin_strlen(text) - 1] != '\n') std::fputc('\n', stderr);
    }
    // _exit does not flush stdio buffers, so output still waiting in stdout would be lost without
    // this.
    std::fflush(nullptr);
    _exit(g_exitCode);
}

DebugOutputHook DebugOutput_SetHook(DebugOutputHook hook) {
    return std::exchange(g_output, hook ? hook : DefaultOutput);
}

void DebugConsole_OutputV(const char* fmt, va_list args) {
    char buf[4096];
    std::vsnprintf(buf, sizeof buf, fmt, args);
    g_output(buf);
}

void DebugConsole_Output(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    DebugConsole_OutputV(fmt, args);
    va_end(args);
}
