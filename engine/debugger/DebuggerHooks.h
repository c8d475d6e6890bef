// The remote debugger's places in start-up and in the frame pacer. The
// debugger exists only when -debugserver asked for it; without it these
// find it absent and return at once.
#pragma once

// The start-up step "Debug Init Remote Interface": the breakpoint table
// cleared, and with -debugserver the server made and the interpreter's hooks
// installed.
void Debug_InitRemoteInterface();
// True while a tool is connected (its handshake done).
bool Debugger_IsActive();
// The pacer's per-pass debugger service.
void Debugger_Service();
// True while a tool holds the game at start (the game waits for it before
// its scripts' start-up run and its first room); the service lets it go once
// the game is no longer stopped.
bool Debugger_HoldsGameAtStart();
// The pacer's per-pass re-arming of breakpoints after a restart.
void Debug_RearmAfterRestart();
