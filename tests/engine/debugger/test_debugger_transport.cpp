// The remote debugger's transport: a tool on a loopback socket of the test's
// own thread, the debugger server polled from the same thread.
#include <gtest/gtest.h>

#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include "engine/builtins/EventVariableBuiltins.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/debugger/Debugger.h"
#include "engine/input/InputState.h"
#include "engine/net/Server.h"
#include "engine/net/Socket.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/RunnerServices.h"
#include "engine/runner/Transitions.h"
#include "engine/runstate/CommonServices.h"
#include "engine/vm/VMDebug.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace test_debugger_transport {

using nettest::Bytes;

void Put32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t Get32(const Bytes& bytes, size_t at) {
    if (at + 4 > bytes.size()) return 0xDEADDEADu;
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// A request: marker, 44, total length, command, then the fields.
Bytes Request(uint32_t command, std::initializer_list<uint32_t> fields = {}) {
    Bytes out;
    Put32(out, 0xBE11C0DEu);
    Put32(out, 44);
    Put32(out, static_cast<uint32_t>(16 + 4 * fields.size()));
    Put32(out, command);
    for (uint32_t field : fields) Put32(out, field);
    return out;
}

Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes out;
    for (uint32_t word : words) Put32(out, word);
    return out;
}

// Reads what arrives within a bounded number of server polls, until `count`
// bytes came or the stream ended.
Bytes ReadPolling(int fd, size_t count, bool* ended = nullptr) {
    Bytes out;
    if (ended) *ended = false;
    uint8_t chunk[4096];
    for (int round = 0; round < 2500 && out.size() < count; ++round) {
        Debugger_Service();
        const size_t want = count - out.size() < sizeof chunk ? count - out.size() : sizeof chunk;
        const ssize_t got = ::recv(fd, chunk, want, MSG_DONTWAIT);
        if (got == 0) {
            if (ended) *ended = true;
            break;
        }
        if (got > 0) {
            out.insert(out.end(), chunk, chunk + got);
            continue;
        }
        ::poll(nullptr, 0, 2);
    }
    return out;
}

// Polls until the stream ends (true) or the bound runs out.
bool PollUntilClosed(int fd) {
    bool ended = false;
    ReadPolling(fd, 1u << 20, &ended);
    return ended;
}

bool PollUntil(bool (*condition)()) {
    for (int round = 0; round < 2500; ++round) {
        Debugger_Service();
        if (condition()) return true;
        ::poll(nullptr, 0, 2);
    }
    return false;
}

bool IsActive() { return Debugger_IsActive(); }
bool IsInactive() { return !Debugger_IsActive(); }

class DebuggerTransport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Debug_StartServer(0));
        port_ = Debugger_ListeningPort();
        ASSERT_GT(port_, 0);
    }
    void TearDown() override {
        if (fd_ >= 0) ::close(fd_);
        Debug_StopServer();
        VM_Breakpoints_Reset();
        VM_ClearStep();
        PendingRoom = kPendingRoomNone;
        Runner_Common().debuggerPaused = false;
        Runner_Common().quitRequested = false;
        Runner_PacerSettings().pacingEnabled = true;
        g_VMBreakpointsDisabled = false;
    }

    // Connects and completes the engine handshake; the greeting it got.
    std::string Attach() {
        fd_ = nettest::RawConnect(port_);
        if (fd_ < 0) return "";
        // Small requests go out at once, not held for the last one's acknowledgement.
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const Bytes greeting = ReadPolling(fd_, 18);
        nettest::SendAll(fd_, Words({0xCAFEBABEu, 0xDEAFBEADu, 16, 0}));
        answer_ = ReadPolling(fd_, 12);
        return std::string(greeting.begin(), greeting.end());
    }

    Bytes Ask(const Bytes& request, size_t replyBytes) {
        nettest::SendAll(fd_, request);
        return ReadPolling(fd_, replyBytes);
    }

    // Sends a request without a reply, then a picked-instance request: once
    // its reply is back the server has handled the first one too.
    void Tell(const Bytes& request) {
        nettest::SendAll(fd_, nettest::Join({request, Request(15)}));
        const Bytes reply = ReadPolling(fd_, 16);
        ASSERT_EQ(reply.size(), 16u);
        EXPECT_EQ(Get32(reply, 8), 15u);
    }

    runnertest::ConsoleCapture console_;
    int32_t port_ = -1;
    int fd_ = -1;
    Bytes answer_;
};

TEST_F(DebuggerTransport, HandshakeMakesTheToolConnected) {
    EXPECT_FALSE(Debugger_IsActive());
    const std::string greeting = Attach();
    EXPECT_EQ(greeting, std::string("TK:Tessic-Connect\0", 18));
    EXPECT_EQ(answer_, Words({0xBEEFCAFEu, 0x0000F00Du, 12}));
    EXPECT_TRUE(Debugger_IsActive());
    EXPECT_NE(console_.debug.text.find("Debugger listening on 127.0.0.1 port " + std::to_string(port_) + "\n"),
              std::string::npos);
    EXPECT_NE(console_.debug.text.find("Debugger connected\n"), std::string::npos);
}

TEST_F(DebuggerTransport, ListensOnLoopbackOnly) {
    znServer* server = Debugger_State().server;
    ASSERT_NE(server, nullptr);
    NetAddress local;
    ASSERT_EQ(NetHost().localAddress(server->listener->handle, &local), 0);
    EXPECT_EQ(local.ip, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(local.port, port_);
}

TEST_F(DebuggerTransport, PickedInstanceHasItsOwnSixteenByteReply) {
    Attach();
    EXPECT_EQ(Ask(Request(15), 16), Words({0xBE11C0DEu, 16, 15, 0xFFFFFFFFu}));
    Debugger_State().pickedInstance = 100042;
    EXPECT_EQ(Ask(Request(15), 16), Words({0xBE11C0DEu, 16, 15, 100042}));
}

// The running game's pick switch: one request a press of the left button,
// only with a tool attached and the game not stopped (the paused loop picks
// then); the draw's answer is what the tool reads.
TEST_F(DebuggerTransport, APressAsksForAPickOnlyWhileAToolIsAttachedAndTheGameRuns) {
    IO_ClearInputState();
    int32_t x = -1, y = -1;
    const auto press = [] {
        Input_OnMouseMove(12, 34);
        Input_OnMouseDown(1, 12, 34);
    };
    const auto release = [] { Input_OnMouseUp(1, 12, 34); };
    press();
    EXPECT_FALSE(Debug_TakePickRequest(&x, &y)) << "no tool attached";
    release();
    Attach();
    EXPECT_FALSE(Debug_TakePickRequest(&x, &y)) << "no press";
    press();
    EXPECT_TRUE(Debug_TakePickRequest(&x, &y));
    EXPECT_FALSE(Debug_TakePickRequest(&x, &y)) << "held down: the press asked once";
    release();
    EXPECT_FALSE(Debug_TakePickRequest(&x, &y));
    Tell(Request(3));
    press();
    EXPECT_FALSE(Debug_TakePickRequest(&x, &y)) << "stopped";
    release();
    EXPECT_FALSE(Debug_TakePickRequest(&x, &y));  // the next frame sees the release
    Tell(Request(4));
    press();
    EXPECT_TRUE(Debug_TakePickRequest(&x, &y)) << "running again";
    release();
    Debug_SetPickedInstance(100005);
    EXPECT_EQ(Ask(Request(15), 16), Words({0xBE11C0DEu, 16, 15, 100005}));
    IO_ClearInputState();
}

TEST_F(DebuggerTransport, StopAndResume) {
    Attach();
    Tell(Request(3));
    EXPECT_TRUE(Debugger_State().stopped);
    EXPECT_TRUE(Runner_Common().debuggerPaused);
    Tell(Request(4));
    EXPECT_FALSE(Debugger_State().stopped);
    EXPECT_FALSE(Runner_Common().debuggerPaused);
}

TEST_F(DebuggerTransport, StepLeavesThePauseWithAMode) {
    Attach();
    Tell(Request(3));
    ASSERT_TRUE(Debugger_State().stopped);
    Tell(Request(6, {kVMStepOver}));
    EXPECT_FALSE(Debugger_State().stopped);
    // No code runs: the step begins nowhere.
    EXPECT_EQ(g_VMStepState.stepMode, kVMStepOver);
    EXPECT_EQ(g_VMStepState.startLine, -1);
    EXPECT_EQ(g_VMStepState.startDepth, 0);
    Tell(Request(4));
    EXPECT_EQ(g_VMStepState.stepMode, kVMStepNone);
}

TEST_F(DebuggerTransport, PausedLoopEndsWithTrueForAStep) {
    Attach();
    nettest::SendAll(fd_, Request(6, {kVMStepInto}));
    EXPECT_TRUE(Debugger_Update());
    EXPECT_EQ(g_VMStepState.stepMode, kVMStepInto);
    EXPECT_FALSE(Debugger_State().stopped);
}

TEST_F(DebuggerTransport, StepWithoutItsModeIsCutShort) {
    Attach();
    Tell(Request(3));
    Tell(Request(6));
    EXPECT_TRUE(Debugger_State().stopped);
    EXPECT_NE(console_.debug.text.find("Debugger request 6 cut short"), std::string::npos);
    EXPECT_TRUE(Debugger_IsActive());
}

TEST_F(DebuggerTransport, RestartQueuesTheRestartAndResumes) {
    Attach();
    Tell(Request(3));
    // The service re-arms only through Debug_RearmAfterRestart, the pacer's next call.
    Tell(Request(14));
    EXPECT_EQ(PendingRoom, kPendingRoomRestartGame);
    EXPECT_TRUE(Debugger_State().rearmBreakpoints);
    EXPECT_TRUE(g_VMBreakpointsDisabled);
    EXPECT_FALSE(Debugger_State().stopped);
    Debug_RearmAfterRestart();
    EXPECT_FALSE(Debugger_State().rearmBreakpoints);
    EXPECT_FALSE(g_VMBreakpointsDisabled);
}

TEST_F(DebuggerTransport, QuitAndUnknownCommandsAreOnlyPrinted) {
    Attach();
    Tell(Request(20));
    EXPECT_TRUE(Debugger_State().quitRequested);
    EXPECT_NE(console_.debug.text.find("Got Debugger quit command\n"), std::string::npos);
    Tell(Request(99));
    EXPECT_NE(console_.debug.text.find("ProcessDebugPacket called with unknown command 99\n"), std::string::npos);
    // The tool is still there: the server stays.
    EXPECT_NE(Debugger_State().server, nullptr);
    EXPECT_TRUE(Debugger_IsActive());
}

TEST_F(DebuggerTransport, QuitRemovesTheServerOnceTheToolHasGone) {
    Attach();
    Tell(Request(20));
    ::close(fd_);
    fd_ = -1;
    ASSERT_TRUE(PollUntil(IsInactive));
    Debugger_Service();
    EXPECT_EQ(Debugger_State().server, nullptr);
    EXPECT_EQ(Debugger_ListeningPort(), -1);
    EXPECT_FALSE(Debugger_State().quitRequested);
    EXPECT_NE(console_.debug.text.find("Killing debug server\n"), std::string::npos);
    EXPECT_EQ(nettest::RawConnect(port_), -1);
}

TEST_F(DebuggerTransport, DebugInformationWithoutASideFileIsAnEmptyPacket) {
    Attach();
    EXPECT_EQ(Ask(Request(21), 12), Words({0xBE11C0DEu, 12, 0}));
}

TEST_F(DebuggerTransport, GameStructureGoesOutWhole) {
    Attach();
    nettest::SendAll(fd_, Request(2));
    const Bytes head = ReadPolling(fd_, 20);
    ASSERT_EQ(head.size(), 20u);
    EXPECT_EQ(Get32(head, 0), 0xBE11C0DEu);
    EXPECT_EQ(Get32(head, 8), 2u);
    EXPECT_EQ(Get32(head, 12), 0x5645525Fu);  // VER_
    const size_t size = Get32(head, 4);
    ASSERT_GT(size, 20u);
    const Bytes rest = ReadPolling(fd_, size - 20);
    EXPECT_EQ(rest.size(), size - 20);
}

TEST_F(DebuggerTransport, BatchAnswersEachCommandInOrder) {
    Attach();
    Debugger_State().pickedInstance = 100007;
    Bytes request = Request(19, {2, 15, 15});
    EXPECT_EQ(Ask(request, 32), Words({0xBE11C0DEu, 32, 19, 2, 15, 100007, 15, 100007}));
}

TEST_F(DebuggerTransport, RequestsWithRepliesAreFramedByTheirLength) {
    Attach();
    // Whatever each command answers to a request without fields, the reply
    // says its own length and the stream stays in step after it.
    for (uint32_t command : {1u, 7u, 8u, 10u, 11u, 12u, 13u, 16u, 17u, 18u}) {
        SCOPED_TRACE(command);
        nettest::SendAll(fd_, Request(command));
        const Bytes head = ReadPolling(fd_, 12);
        ASSERT_EQ(head.size(), 12u);
        EXPECT_EQ(Get32(head, 0), 0xBE11C0DEu);
        EXPECT_EQ(Get32(head, 8), command);
        const uint32_t length = Get32(head, 4);
        ASSERT_GE(length, 12u);
        EXPECT_EQ(ReadPolling(fd_, length - 12).size(), length - 12);
        EXPECT_EQ(Ask(Request(15), 16), Words({0xBE11C0DEu, 16, 15, 0xFFFFFFFFu}));
    }
    EXPECT_TRUE(Debugger_IsActive());
}

struct BatchCase {
    const char* name;
    std::initializer_list<uint32_t> fields;
    uint32_t answered;
    const char* line;
};

TEST_F(DebuggerTransport, BatchDropsTheRestOfABrokenRequest) {
    Attach();
    Debugger_State().pickedInstance = 100009;
    const BatchCase cases[] = {
        {"nested batch", {3, 15, 19, 15}, 1, "Debugger batch inside a batch"},
        {"count past the end", {5, 15}, 1, "Debugger request 19 cut short"},
        {"no count", {}, 0, "Debugger request 19 cut short"},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        console_.debug.text.clear();
        Bytes expected = Words({0xBE11C0DEu, 0, 19});
        if (c.fields.size() > 0) {
            Put32(expected, c.answered);
            for (uint32_t i = 0; i < c.answered; ++i) {
                Put32(expected, 15);
                Put32(expected, 100009);
            }
        }
        const uint32_t length = static_cast<uint32_t>(expected.size());
        std::memcpy(expected.data() + 4, &length, 4);
        EXPECT_EQ(Ask(Request(19, c.fields), expected.size()), expected);
        EXPECT_NE(console_.debug.text.find(c.line), std::string::npos);
    }
    // The connection outlives every one of them.
    EXPECT_EQ(Ask(Request(15), 16), Words({0xBE11C0DEu, 16, 15, 100009}));
}

struct BadLength {
    const char* name;
    uint32_t length;
};

TEST_F(DebuggerTransport, ABadLengthClosesTheConnectionAndTheGameGoesOn) {
    const BadLength cases[] = {{"under the header", 12}, {"zero", 0}, {"over the cap", 0x7FFFFFF0u}};
    for (const BadLength& c : cases) {
        SCOPED_TRACE(c.name);
        Attach();
        ASSERT_TRUE(Debugger_IsActive());
        Tell(Request(3));
        Bytes bad = Words({0xBE11C0DEu, 44, c.length, 15});
        nettest::SendAll(fd_, bad);
        EXPECT_TRUE(PollUntilClosed(fd_));
        EXPECT_FALSE(Debugger_IsActive());
        EXPECT_FALSE(Debugger_State().stopped);
        ::close(fd_);
        fd_ = -1;
        // Still listening for the next tool.
        EXPECT_EQ(Debugger_ListeningPort(), port_);
    }
}

TEST_F(DebuggerTransport, ToolLeavingWhileStoppedResumesWithoutBreakpoints) {
    Attach();
    uint32_t word = 0x12345678u;
    Debug_AddBreakpoint(reinterpret_cast<uint8_t*>(&word), 0, nullptr);
    Tell(Request(3));
    ASSERT_TRUE(Debugger_State().stopped);
    ASSERT_EQ(VM_BreakpointCount(), 1);
    EXPECT_EQ(word, VM_BreakWord);  // armed by the service
    Debug_SetPacerWaiting(false);
    ::close(fd_);
    fd_ = -1;
    ASSERT_TRUE(PollUntil(IsInactive));
    EXPECT_FALSE(Debugger_State().stopped);
    EXPECT_FALSE(Runner_Common().debuggerPaused);
    EXPECT_EQ(VM_BreakpointCount(), 0);
    EXPECT_EQ(word, 0x12345678u);
    EXPECT_TRUE(Runner_Pacer().pacingEnabled);
    EXPECT_NE(console_.debug.text.find("Debugger disconnected\n"), std::string::npos);
}

TEST_F(DebuggerTransport, PausedLoopEndsWhenTheToolResumes) {
    Attach();
    nettest::SendAll(fd_, Request(4));
    EXPECT_FALSE(Debugger_Update());
    EXPECT_FALSE(Debugger_State().stopped);
}

TEST_F(DebuggerTransport, PausedLoopEndsWhenTheToolLeaves) {
    Attach();
    ::close(fd_);
    fd_ = -1;
    EXPECT_FALSE(Debugger_Update());
    EXPECT_FALSE(Debugger_IsActive());
}

TEST_F(DebuggerTransport, PausedLoopEndsAtAQuitMessage) {
    Attach();
    Runner_Common().quitRequested = true;
    EXPECT_FALSE(Debugger_Update());
    EXPECT_TRUE(Debugger_State().stopped);
}

TEST_F(DebuggerTransport, BackgroundThreadAnswersWhileTheMainThreadWaits) {
    Attach();
    EXPECT_FALSE(Debugger_OnBackgroundThread());
    Debugger_StartBackgroundThread();
    Debugger_State().pickedInstance = 100011;
    nettest::SendAll(fd_, Request(15));
    // A blocking read: only the background thread can answer it.
    const Bytes reply = nettest::RawRead(fd_, 16);
    Debugger_StopBackgroundThread();
    EXPECT_EQ(reply, Words({0xBE11C0DEu, 16, 15, 100011}));
}

TEST_F(DebuggerTransport, ConsoleLinesReachTheCaptureWhileConnected) {
    ConsoleRemoteHook installed = Console_SetRemoteHook(nullptr);
    EXPECT_EQ(installed, nullptr);
    Attach();
    installed = Console_SetRemoteHook(nullptr);
    ASSERT_NE(installed, nullptr);
    Console_SetRemoteHook(installed);
    installed("a line\n");
    EXPECT_STREQ(Debugger_State().capture, "a line\n");
    ::close(fd_);
    fd_ = -1;
    ASSERT_TRUE(PollUntil(IsInactive));
    EXPECT_EQ(Console_SetRemoteHook(nullptr), nullptr);
}

TEST_F(DebuggerTransport, ShortPacketsHandedOverAreRefused) {
    const uint8_t bytes[12] = {0xDE, 0xC0, 0x11, 0xBE, 44, 0, 0, 0, 12, 0, 0, 0};
    Debug_ProcessPacket(nullptr, nullptr, bytes, sizeof bytes);
    Debug_ProcessPacket(nullptr, nullptr, nullptr, 16);
    EXPECT_NE(console_.debug.text.find("Debugger request of 12 bytes is too short"), std::string::npos);
}

TEST_F(DebuggerTransport, DebugEventTextsReachTheLogWhileConnected) {
    ScriptValue result{};
    ScriptValue text{};
    text.SetString("Nonsense before");
    event_variable::F_DebugEvent(result, nullptr, nullptr, 1, &text);
    text.Free();
    EXPECT_EQ(Debugger_State().logCount, 0);
    Attach();
    text.SetString("Nonsense after");
    event_variable::F_DebugEvent(result, nullptr, nullptr, 1, &text);
    text.Free();
    ASSERT_EQ(Debugger_State().logCount, 1);
    EXPECT_EQ(Debugger_State().log[0].kind, kDebugLogKindDebugEvent);
    EXPECT_STREQ(Debugger_State().log[0].text, "Nonsense after");
}

TEST_F(DebuggerTransport, RoomSwitchLinesReachTheLog) {
    const auto output = Runner_TransitionHooks().debuggerOutput;
    ASSERT_NE(output, nullptr);
    output("Room switch from a to b");
    ASSERT_EQ(Debugger_State().logCount, 1);
    EXPECT_EQ(Debugger_State().log[0].kind, kDebugLogKindGraphics);
    EXPECT_STREQ(Debugger_State().log[0].text, "Room switch from a to b");
    Debug_StopServer();
    EXPECT_EQ(Runner_TransitionHooks().debuggerOutput, nullptr);
}

TEST_F(DebuggerTransport, ErrorsWaitInThePausedLoopWhileAToolIsConnected) {
    Runner_InstallServices(true);
    EXPECT_FALSE(ErrorReport_Services().DebuggerAttached());
    Attach();
    EXPECT_TRUE(ErrorReport_Services().DebuggerAttached());
    // The tool resumes at once: the loop reads the request and ends.
    nettest::SendAll(fd_, Request(4));
    ErrorReport_Services().DebuggerShowError("the error");
    EXPECT_FALSE(Debugger_State().stopped);
    EXPECT_EQ(Debugger_State().pendingMessage, nullptr);
    Runner_InstallServices(false);
}

// ---------------------------------------------------------------------------
// The log and the capture (no server needed)

class DebuggerBuffers : public ::testing::Test {
protected:
    void TearDown() override { Debug_StopServer(); }
};

TEST_F(DebuggerBuffers, LogKeeps4096LinesAndMarksTheOverflow) {
    for (int i = 0; i < kDebugLogMaxLines; ++i) DebugNet_Output(static_cast<uint16_t>(i % 5), "line %d", i);
    const DebuggerState& state = Debugger_State();
    ASSERT_EQ(state.logCount, 4096);
    EXPECT_FALSE(state.logOverflow);
    EXPECT_STREQ(state.log[0].text, "line 0");
    EXPECT_EQ(state.log[4095].kind, 4095 % 5);
    EXPECT_STREQ(state.log[4095].text, "line 4095");
    DebugNet_Output(1, "one more");
    EXPECT_EQ(state.logCount, 4096);
    EXPECT_TRUE(state.logOverflow);
    EXPECT_STREQ(state.log[4095].text, "line 4095");
}

TEST_F(DebuggerBuffers, LogLinesAreCutAt511Characters) {
    const std::string longText(700, 'x');
    DebugNet_Output(4, "%s", longText.c_str());
    ASSERT_EQ(Debugger_State().logCount, 1);
    EXPECT_EQ(std::strlen(Debugger_State().log[0].text), 511u);
    EXPECT_EQ(Debugger_State().log[0].kind, 4);
}

TEST_F(DebuggerBuffers, EngineLinesReachTheLogOnceAServerIsMade) {
    Command_DebuggerOutput(2, "Save game");
    EXPECT_EQ(Debugger_State().logCount, 0);
    ASSERT_TRUE(Debug_StartServer(0));
    Command_DebuggerOutput(2, "Save game");
    ASSERT_EQ(Debugger_State().logCount, 1);
    EXPECT_EQ(Debugger_State().log[0].kind, 2);
    EXPECT_STREQ(Debugger_State().log[0].text, "Save game");
}

TEST_F(DebuggerBuffers, CaptureDropsATextThatWouldPassTheCap) {
    const std::string first(32760, 'a');
    Debug_CaptureConsole(first.c_str());
    Debug_CaptureConsole("1234567");  // 32767: dropped whole
    EXPECT_EQ(Debugger_State().captureLength, 32760);
    Debug_CaptureConsole("123456");  // exactly 32766
    EXPECT_EQ(Debugger_State().captureLength, 32766);
    EXPECT_EQ(std::string(Debugger_State().capture + 32760), "123456");
    Debug_CaptureConsole("z");
    EXPECT_EQ(Debugger_State().captureLength, 32766);
}

TEST(DebuggerAbsent, NoSwitchNoServer) {
    runnertest::ConsoleCapture console;
    const int32_t saved = Runner_Settings().debugServerPort;
    Runner_Settings().debugServerPort = -1;
    Debug_InitRemoteInterface();
    EXPECT_EQ(Debugger_State().server, nullptr);
    EXPECT_EQ(Debugger_ListeningPort(), -1);
    EXPECT_FALSE(Debugger_IsActive());
    Debugger_Service();  // returns at once
    EXPECT_EQ(console.debug.text.find("Debugger listening"), std::string::npos);
    Runner_Settings().debugServerPort = 0;
    Debug_InitRemoteInterface();
    EXPECT_GT(Debugger_ListeningPort(), 0);
    EXPECT_NE(console.debug.text.find("Debugger listening on 127.0.0.1 port "), std::string::npos);
    Debug_StopServer();
    VM_SetDebuggerHooks(VMDebuggerHooks{});
    Runner_Settings().debugServerPort = saved;
}

}  // namespace test_debugger_transport
