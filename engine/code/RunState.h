// Run-wide state of the runner that the error path reads and writes: the run
// loop's state and pending room code, the running event, the exit code and the
// switches that decide how errors are shown. The runner owns the values; they
// live here so the value runtime's error reporting can reach them.
#pragma once

#include <cstdint>

// 1 while the run loop runs; 0 ends it.
inline uint8_t RunState = 0;

// What the frame does when it ends: -1 nothing, a room index to switch to, or
// one of the codes below.
inline int32_t PendingRoom = -1;
inline constexpr int32_t kPendingRoomNone = -1;
inline constexpr int32_t kPendingRoomEndGame = -100;
inline constexpr int32_t kPendingRoomRestartGame = -200;
inline constexpr int32_t kPendingRoomLoadGame = -300;
inline constexpr int32_t kPendingRoomCloseRunner = -400;

// The event being run: the object that defines it, its type and subtype.
// Room creation code runs as (-1, -2, -1), a time-line moment as
// (time-line index, 100000, moment time); type -1 means no event (shader
// compilation).
struct EventContextRecord {
    int32_t objectIndex;
    int32_t type;
    int32_t subtype;
};
inline constexpr int32_t kEventContextShader = -1;
inline constexpr int32_t kEventContextRoomCreation = -2;
inline constexpr int32_t kEventContextTimeLine = 100000;
inline EventContextRecord EventContext = {-1, 0, 0};

// The data file's header major version is 2 or more.
inline uint8_t Version2Mode = 0;

// The process exit code; every error report sets it to 1.
inline int32_t g_ExitCode = 0;

// Switches read by the error path.
inline bool g_ErrorsShown = true;       // cleared by -noerrors
inline bool g_Headless = false;         // -headless: no dialogs at all
inline bool g_AbortOnAllErrors = false; // data-file option: every error ends the run
inline bool g_BreakOnError = false;     // set through debug_event "BreakOnError"
// Set through debug_event "VMBadRefsIgnore", cleared by "VMBadRefsCrash": the
// bytecode drops a store or read through a reference it cannot resolve
// instead of raising its error.
inline bool g_VMBadRefsIgnore = false;
inline bool g_LaunchedGame = false;     // this game was started by another game
