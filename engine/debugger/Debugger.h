// The remote debugger's transport: the loopback server a debugging tool
// attaches to (opt-in with -debugserver), the dispatch of its packets, the
// paused loop, the per-frame service, the background poll around modal
// dialogs, the debug-event log and the console capture the status reply
// drains. Main thread only unless said.
#pragma once

#include <cstdint>

#include "engine/debugger/DebuggerHooks.h"

class IBuffer;
class znServer;
class znSocket;

inline constexpr int32_t kDebugLogFirstCapacity = 64;
inline constexpr int32_t kDebugLogMaxLines = 4096;
inline constexpr int32_t kDebugLogLineBytes = 512;
inline constexpr int32_t kDebugCaptureBytes = 32768;
inline constexpr int32_t kDebugCaptureMaxChars = 32766;
inline constexpr int32_t kDebugFrameTimeSlots = 128;

// Kinds of debug-event log lines.
inline constexpr uint16_t kDebugLogKindDebugEvent = 1;  // debug_event's command texts
inline constexpr uint16_t kDebugLogKindGame = 2;        // restarts, saves and loads
inline constexpr uint16_t kDebugLogKindGraphics = 4;    // surfaces, texture flushes, room switches

struct DebugLogEntry {
    uint16_t kind = 0;
    char* text = nullptr;  // memory-manager copy
};

// The step state a step command records lives in g_VMStepState (VMDebug.h).
struct DebuggerState {
    znServer* server = nullptr;  // none until -debugserver made one
    int32_t port = -1;           // the port it listens on
    bool connected = false;      // a tool completed the handshake
    bool stopped = false;        // the game is paused by the debugger
    bool quitRequested = false;
    bool rearmBreakpoints = false;
    bool breakpointsChanged = false;
    bool waitForDebugger = false;
    int32_t pickedInstance = -1;
    int64_t lastPoll = 0;        // Timing_Time microseconds

    int32_t pingSocket = -1;
    char* pingAddress = nullptr;
    int32_t pingPort = 0;
    int64_t lastPing = 0;
    bool pinging = false;

    DebugLogEntry* log = nullptr;
    int32_t logCount = 0;
    int32_t logCapacity = 0;
    bool logOverflow = false;

    bool captureOn = false;      // the console forwards its lines while set
    char* capture = nullptr;     // kDebugCaptureBytes, made on first use
    int32_t captureLength = 0;

    float* frameTimes = nullptr;  // kDebugFrameTimeSlots, made on first use
    int32_t frameTimeCount = 0;
    double frameTimeTotal = 0.0;  // older data files: a running average
    int32_t frameTimeSamples = 0;

    char* pendingMessage = nullptr;  // the runtime error that stopped the game
};
DebuggerState& Debugger_State();

// The port the server listens on, -1 without one. Safe from any thread (a
// tool on another thread waits for it).
int32_t Debugger_ListeningPort();

// Opens the debugger server on 127.0.0.1 (port 0: a free one) and prints
// "Debugger listening on 127.0.0.1 port %d\n". False, with a console line,
// when it cannot listen.
bool Debug_StartServer(int32_t port);
// Destroys the server, drops every client, frees the log, the capture, the
// frame times, the named arrays and the global-name markers (shut-down).
void Debug_StopServer();

// The paused loop; true when it ended because a step was requested.
bool Debugger_Update();
void Debugger_StartBackgroundThread();
void Debugger_StopBackgroundThread();

// Appends a line to the debug-event log.
void DebugNet_Output(uint16_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The console's hook while capture is on.
void Debug_CaptureConsole(const char* text);

// A debugger packet from the tool (the client's debugBuffer rewound).
void Debug_ProcessPacket(znSocket* client, IBuffer* reply, const uint8_t* packet, int32_t length);
void Debug_OnConnected();
void Debug_SetConnected(bool connected);
void Debug_SetStopped(bool stopped);
// The frame pacer's waiting: off lets frames run back to back (the status
// command's flag bit 1); a disconnect switches it on again.
void Debug_SetPacerWaiting(bool on);
// True on the "Debugger Thread" (it polls while a modal dialog blocks the
// main thread): whatever needs the main thread (GL reads) answers "not found".
bool Debugger_OnBackgroundThread();
// While stopped: the instance under the mouse when the left button went down.
void Debug_PickInstance();
// The pick switch of a running game: with a tool attached, the left button
// going down asks the frame's draw for the instance under the mouse. True
// once per press, with the mouse in room coordinates; the draw hands its
// answer (-1: none) to Debug_SetPickedInstance, which the tool reads.
bool Debug_TakePickRequest(int32_t* roomX, int32_t* roomY);
void Debug_SetPickedInstance(int32_t instanceId);
