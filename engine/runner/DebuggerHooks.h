// The remote debugger's places in start-up and in the frame pacer. No
// debugger server is ever made here ("Debug Init Remote Interface" does no
// work), so the debugger stays absent and its per-frame services return at once.
#pragma once

// The start-up step "Debug Init Remote Interface": makes no server.
void Debug_InitRemoteInterface();
// True while a debugger server exists; never, here.
bool Debugger_IsActive();
// The pacer's per-pass debugger service.
void Debugger_Service();
// The pacer's per-pass re-arming of breakpoints after a restart.
void Debug_RearmAfterRestart();
