// The remote debugger's transport.
#include "engine/debugger/Debugger.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/buffer/Buffer.h"
#include "engine/code/Console.h"
#include "engine/code/RunState.h"
#include "engine/datafile/GameHeader.h"
#include "engine/debugger/DebugCode.h"
#include "engine/debugger/DebugCommands.h"
#include "engine/debugger/DebugGamePackets.h"
#include "engine/debugger/DebugRequestReader.h"
#include "engine/debugger/DebugWriters.h"
#include "engine/graphics/ViewPorts.h"
#include "engine/input/InputState.h"
#include "engine/net/Server.h"
#include "engine/net/Socket.h"
#include "engine/net/WireBytes.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/platform/ServiceHookProbe.h"
#include "engine/platform/Timing.h"
#include "engine/room/Room.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/PacerState.h"
#include "engine/runstate/RunnerCalls.h"
#include "engine/runstate/RunnerHooks.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/runstate/RunnerSettings.h"
#include "engine/system/Dialogs.h"
#include "engine/system/WindowState.h"
#include "engine/vm/VMDebug.h"

namespace {

// Runs the debugger's TCP server on the loopback address and turns each request packet into a
// reply or a change of run state. Debugger_Service polls once per call while the game runs,
// Debugger_Update loops and polls while it is stopped, and a background thread polls while a modal
// dialog is up. A poll leads through the server hooks to Debug_ProcessPacket, which picks the
// action by command number. All of them work on g_state, so the background thread must be joined
// before the server is deleted. Breakpoint words are taken out of the code before Debugger_Service
// polls and armed again afterwards.
constexpr int32_t kRequestHeaderBytes = 16;
// Three u32 fields: marker, total length at byte 4, command number. A request has one word more,
// with its command at byte 12.
constexpr int32_t kReplyHeaderBytes = 12;
constexpr int32_t kBatchCommand = 19;
constexpr uint32_t kBackgroundPollMs = 16;


DebuggerState g_state;
// Declared early because DestroyServer compares the installed hook with it.
void TransitionOutputToLog(const char* text);
// A copy of g_state.port that can be read from another thread without touching g_state; -1 while
// no server listens.
std::atomic<int32_t> g_listeningPort{-1};
// The hook ConsoleToDebugger replaced and passes its text on to; set only while captureOn is true.
ConsoleRemoteHook g_previousConsoleHook = nullptr;
// Whichever pick runs first takes the press, and the other then sees the button as already down.
bool g_leftWasDown = false;  // both mouse picks look for the button going down

// The "Debugger Thread": polls while a modal dialog blocks the main thread.
struct BackgroundPoll {
    // Null means no thread; it is set only once Start has succeeded.
    Thread* thread = nullptr;
    Mutex mutex{"DebuggerThread"};
    bool stop = false;  // guarded by mutex
};
BackgroundPoll g_background;
// One copy per thread, so code reached from inside a poll can tell which thread is polling.
thread_local bool t_onBackgroundThread = false;

// ---------------------------------------------------------------------------
// Request reads: every field is checked against the packet's end.

bool ReadS32(IBuffer* request, int32_t* out) { return DebugRequestReader::Of(request, true).S32(out); }

// Sends the whole reply: what the kernel does not take now waits in the
// socket's queue for the next poll.
void SendReply(znSocket* client, IBuffer* reply) {
    const int32_t length = reply->position;
    // The length is only known now, so it replaces the 0 written as a placeholder. It counts the
    // header too: a reply with one s32 after the header is 12 + 4 = 16.
    if (length >= kReplyHeaderBytes) Wire_Put32(reply->data + 4, static_cast<uint32_t>(length));
    if (client && length > 0) client->SendBytes(reply->data, length);
}

// Lets a packet writer send its pieces straight to the socket instead of through SendReply. The
// socket is borrowed, and with a null one the bytes are dropped.
class SocketPacketWriter final : public DebugPacketWriter {
public:
    explicit SocketPacketWriter(znSocket* client) : m_client(client) {}
    void Write(const void* bytes, int32_t count) override {
        if (m_client && count > 0) m_client->SendBytes(bytes, count);
    }

private:
    znSocket* m_client;
};

// Only logs. The caller decides what to abandon, and in RequestWithReply the answers already
// written still go out.
void CutShort(int32_t command) {
    DebugConsole_Output("Debugger request %d cut short, the rest of it is dropped\n", command);
}

// The header words, then one command or a batch of them.
void RequestWithReply(znSocket* client, IBuffer* reply, IBuffer* request, int32_t command) {
    // The buffer is reused from packet to packet. SendReply goes by the position, so older bytes
    // beyond it are not sent.
    reply->Seek(kBufferSeekStart, 0);
    DebugBuffer_WriteU32(reply, kDebugPacketMarker);
    DebugBuffer_WriteU32(reply, 0);
    DebugBuffer_WriteU32(reply, static_cast<uint32_t>(command));
    request->position = kRequestHeaderBytes;
    if (command == kBatchCommand) {
        int32_t count = 0;
        // Without a count the reply is the 12 header bytes alone, with no answer count after them.
        if (!ReadS32(request, &count)) {
            CutShort(command);
        } else {
            const int32_t countAt = DebugBuffer_BeginCount(reply);
            uint32_t answered = 0;
            // A zero or negative count gives an empty batch. One too large for the packet ends at
            // the first failed read, since each round takes at least four bytes.
            for (int32_t i = 0; i < count; ++i) {
                int32_t inner = 0;
                if (!ReadS32(request, &inner)) {
                    CutShort(command);
                    break;
                }
                if (inner == kBatchCommand) {
                    // A batch inside a batch would recurse on the peer's say-so.
                    DebugConsole_Output("Debugger batch inside a batch, the rest of the request is dropped\n");
                    break;
                }
                // Each answer starts with its own command number, so the tool can tell which
                // request it belongs to.
                DebugBuffer_WriteU32(reply, static_cast<uint32_t>(inner));
                // Counted before the command runs, so one cut short is included: if the second of
                // three fails, the count sent is 2.
                ++answered;
                // Answered here from g_state and takes no arguments, so the request position
                // already stands at the next command.
                if (inner == 15) {
                    DebugBuffer_WriteS32(reply, g_state.pickedInstance);
                    continue;
                }
                // Commands read their arguments from the shared position. After a failed read the
                // start of the next command is unknown, so the batch ends.
                if (!Debug_ReadCommand(inner, reply, request)) {
                    CutShort(inner);
                    break;
                }
            }
            // The count says how many answers the tool will find.
            DebugBuffer_EndCount(reply, countAt, answered);
        }
    } else if (!Debug_ReadCommand(command, reply, request)) {
        CutShort(command);
    }
    SendReply(client, reply);
}

// The server and its clients: a debugger client has no socket-table entry
// to own it, so it goes with the server.
void DestroyServer() {
    znServer* server = g_state.server;
    if (!server) return;
    if (server->clients) {
        for (znSocket* socket : server->clients->sockets) {
            // Empty slots and the listening socket are passed over; only client sockets are closed
            // and freed here.
            if (!socket || socket == server->listener) continue;
            server->RemoveClient(socket);
            socket->Close();
            delete socket;
        }
    }
    delete server;
    g_state.server = nullptr;
    g_state.port = -1;
    g_listeningPort.store(-1, std::memory_order_release);
    Server_SetDebuggerHooks(ServerDebuggerHooks{});
    Command_SetDebuggerOutput(nullptr);
    TransitionHooks transitions = Runner_TransitionHooks();
    // Removed only if it is still ours, so an output installed by other code since then stays in
    // place.
    if (transitions.debuggerOutput == TransitionOutputToLog) {
        transitions.debuggerOutput = nullptr;
        Runner_SetTransitionHooks(transitions);
    }
}

// ---------------------------------------------------------------------------
// Server hooks

void OnClientConnected(znSocket*) { Debug_OnConnected(); }

// Also resumes a stopped game, because with the tool gone nobody could send the command to
// continue. It may run on the background thread when the tool leaves during a dialog.
void OnClientDisconnected(znSocket*) {
    // The break words go out of the code before their records do.
    VM_Breakpoints_RestoreCode();
    Debug_ClearBreakpoints();
    Debug_SetStopped(false);
    Debug_SetConnected(false);
}

// The reply is built in the client's own buffer; when there is none, Debug_ProcessPacket makes a
// temporary one.
void OnPacket(znSocket* client, const uint8_t* bytes, int32_t length) {
    Debug_ProcessPacket(client, client ? client->debugBuffer : nullptr, bytes, length);
}

// Passes the text on after capturing it, so attaching a tool does not silence the hook that was
// there before.
void ConsoleToDebugger(const char* text) {
    if (g_state.captureOn) Debug_CaptureConsole(text);
    if (g_previousConsoleHook) g_previousConsoleHook(text);
}

void CommandOutputToLog(int32_t level, const char* text) {
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    DebugNet_Output(static_cast<uint16_t>(level), "%s", text ? text : "");
}

// Room switches and texture flushes.
void TransitionOutputToLog(const char* text) { DebugNet_Output(kDebugLogKindGraphics, "%s", text ? text : ""); }

void SuspendProfiler() { Runner_Calls().SetProfilerSuspended(true); }

// The stop flag is read after the poll and the lock is released before the sleep. A join therefore
// waits for at most one sleep and one poll.
uint32_t BackgroundRoutine(Thread*) {
    t_onBackgroundThread = true;
    for (;;) {
        if (g_state.server) g_state.server->Poll();
        bool stop = false;
        {
            MutexLock lock(g_background.mutex);
            stop = g_background.stop;
        }
        if (stop) break;
        Thread_Sleep(kBackgroundPollMs);
    }
    t_onBackgroundThread = false;
    return 0;
}

// The lock must be released before Join, because the routine takes the same mutex to see the flag
// and would otherwise never finish.
void JoinBackground() {
    if (!g_background.thread) return;
    {
        MutexLock lock(g_background.mutex);
        g_background.stop = true;
    }
    g_background.thread->Join();
    delete g_background.thread;
    g_background.thread = nullptr;
}

void FreeLog() {
    // Each text is an allocation of its own made by DebugNet_Output, so the texts go before the
    // array that points to them.
    for (int32_t i = 0; i < g_state.logCount; ++i) MM_FREE(g_state.log[i].text);
    if (g_state.log) MM_FREE(g_state.log);
    g_state.log = nullptr;
    g_state.logCount = 0;
    g_state.logCapacity = 0;
    g_state.logOverflow = false;
}

// In Version2Mode each frame gets a slot of its own, and frames are dropped once the slots are
// full. Otherwise only a running total and a sample count are kept, enough for a mean.
void RecordFrameTime() {
    const float micros = static_cast<float>(Runner_Pacer().deltaTime);
    if (Version2Mode) {
        if (!g_state.frameTimes) {
            g_state.frameTimes =
                static_cast<float*>(MM_ALLOC(sizeof(float) * kDebugFrameTimeSlots, true));
            g_state.frameTimeCount = 0;
        }
        if (g_state.frameTimes && g_state.frameTimeCount < kDebugFrameTimeSlots)
            g_state.frameTimes[g_state.frameTimeCount++] = micros;
        return;
    }
    g_state.frameTimeTotal += micros;
    ++g_state.frameTimeSamples;
}

}  // namespace

DebuggerState& Debugger_State() { return g_state; }

int32_t Debugger_ListeningPort() { return g_listeningPort.load(std::memory_order_acquire); }

// Calling it again while a server runs succeeds and keeps the first port, even if another one is
// asked for.
bool Debug_StartServer(int32_t port) {
    if (g_state.server) return true;
    if (port < 0 || port > 65535) {
        DebugConsole_Output("Debugger: port %d cannot be listened on\n", port);
        return false;
    }
    // Loopback only: a tool on this machine, never the network the game's
    // own servers may listen on.
    const NetworkSettings saved = Network_Settings();
    // The listen address is a global setting, so it is changed only for the Open call and put back
    // before the result is checked. Both outcomes leave the game's own settings as they were.
    NetworkSettings loopback = saved;
    loopback.listenAddress = htonl(INADDR_LOOPBACK);
    Network_SetSettings(&loopback);
    auto* server = new znServer(false);
    const int opened = server->Open(kSocketTcp, port, 1, true);
    Network_SetSettings(&saved);
    // No hook has been installed yet, so deleting the server is all the undoing a failure needs.
    if (opened < 0 || !server->listener) {
        DebugConsole_Output("Debugger: cannot listen on 127.0.0.1 port %d\n", port);
        delete server;
        return false;
    }
    // Installed before g_state.server is set. Polling goes through that pointer, so no client
    // event can arrive without its handler.
    ServerDebuggerHooks hooks;
    hooks.connected = OnClientConnected;
    hooks.disconnected = OnClientDisconnected;
    hooks.packet = OnPacket;
    Server_SetDebuggerHooks(hooks);
    Command_SetDebuggerOutput(CommandOutputToLog);
    // Read, changed and written back, so the other transition hooks in the structure are kept.
    TransitionHooks transitions = Runner_TransitionHooks();
    transitions.debuggerOutput = TransitionOutputToLog;
    Runner_SetTransitionHooks(transitions);
    g_state.server = server;
    // Taken from the listener rather than the argument: 0 passes the range check, and by
    // convention it asks the system to choose a port.
    g_state.port = server->listener->port;
    g_state.lastPoll = static_cast<int64_t>(Timing_Time());
    g_listeningPort.store(g_state.port, std::memory_order_release);
    DebugConsole_Output("Debugger listening on 127.0.0.1 port %d\n", g_state.port);
    return true;
}

void Debug_StopServer() {
    // The background thread polls g_state.server, so it has to end before DestroyServer deletes
    // it.
    JoinBackground();
    // Remembered now because DestroyServer clears the pointer.
    const bool hadServer = g_state.server != nullptr;
    DestroyServer();
    if (hadServer) {
        // The code goes back to its own words while it is still live.
        VM_Breakpoints_RestoreCode();
        Debug_ClearBreakpoints();
        VM_SetDebuggerHooks(VMDebuggerHooks{});
    }
    // A disconnect may already have put the previous hook back; captureOn tells whether that is
    // still to do.
    if (g_state.captureOn) Console_SetRemoteHook(g_previousConsoleHook);
    g_previousConsoleHook = nullptr;
    FreeLog();
    if (g_state.capture) MM_FREE(g_state.capture);
    if (g_state.frameTimes) MM_FREE(g_state.frameTimes);
    if (g_state.pendingMessage) MM_FREE(g_state.pendingMessage);
    if (g_state.pingAddress) MM_FREE(g_state.pingAddress);
    Debug_ForgetNamedArrays();
    Debug_FreeGlobalMarkers();
    Debug_FreeCodeState();  // the spare instance watches ran on
    // Has to come before the state is reset, which clears the stopped flag tested here.
    if (g_state.stopped) VM_ClearStep();
    Runner_Common().debuggerPaused = false;
    // Also nulls the pointers freed above, so a second stop frees nothing twice.
    g_state = DebuggerState{};
    g_leftWasDown = false;
}

void Debug_InitRemoteInterface() {
    ServiceHooks_Report("Debug_InitRemoteInterface");
    VM_Breakpoints_Reset();
    DialogDebuggerHooks dialogs;
    // The dialog hooks are installed even when no server is started. Debugger_IsActive then
    // reports false, since nothing can connect.
    dialogs.active = Debugger_IsActive;
    dialogs.startBackground = Debugger_StartBackgroundThread;
    dialogs.stopBackground = Debugger_StopBackgroundThread;
    dialogs.noteModal = [] { DebugNet_Output(kDebugLogKindDebugEvent, "Show modal dialog"); };
    Dialog_SetDebuggerHooks(dialogs);
    const int32_t port = Runner_Settings().debugServerPort;
    // A negative port setting means no remote debugger, and the VM is given no debugger hooks
    // here.
    if (port < 0) return;
    if (!Debug_StartServer(port)) return;
    VMDebuggerHooks hooks;
    hooks.service = Debugger_Service;
    hooks.update = Debugger_Update;
    hooks.suspendProfiler = SuspendProfiler;
    // Older data files carry no condition code.
    if (GameData_MajorAbove1()) hooks.evaluateCondition = Debug_EvaluateCondition;
    VM_SetDebuggerHooks(hooks);
    Debug_InstallStatusServices();
}

bool Debugger_IsActive() { return g_state.connected; }

bool Debugger_HoldsGameAtStart() { return g_state.server && g_state.waitForDebugger; }

// The regular poll of a running game, and the place where a requested shutdown of the server is
// carried out.
void Debugger_Service() {
    ServiceHooks_Report("Debugger_Service");
    znServer* server = g_state.server;
    if (!server) return;
    const int64_t now = static_cast<int64_t>(Timing_Time());
    g_state.lastPoll = now;
    g_VMDebuggerLastContact = now;
    // Commands handled in the poll must see the code's own words, not break words. Arming
    // afterwards also picks up breakpoints the poll has just changed.
    VM_Breakpoints_RestoreCode();
    server->Poll();
    Debug_ArmBreakpoints();
    // Tested after the poll, so a stop command arriving in this same poll keeps the game held at
    // its start.
    if (g_state.waitForDebugger && !g_state.stopped) g_state.waitForDebugger = false;
    Runner_Common().debuggerPaused = g_state.stopped;
    if (g_state.stopped) {
        Debug_PickInstance();
    } else {
        // Skipped while stopped, so paused time does not distort the figures.
        RecordFrameTime();
    }
    // The quit command only sets a flag, because it is handled inside the poll of the very server
    // to be deleted. The server goes once the tool has disconnected and the poll has returned.
    if (!g_state.connected && g_state.quitRequested) {
        DebugConsole_Output("Killing debug server\n");
        g_state.quitRequested = false;
        JoinBackground();
        DestroyServer();
    }
}

// The second half of command 14, which switched breakpoints off for the restart. Clearing the flag
// makes it act once per request.
void Debug_RearmAfterRestart() {
    ServiceHooks_Report("Debug_RearmAfterRestart");
    if (!g_state.server || !g_state.rearmBreakpoints) return;
    g_state.rearmBreakpoints = false;
    g_VMBreakpointsDisabled = false;
    Debug_ArmBreakpoints();
}

// Blocks the caller while the game is stopped, keeping window messages and the connection served.
// Returns true when a step was asked for, and false on resume, on quitting or when the server is
// gone.
bool Debugger_Update() {
    g_state.stopped = true;
    Runner_Common().debuggerPaused = true;
    while (g_state.stopped && g_state.server && !Runner_Common().quitRequested) {
        Debug_PickInstance();
        const int64_t now = static_cast<int64_t>(Timing_Time());
        g_state.lastPoll = now;
        g_VMDebuggerLastContact = now;
        ProcessMessages();
        g_state.server->Poll();
        // Checked before the loop condition, because the step command clears the stopped flag too
        // and leaving through the condition would return false.
        if (g_VMStepState.stepMode >= 0) return true;
        // Nothing to do until the tool speaks: leave the processor alone.
        if (g_state.stopped) Thread_Sleep(1);
    }
    return false;
}

void Debugger_StartBackgroundThread() {
    Runner_Calls().SetProfilerSuspended(true);
    if (g_background.thread) return;
    {
        MutexLock lock(g_background.mutex);
        // The previous join left this true; without the reset the new thread would end after its
        // first poll.
        g_background.stop = false;
    }
    auto* thread = new Thread;
    // If the thread cannot start, the dialog still opens but nothing polls meanwhile. The profiler
    // stays suspended until Debugger_StopBackgroundThread.
    if (!thread->Start(BackgroundRoutine, nullptr, "Debugger Thread", kThreadPriorityNormal)) {
        delete thread;
        return;
    }
    g_background.thread = thread;
}

void Debugger_StopBackgroundThread() {
    Runner_Calls().SetProfilerSuspended(false);
    JoinBackground();
}

bool Debugger_OnBackgroundThread() { return t_onBackgroundThread; }

void DebugNet_Output(uint16_t kind, const char* format, ...) {
    if (!format) return;
    // A full log keeps its oldest lines and drops new ones; the flag records that some were lost.
    if (g_state.logCount >= kDebugLogMaxLines) {
        g_state.logOverflow = true;
        return;
    }
    if (g_state.logCount >= g_state.logCapacity) {
        // Doubling keeps reallocations rare. The new array is stored only if the call succeeded;
        // on failure this line is dropped and the entries so far remain.
        const int32_t capacity = g_state.logCapacity ? g_state.logCapacity * 2 : kDebugLogFirstCapacity;
        auto* grown = static_cast<DebugLogEntry*>(
            MM_REALLOC(g_state.log, sizeof(DebugLogEntry) * static_cast<size_t>(capacity)));
        if (!grown) return;
        g_state.log = grown;
        g_state.logCapacity = capacity;
    }
    char line[kDebugLogLineBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Measured from the stored text, because vsnprintf cuts long lines to the buffer while its
    // return value would give the uncut length.
    const size_t length = std::strlen(line) + 1;
    auto* copy = static_cast<char*>(MM_ALLOC(length, false));
    if (!copy) return;
    std::memcpy(copy, line, length);
    g_state.log[g_state.logCount].kind = kind;
    g_state.log[g_state.logCount].text = copy;
    // Raised only after the entry is complete, so a failed copy leaves no half-filled entry for
    // FreeLog to free.
    ++g_state.logCount;
}

void Debug_CaptureConsole(const char* text) {
    if (!text) return;
    if (!g_state.capture) {
        g_state.capture = static_cast<char*>(MM_ALLOC(kDebugCaptureBytes, true));
        g_state.captureLength = 0;
        if (!g_state.capture) return;
    }
    const size_t length = std::strlen(text);
    // A text goes in whole or not at all. With 10 characters left, one of 12 is dropped, yet a
    // following one of 5 still fits. The limit must stay below kDebugCaptureBytes to leave room
    // for the closing 0.
    if (static_cast<size_t>(g_state.captureLength) + length > static_cast<size_t>(kDebugCaptureMaxChars)) return;
    // Copies the closing 0, which captureLength leaves out, so the next text overwrites it: "ab"
    // then "c" gives "abc" and length 3.
    std::memcpy(g_state.capture + g_state.captureLength, text, length + 1);
    g_state.captureLength += static_cast<int32_t>(length);
}

// Runs one request. Each case must leave through break, because the temporary reply buffer is
// freed after the switch.
void Debug_ProcessPacket(znSocket* client, IBuffer* reply, const uint8_t* packet, int32_t length) {
    // The command number fills bytes 12 to 15, so a packet of 15 bytes could not even be told
    // apart.
    if (!packet || length < kRequestHeaderBytes) {
        DebugConsole_Output("Debugger request of %d bytes is too short, dropped\n", length);
        return;
    }
    // The packet's own bytes, read through a buffer that never owns or grows them.
    IBuffer request(const_cast<uint8_t*>(packet), length, kBufferFixed, 1, false);
    request.usedSize = length;
    IBuffer* scratch = nullptr;
    if (!reply) {
        scratch = new Buffer_Standard(kDebugBufferSize, kBufferGrow, 1);
        reply = scratch;
    }
    int32_t command = 0;
    // Copied byte by byte because the packet may not be aligned for a direct int32 read.
    std::memcpy(&command, packet + 12, 4);
    switch (command) {
    case 1: case 7: case 8: case 10: case 11: case 12: case 13: case 16: case 17: case 18: case 19:
        RequestWithReply(client, reply, &request, command);
        break;
    case 2: {
        SocketPacketWriter writer(client);
        Debug_SendGameStructure(&writer, reply);
        break;
    }
    case 3:
        Debug_SetStopped(true);
        break;
    case 4:
        Debug_SetStopped(false);
        break;
    case 6: {
        request.position = kRequestHeaderBytes;
        int32_t mode = 0;
        if (!ReadS32(&request, &mode)) {
            CutShort(command);
            break;
        }
        VM_BeginStep(mode);
        // Set directly because Debug_SetStopped(false) would call VM_ClearStep and cancel the step
        // just begun.
        g_state.stopped = false;
        break;
    }
    case 9:
        // This parser gets the packet from its first byte, header included, unlike the others,
        // which start at byte 16.
        request.position = 0;
        if (!Debug_SetBreakpointsFromRequest(&request)) CutShort(command);
        break;
    case 14:
        // The words are restored before the restart, and breakpoints stay disabled until
        // Debug_RearmAfterRestart sees this flag.
        g_state.rearmBreakpoints = true;
        VM_Breakpoints_RestoreCode();
        g_VMBreakpointsDisabled = true;
        Command_RestartGame();
        // A game held in Debugger_Update would not get on to the restart, so it is let go.
        if (g_state.stopped) Debug_SetStopped(false);
        break;
    case 15:
        reply->Seek(kBufferSeekStart, 0);
        DebugBuffer_WriteU32(reply, kDebugPacketMarker);
        DebugBuffer_WriteU32(reply, 0);
        DebugBuffer_WriteU32(reply, 15);
        DebugBuffer_WriteS32(reply, g_state.pickedInstance);
        SendReply(client, reply);
        break;
    case 20:
        g_state.quitRequested = true;
        DebugConsole_Output("Got Debugger quit command\n");
        break;
    case 21: {
        SocketPacketWriter writer(client);
        Debug_SendZNDebug(&writer, reply);
        break;
    }
    default:
        DebugConsole_Output("ProcessDebugPacket called with unknown command %d\n", command);
        break;
    }
    delete scratch;
}

void Debug_OnConnected() {
    if (g_state.pingSocket >= 0) {
        DebugConsole_Output("DebuggerDestroyIPSocket %d\n", g_state.pingSocket);
        g_state.pingSocket = -1;
    }
    g_state.pinging = false;
    Debug_SetConnected(true);
}

void Debug_SetConnected(bool connected) {
    g_state.connected = connected;
    if (connected) {
        DebugConsole_Output("Debugger connected\n");
        // The console's lines reach the tool while it is attached.
        if (!g_state.captureOn) {
            g_state.captureOn = true;
            // Hooking twice would save ConsoleToDebugger as its own predecessor, and it would then
            // call itself without end; captureOn prevents that.
            g_previousConsoleHook = Console_SetRemoteHook(ConsoleToDebugger);
        }
        return;
    }
    DebugConsole_Output("Debugger disconnected\n");
    if (g_state.captureOn) {
        g_state.captureOn = false;
        Console_SetRemoteHook(g_previousConsoleHook);
        g_previousConsoleHook = nullptr;
    }
    // Pacing goes back on and the profiler off, whatever the tool had left them at.
    Debug_SetPacerWaiting(true);
    Runner_Calls().SetProfilerActive(false);
}

// Either direction clears a pending step, so an old step request cannot act after a plain stop or
// resume.
void Debug_SetStopped(bool stopped) {
    if (stopped) {
        Runner_Calls().SetProfilerSuspended(true);
        g_state.stopped = true;
        VM_ClearStep();
        Runner_Common().debuggerPaused = true;
        return;
    }
    Runner_Calls().SetProfilerSuspended(false);
    g_state.stopped = false;
    VM_ClearStep();
    Runner_Common().debuggerPaused = false;
    // Windows belong to the main thread; a tool leaving during a dialog
    // resumes without it.
    if (!t_onBackgroundThread) RunnerHost_Window().BringToFront();
}

// Acts only on the press, not while the button is held. A new press first resets the pick, so
// clicking empty space reports -1.
void Debug_PickInstance() {
    const InputMouseDevice& mouse = IO_GetPendingInputState().mouse;
    const bool down = mouse.held[0] != 0;
    const bool wentDown = down && !g_leftWasDown;
    g_leftWasDown = down;
    if (!wentDown) return;
    g_state.pickedInstance = -1;
    const ViewSpace space = Window_ViewSpace();
    Room* room = CurrentRoom;
    if (!room) return;
    int32_t x = mouse.x;
    int32_t y = mouse.y;
    View_MouseToRoom(space, mouse.x, mouse.y, &x, &y);
    // The first hit in active-list order wins; depth is not considered.
    for (CInstance* instance = room->activeInstances.first; instance; instance = instance->next) {
        if (instance->IsMarked() || instance->IsDeactivated()) continue;
        if (instance->CollidePoint(static_cast<float>(x), static_cast<float>(y), true)) {
            g_state.pickedInstance = instance->id;
            return;
        }
    }
}

bool Debug_TakePickRequest(int32_t* roomX, int32_t* roomY) {
    const InputMouseDevice& mouse = IO_GetPendingInputState().mouse;
    const bool down = mouse.held[0] != 0;
    const bool wentDown = down && !g_leftWasDown;
    // Updated even when the request is refused, so a button held since a stop does not count as a
    // fresh press after resuming.
    g_leftWasDown = down;
    // While stopped the paused loop picks; without a tool nobody asks.
    if (!wentDown || !g_state.connected || g_state.stopped) return false;
    *roomX = mouse.x;
    *roomY = mouse.y;
    // The outputs are written only when true is returned; they start as raw mouse coordinates and
    // are then converted to room coordinates.
    View_MouseToRoom(Window_ViewSpace(), mouse.x, mouse.y, roomX, roomY);
    return true;
}

void Debug_SetPickedInstance(int32_t instanceId) { g_state.pickedInstance = instanceId; }

// True turns frame pacing on; it does not pause the game.
void Debug_SetPacerWaiting(bool on) { Runner_PacerSettings().pacingEnabled = on; }
