// The remote debugger's transport.
#include "engine/runner/Debugger.h"

#include "engine/platform/ServiceHookProbe.h"

namespace {
// Answers for a debugger that is absent: the port reads -1, starting a server and the status
// queries give false, and three entry points do no more than pass their own name to
// ServiceHooks_Report. No function here reads or changes the state object.
DebuggerState g_state;
}  // namespace

// Hands out a reference, so what one caller writes is seen by the next.
DebuggerState& Debugger_State() { return g_state; }
int32_t Debugger_ListeningPort() { return -1; }
bool Debug_StartServer(int32_t) { return false; }
void Debug_StopServer() {}

void Debug_InitRemoteInterface() { ServiceHooks_Report("Debug_InitRemoteInterface"); }
bool Debugger_IsActive() { return false; }
void Debugger_Service() { ServiceHooks_Report("Debugger_Service"); }
void Debug_RearmAfterRestart() { ServiceHooks_Report("Debug_RearmAfterRestart"); }

bool Debugger_Update() { return false; }
void Debugger_StartBackgroundThread() {}
void Debugger_StopBackgroundThread() {}
void DebugNet_Output(uint16_t, const char*, ...) {}
void Debug_CaptureConsole(const char*) {}
void Debug_ProcessPacket(znSocket*, IBuffer*, const uint8_t*, int32_t) {}
void Debug_OnConnected() {}
void Debug_SetConnected(bool) {}
void Debug_SetStopped(bool) {}
void Debug_PickInstance() {}
void Debug_SetPacerWaiting(bool) {}
bool Debugger_OnBackgroundThread() { return false; }
