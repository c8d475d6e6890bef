// The remote debugger's hooks while no debugger server exists.
#include "engine/runner/DebuggerHooks.h"

#include "engine/platform/ServiceHookProbe.h"

void Debug_InitRemoteInterface() { ServiceHooks_Report("Debug_InitRemoteInterface"); }

bool Debugger_IsActive() { return false; }

void Debugger_Service() { ServiceHooks_Report("Debugger_Service"); }

void Debug_RearmAfterRestart() { ServiceHooks_Report("Debug_RearmAfterRestart"); }
