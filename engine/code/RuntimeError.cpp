// Script runtime errors.
#include "engine/code/RuntimeError.h"

#include <cstdio>

#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/platform/Fatal.h"

void Error_RuntimeV(const char* fmt, va_list args) {
    if (g_DebuggerEvaluating) {
        g_ErrorRaised = true;
        return;
    }
    char text[kRuntimeErrorMaxLength + 1];  // vsnprintf cuts a longer message at 1023 characters
    std::vsnprintf(text, sizeof text, fmt, args);
    if (g_DebuggerEvaluating) return;  // read again: an evaluation may have begun meanwhile
    Error_Report(text, true);
    if (g_LaunchedGame) {
        // A game started by another game ends in order, so the launcher runs again.
        ErrorReport_Services().EndLaunchedGame();
        return;
    }
    Fatal_ReportShown(text);  // the report above has shown it
}

void Error_Runtime(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    Error_RuntimeV(fmt, args);
    va_end(args);
}
