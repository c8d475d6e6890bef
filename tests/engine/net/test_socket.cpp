// znSocket over real loopback sockets (and, for name lookup, broadcasts and
// failures that loopback cannot produce, a stubbed call table).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/Checksums.h"
#include "engine/net/Network.h"
#include "engine/net/Reliable.h"
#include "engine/net/Socket.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/Timing.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/engine/net/NetTestSupport.h"

namespace test_socket {

using nettest::LocalPort;
using nettest::LoopbackIp;
using nettest::PollUntil;

// Text gathers here until something clears it. Several tests compare the whole string, so they
// clear it before a case whose output must stand alone.
std::string g_console;
void Record(const char* text) { g_console += text; }

// What the networking events carried.
struct SeenEvent {
    int type;
    double succeeded;
    double size;
};
std::vector<SeenEvent> g_events;
// Copies the numbers out while the dispatch call is running and keeps nothing of the map id. The
// same three keys are read for every event type, so a test should check just the fields its event
// really carries.
void RecordEvent(int32_t mapId) {
    g_events.push_back({static_cast<int>(dsmapvalues::MapReal(mapId, "type")),
                        dsmapvalues::MapReal(mapId, "succeeded"), dsmapvalues::MapReal(mapId, "size")});
}

// The engine clock, held still unless a test moves it.
uint64_t g_now = 0;
// One million counts a second makes g_now a count of microseconds: a time-out of 2000 ms is
// 2000000 on this clock.
bool FakeFrequency(uint64_t* frequency) {
    *frequency = 1000000;
    return true;
}
uint64_t FakeCounter() { return g_now; }
// The tick source is in milliseconds, so it is derived from the same g_now and the two clocks
// cannot drift apart.
uint64_t FakeTicks() { return g_now / 1000; }
const TimingClockSource kFakeClock{FakeFrequency, FakeCounter, FakeTicks};

// Captures the debug console and the events, runs a still clock, and restores
// the module state the tests touch.
class SocketTest : public ::testing::Test {
protected:
    // The fake clock goes in before Timing_Init, so the timing module initialises itself against
    // it. The module state is copied last, before the test body can change a setting such as
    // nonBlockingConnect or connectTimeoutMs.
    void SetUp() override {
        g_console.clear();
        g_events.clear();
        g_now = 0;
        Timing_SetClockSource(&kFakeClock);
        Timing_Init();
        previousHook = DebugOutput_SetHook(Record);
        previousDispatch = Network_SetEventDispatch(RecordEvent);
        saved = Socket_State();
    }
    // Runs after the test body's local sockets are destroyed, so those still close through
    // whatever call table the test installed. The table must be reset here because `ops` belongs
    // to the fixture and dies with it. Timing_Init runs again so that the module no longer builds
    // on the fake clock.
    void TearDown() override {
        Socket_State() = saved;
        NetHost_SetOps(nullptr);
        Network_SetEventDispatch(previousDispatch);
        DebugOutput_SetHook(previousHook);
        Timing_SetClockSource(nullptr);
        Timing_Init();
    }
    DebugOutputHook previousHook = nullptr;
    NetworkEventDispatch previousDispatch = nullptr;
    // A copy, not a reference: assigning it back in TearDown undoes each change a test made to the
    // shared module state.
    SocketModuleState saved;
    // Stubbed calls live as long as the sockets of a test that use them.
    NetHostOps ops{};
};

// Port 0 asks the system to pick a free port; LocalPort then tells which one it was.
NetAddress LoopbackAt(int32_t port) {
    NetAddress at;
    at.ip = LoopbackIp();
    at.port = static_cast<uint16_t>(port);
    return at;
}

// An engine server socket listening on 127.0.0.1 at a port the system picked.
struct EngineListener {
    znSocket socket{kSocketTcp};
    int32_t port = 0;
    // A constructor cannot use the fatal ASSERT macros, so a failed step just leaves port at 0.
    // Tests check for that before they use the listener.
    EngineListener() {
        if (socket.OpenForServer() != 0) return;
        if (socket.Bind(LoopbackAt(0)) != 0 || socket.Listen(8) != 0) return;
        port = LocalPort(socket.handle);
    }
    // The next accepted client as an engine socket with a receive buffer.
    znSocket* AcceptOne() {
        // The caller owns the returned socket and must delete it. Null comes back if no client
        // arrived within PollUntil's bound.
        int accepted = -1;
        PollUntil([&] {
            NetPollEntry entry;
            entry.fd = socket.handle;
            entry.wantRead = true;
            // Accept is tried only once the listener is readable. Calling it with nobody waiting
            // prints a would-block line, which would end up in g_console and upset tests that
            // compare the whole text. The poll itself does not wait; PollUntil does the repeating.
            if (NetHost().poll(&entry, 1, 0) != 1) return false;
            accepted = socket.Accept();
            return accepted >= 0;
        });
        if (accepted < 0) return nullptr;
        return new znSocket(accepted, kSocketTcp, true);
    }
};

// A port on which nothing listens.
int32_t DeadPort() {
    // Binding to port 0 yields a port that was free a moment ago, and closing the descriptor
    // without ever listening leaves nobody there, so a loopback connect to it is refused instead
    // of timing out.
    const int fd = NetHost_Posix().open(false);
    NetHost_Posix().bind(fd, LoopbackAt(0));
    const int32_t port = LocalPort(fd);
    NetHost_Posix().close(fd);
    return port;
}

// A bound UDP engine socket with a receive buffer of the given size.
struct DatagramSocket {
    znSocket socket{kSocketUdp};
    int32_t port = 0;
    // Binds through the POSIX table directly, so this step stays real even when a test has
    // installed stubs. The socket needs its buffer before ReceiveDatagrams can store anything.
    explicit DatagramSocket(int32_t capacity = kScriptRecvSize) {
        socket.Create();
        socket.AllocReceiveBuffer(capacity);
        NetHost_Posix().bind(socket.handle, LoopbackAt(0));
        port = LocalPort(socket.handle);
    }
};

// Reads what the socket has into `out` until `wanted` bytes arrived; `each`
// runs every round (the sender's flushing). Each round waits for the socket
// to become readable, within a bound.
template <typename Each>
bool ReadAll(znSocket& socket, std::string& out, size_t wanted, Each each) {
    std::vector<char> chunk(262144);
    // The round limit keeps a lost byte from hanging the test: with 5 ms per poll the idle wait
    // ends after about 500 seconds at worst.
    for (int round = 0; round < 100000 && out.size() < wanted; ++round) {
        each();
        NetPollEntry entry;
        entry.fd = socket.handle;
        entry.wantRead = true;
        // The result is ignored on purpose: the Recv loop below finds out whether there is data.
        // The short wait matters because `each` must run again even when nothing is readable, or a
        // sender with queued bytes would never get to flush them.
        NetHost_Posix().poll(&entry, 1, 5);
        for (;;) {
            const long n = socket.Recv(chunk.data(), static_cast<int32_t>(chunk.size()));
            // Zero or less ends the round, not the whole read: it covers both "nothing there yet"
            // and a closed peer, and the outer loop decides whether to go on.
            if (n <= 0) break;
            out.append(chunk.data(), static_cast<size_t>(n));
        }
    }
    // A read is not cut to `wanted`, so `out` can end up longer. Callers that need an exact length
    // compare it themselves.
    return out.size() >= wanted;
}
bool ReadAll(znSocket& socket, std::string& out, size_t wanted) {
    return ReadAll(socket, out, wanted, [] {});
}

TEST_F(SocketTest, NewSocketsStartFromTheirInitialValues) {
    znSocket socket(kSocketUdp);
    EXPECT_EQ(socket.handle, -1);
    EXPECT_EQ(socket.broadcastHandle, -1);
    EXPECT_EQ(socket.kind, kSocketUdp);
    EXPECT_EQ(socket.id, -1);
    EXPECT_EQ(socket.recvTimeoutMs, 120);
    EXPECT_EQ(socket.sendTimeoutMs, 120);
    EXPECT_EQ(socket.recvBuffer, nullptr);
    EXPECT_EQ(socket.ip[0], 0);
    EXPECT_EQ(socket.NoOp(), 0);
    // A capacity of zero is refused, so a socket never counts an empty buffer as allocated.
    EXPECT_FALSE(socket.AllocReceiveBuffer(0));

    // The third argument asks for a receive buffer at construction. The descriptor is -1 because
    // just the fields are under test.
    znSocket accepted(-1, kSocketTcp, true);
    EXPECT_NE(accepted.recvBuffer, nullptr);
    EXPECT_EQ(accepted.recvCapacity, kAcceptedRecvSize);

    // Create makes the kind's OS socket once.
    const int handle = socket.Create();
    ASSERT_GE(handle, 0);
    int type = 0;
    socklen_t length = sizeof type;
    // Asks the kernel for the type, so the check does not rest on the socket's own `kind` field.
    getsockopt(handle, SOL_SOCKET, SO_TYPE, &type, &length);
    EXPECT_EQ(type, SOCK_DGRAM);
    // A second Create hands back the existing descriptor. Opening a new one would leak the first.
    EXPECT_EQ(socket.Create(), handle);
}

TEST_F(SocketTest, ErrorTextsCoverTheTableAndNothingElse) {
    struct Case {
        int32_t code;
        const char* line;
    };
    // The last four rows must print nothing. 10062 sits right after the known 10061, so a lookup
    // that took the nearest entry or a range would be caught there.
    const Case cases[] = {
        {10004, "Error (WSAEINTR): interrupted system call\n"},
        {10035, "Error (WSAEWOULDBLOCK): operation would block\n"},
        {10042, "Error (WSAENOPROTOOPT): bad protocol option / protocol not available\n"},
        {10043, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
        {10060, "Error (WSAETIMEDOUT): Connection timed out.\n"},
        {10061, "Error (WSAECONNREFUSED): Connection refused.\n"},
        {10108, "Error (WSASERVICE_NOT_FOUND): (Winsock2)\n"},
        {0, ""},
        {kNetErrorOther, ""},
        {10062, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        g_console.clear();
        // Socket_ReportLastError takes no argument; the code reaches it through the stored last
        // error, which has to be set right before the call.
        NetHost_SetLastError(c.code);
        Socket_ReportLastError();
        EXPECT_EQ(g_console, c.line) << c.code;
    }
}

TEST_F(SocketTest, HexDumpPrintsSixteenBytesALine) {
    const uint8_t bytes[20] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
                               0x00, 0x2e, 'z', '9'};
    // Twenty bytes make one full line and one of four, whose offset 00000010 is 16 in hex. In the
    // text column 0x00 shows as a dot because it is not printable, while 0x2e shows as a dot
    // because it is one.
    Socket_HexDump(bytes, 20);
    EXPECT_EQ(g_console,
              "00000000 ::  41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50\t A B C D E F G H I J K L M N O P\n"
              "00000010 ::  00 2e 7a 39\t . . z 9\n");
    g_console.clear();
    // Zero length and a null pointer with a nonzero length both print nothing, not even an offset.
    Socket_HexDump(bytes, 0);
    Socket_HexDump(nullptr, 4);
    EXPECT_EQ(g_console, "");
}

namespace lookup {
std::vector<std::string> g_asked;
// Zero means the lookup succeeds. Any other value is returned as the resolver's error code, and
// the address is left unwritten.
int g_answer = 0;
int StubResolve(const char* host, uint32_t* ip) {
    g_asked.push_back(host);
    if (g_answer != 0) return g_answer;
    *ip = htonl(0x0A000001u);  // 10.0.0.1
    return 0;
}
}  // namespace lookup

TEST_F(SocketTest, OnlyLowerCaseLocalhostSkipsTheNameLookup) {
    // The table starts as a copy of the real calls and one entry is swapped, so the rest of the
    // socket code keeps working against the system.
    ops = NetHost_Posix();
    ops.resolve = lookup::StubResolve;
    NetHost_SetOps(&ops);
    lookup::g_asked.clear();
    lookup::g_answer = 0;

    struct Case {
        const char* host;
        const char* text;
        bool looksUp;
    };
    const Case cases[] = {
        {"localhost", "127.0.0.1", false},
        {"LOCALHOST", "10.0.0.1", true},
        {"192.168.1.20", "192.168.1.20", false},
        {"example.test", "10.0.0.1", true},
    };
    for (const Case& c : cases) {
        lookup::g_asked.clear();
        char text[16];
        EXPECT_TRUE(Socket_ResolveToText(c.host, text)) << c.host;
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(lookup::g_asked.size(), c.looksUp ? 1u : 0u) << c.host;
        if (c.looksUp) {
            EXPECT_EQ(lookup::g_asked[0], c.host);
        }
    }

    // A failing lookup: nothing resolves, its code is the last result, and a
    // connect or a datagram send to it gives -1 without making a socket.
    lookup::g_answer = -2;
    // Starts as "x" so that the check below proves the failing call emptied the text and did not
    // merely leave it alone.
    char text[16] = "x";
    EXPECT_FALSE(Socket_ResolveToText("nowhere", text));
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(Socket_State().lastResult, -2);
    znSocket socket(kSocketTcp);
    EXPECT_EQ(socket.Connect("nowhere", 80), -1);
    EXPECT_EQ(socket.handle, -1);
    EXPECT_EQ(socket.SendTo("nowhere", 80, "x", 1), -1);
    EXPECT_FALSE(Socket_ResolveToText(nullptr, text));
}

TEST_F(SocketTest, BlockingConnectExchangesBytesAndStaysNonBlocking) {
    EngineListener listener;
    ASSERT_NE(listener.port, 0);
    znSocket client(kSocketTcp);
    ASSERT_EQ(client.Connect("localhost", listener.port), 0) << g_console;
    ASSERT_NE(client.handle, -1);
    EXPECT_EQ(Socket_State().lastResult, 0);
    EXPECT_STREQ(client.ip, "127.0.0.1");
    EXPECT_EQ(client.port, listener.port);
    // The connect waited for its result, yet the descriptor must be non-blocking afterwards, since
    // later reads and sends run from the frame loop and may not stall it.
    EXPECT_NE(fcntl(client.handle, F_GETFL) & O_NONBLOCK, 0);

    znSocket* server = listener.AcceptOne();
    ASSERT_NE(server, nullptr);
    EXPECT_NE(fcntl(server->handle, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(server->peerAddressLength, 0);  // the accepted socket's own fields start fresh
    // 16 is the size of an IPv4 socket address. Accept records the length on the listening socket;
    // the new socket learns its peer only from FetchPeerAddress.
    EXPECT_EQ(listener.socket.peerAddressLength, 16);
    server->FetchPeerAddress();
    EXPECT_STREQ(server->ip, "127.0.0.1");
    // The peer's port is the one the system gave the client's end, not the port the client
    // connected to.
    EXPECT_EQ(server->remotePort, LocalPort(client.handle));

    EXPECT_EQ(client.SendBytes("ping", 4), 4);
    // TCP may deliver the four bytes in pieces, so the test waits for all of them before one
    // ReadAvailable call is expected to return 4.
    ASSERT_TRUE(PollUntil([&] { return server->BytesAvailable() == 4; }));
    EXPECT_EQ(server->ReadAvailable(kAcceptedRecvSize), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(server->recvBuffer), 4), "ping");

    EXPECT_EQ(server->SendBytes("pong!", 5), 5);
    std::string got;
    ASSERT_TRUE(ReadAll(client, got, 5));
    EXPECT_EQ(got, "pong!");

    delete server;
    client.Close();
    EXPECT_EQ(client.handle, -1);
    EXPECT_EQ(client.SendBytes("x", 1), -1);
    // A blocking connect reports through its return value alone. Network events belong to the
    // non-blocking path.
    EXPECT_EQ(g_events.size(), 0u);
}

TEST_F(SocketTest, RefusedBlockingConnectFailsAtOnceAndTheSocketCanConnectAgain) {
    // A time-out of 50 seconds would be plain to notice, so a quick failure must come from the
    // refusal itself.
    Socket_State().connectTimeoutMs = 50000;
    znSocket client(kSocketTcp);
    EXPECT_EQ(client.Connect("127.0.0.1", DeadPort()), -1);
    EXPECT_EQ(client.handle, -1);
    EXPECT_EQ(Socket_State().lastResult, -1);
    EXPECT_NE(g_console.find("Error (WSAECONNREFUSED): Connection refused.\n"), std::string::npos) << g_console;
    // The time-out line must be absent: a refusal and a time-out end in the same -1 and differ in
    // what they print.
    EXPECT_EQ(g_console.find("Socket timeout connecting"), std::string::npos);

    EngineListener listener;
    ASSERT_NE(listener.port, 0);
    EXPECT_EQ(client.Connect("127.0.0.1", listener.port), 0);
    EXPECT_NE(client.handle, -1);
}

namespace stubs {
// Reports that no descriptor is ready, so a pending connect never looks finished although the
// kernel may have completed it.
int PollNothing(NetPollEntry*, int, int) { return 0; }
// Sets the last error before it returns -1, because the caller reads the code from there to build
// its message.
int ConnectDenied(int, const NetAddress&) {
    NetHost_SetLastError(kNetErrorAccess);
    return -1;
}
}  // namespace stubs

TEST_F(SocketTest, BlockingConnectFailuresCloseTheSocket) {
    EngineListener listener;
    ASSERT_NE(listener.port, 0);
    struct Case {
        const char* name;
        int (*poll)(NetPollEntry*, int, int);
        int (*connect)(int, const NetAddress&);
        const char* line;
    };
    const Case cases[] = {
        {"no answer in time", stubs::PollNothing, nullptr, "Socket timeout connecting\n"},
        {"connect refused by the system", nullptr, stubs::ConnectDenied,
         "Error (0x    271d): Could not set socket option\n"},
    };
    for (const Case& c : cases) {
        ops = NetHost_Posix();
        if (c.poll) ops.poll = c.poll;
        if (c.connect) ops.connect = c.connect;
        NetHost_SetOps(&ops);
        g_console.clear();
        znSocket client(kSocketTcp);
        EXPECT_EQ(client.Connect("127.0.0.1", listener.port), -1) << c.name;
        EXPECT_EQ(client.handle, -1) << c.name;
        EXPECT_EQ(g_console, c.line) << c.name;
        // Back to the real calls before the next row rebuilds `ops`, so no stub carries over from
        // one case to the next.
        NetHost_SetOps(nullptr);
    }
}

TEST_F(SocketTest, NonBlockingConnectReportsThroughStep) {
    Socket_State().nonBlockingConnect = true;
    EngineListener listener;
    ASSERT_NE(listener.port, 0);

    // Accepted: success 1 from a later step.
    znSocket good(kSocketTcp);
    good.id = 3;
    // Zero here means the attempt has started, not that it succeeded. The outcome arrives later as
    // an event, and only if Step keeps being called.
    EXPECT_EQ(good.Connect("127.0.0.1", listener.port), 0);
    EXPECT_TRUE(good.connecting);
    EXPECT_TRUE(g_events.empty());
    ASSERT_TRUE(PollUntil([&] {
        good.Step();
        return !good.connecting;
    }));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].type, kNetworkEventNonBlockingConnect);
    EXPECT_EQ(g_events[0].succeeded, 1.0);
    EXPECT_NE(good.handle, -1);
    EXPECT_EQ(good.connectStart, 0);

    // Refused: success 0 at once, while the clock stands still.
    g_events.clear();
    znSocket refused(kSocketTcp);
    // Even a connect to a dead port starts with 0. The failure shows up in Step, and since g_now
    // does not move it cannot come from the time-out check.
    EXPECT_EQ(refused.Connect("127.0.0.1", DeadPort()), 0);
    ASSERT_TRUE(PollUntil([&] {
        refused.Step();
        return !refused.connecting;
    }));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].succeeded, 0.0);
    EXPECT_EQ(refused.handle, -1);

    // The socket connects again afterwards with a new OS socket.
    g_events.clear();
    // The failed attempt closed its descriptor and cleared `connecting`, so the same object can
    // start over without being rebuilt.
    EXPECT_EQ(refused.Connect("127.0.0.1", listener.port), 0);
    ASSERT_TRUE(PollUntil([&] {
        refused.Step();
        return !refused.connecting;
    }));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].succeeded, 1.0);
}

TEST_F(SocketTest, NonBlockingConnectTimesOutOnTheEngineClock) {
    Socket_State().nonBlockingConnect = true;
    Socket_State().connectTimeoutMs = 2000;
    EngineListener listener;
    ASSERT_NE(listener.port, 0);
    ops = NetHost_Posix();
    // The listener is real and the kernel may well connect, but Step learns of it through poll,
    // which now stays silent.
    ops.poll = stubs::PollNothing;  // the connect never completes
    NetHost_SetOps(&ops);

    // Starts at 5 seconds and not at 0, because connectStart reads 0 when no connect is running.
    // With a clock at 0 the next check could not tell a recorded start from an unset one.
    g_now = 5000000;
    znSocket client(kSocketTcp);
    EXPECT_EQ(client.Connect("127.0.0.1", listener.port), 0);
    EXPECT_EQ(client.connectStart, 5000000);
    g_now += 2000000;  // exactly the time-out: still waiting
    client.Step();
    EXPECT_TRUE(client.connecting);
    EXPECT_TRUE(g_events.empty());
    // Elapsed time is now 2000001 microseconds against a limit of 2000000. The comparison is
    // strict, so this one microsecond turns waiting into failure.
    g_now += 1;
    client.Step();
    EXPECT_FALSE(client.connecting);
    EXPECT_EQ(client.handle, -1);
    EXPECT_EQ(client.connectStart, 0);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].succeeded, 0.0);
    EXPECT_EQ(g_console, "");  // nothing is printed for a plain time-out
}

namespace scripted {
// A stream stub: `available` bytes wait; each receive gives at most `perRecv`.
int g_available = 0;
// Zero lifts the cap, so a receive is then limited just by the size asked for and by what waits.
int g_perRecv = 0;
std::vector<size_t> g_asked;
int Available(int) { return g_available; }
// Gives the smallest of the size asked for, the waiting bytes and the cap, then takes that off the
// waiting count. With 40 waiting, a cap of 10 and 18 asked for, it returns 10 and leaves 30. With
// nothing waiting it returns 0.
long Receive(int, void* bytes, size_t size) {
    g_asked.push_back(size);
    size_t n = size;
    if (n > static_cast<size_t>(g_available)) n = static_cast<size_t>(g_available);
    if (g_perRecv > 0 && n > static_cast<size_t>(g_perRecv)) n = static_cast<size_t>(g_perRecv);
    std::memset(bytes, 'x', n);
    g_available -= static_cast<int>(n);
    return static_cast<long>(n);
}
}  // namespace scripted

TEST_F(SocketTest, ReadAvailableBoundsEachReceiveAndStopsWhenDrained) {
    struct Case {
        int available;
        int perRecv;  // what the system hands out per receive (0: all asked)
        int32_t maxPerCall;
        int32_t expected;
        size_t receives;
    };
    const Case cases[] = {
        {40, 0, 18, 18, 1},     // a full receive ends the read
        {40, 10, 18, 10, 1},    // a short receive means drained: the rest waits for the next read
        {40, 0, 100, 40, 1},    // less than the bound: everything
        {0, 0, 18, 0, 1},       // nothing waiting: one receive finds nothing
        {36, 12, 12, 12, 1},    // a short system step equal to the bound ends it too
    };
    ops = NetHost_Posix();
    ops.bytesAvailable = scripted::Available;
    ops.recv = scripted::Receive;
    NetHost_SetOps(&ops);
    for (const Case& c : cases) {
        scripted::g_available = c.available;
        scripted::g_perRecv = c.perRecv;
        scripted::g_asked.clear();
        // Descriptor 7 was never opened here. That works because the stubs ignore the descriptor,
        // but no real call may be made on it.
        znSocket socket(7, kSocketTcp, true);
        EXPECT_EQ(socket.ReadAvailable(c.maxPerCall), c.expected) << c.available << "/" << c.perRecv;
        EXPECT_EQ(scripted::g_asked.size(), c.receives);
        // No single request may exceed the caller's bound, whatever the capacity of the buffer.
        for (size_t asked : scripted::g_asked) EXPECT_LE(asked, static_cast<size_t>(c.maxPerCall));
        // Cleared before the object is destroyed, so that its cleanup does not close a descriptor
        // that could belong to something else in the process.
        socket.handle = -1;  // not a real descriptor
    }

    znSocket noBuffer(7, kSocketTcp, false);
    scripted::g_available = 10;
    // Ten bytes are waiting, yet without a receive buffer the read gives 0 and does not touch
    // memory.
    EXPECT_EQ(noBuffer.ReadAvailable(18), 0);
    noBuffer.handle = -1;
}

TEST_F(SocketTest, ReadAvailableGrowsByTheShortfallAndMore) {
    EngineListener listener;
    ASSERT_NE(listener.port, 0);
    znSocket client(kSocketTcp);
    ASSERT_EQ(client.Connect("127.0.0.1", listener.port), 0);
    znSocket* server = listener.AcceptOne();
    ASSERT_NE(server, nullptr);
    // Replaces the buffer made at accept with a tiny one, so the 100 bytes cannot fit and the read
    // has to grow it.
    ASSERT_TRUE(server->AllocReceiveBuffer(16));

    std::string sent;
    for (int i = 0; i < 100; ++i) sent.push_back(static_cast<char>('a' + i % 26));
    EXPECT_EQ(client.SendBytes(sent.data(), 100), 100);
    ASSERT_TRUE(PollUntil([&] { return server->BytesAvailable() == 100; }));
    EXPECT_EQ(server->ReadAvailable(1000), 100);
    // The buffer grows by the missing 84 bytes plus 16384 spare, which makes 16484. The content
    // check that follows shows that growing loses or moves no byte.
    EXPECT_EQ(server->recvCapacity, 16 + (100 - 16) + 16384);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(server->recvBuffer), 100), sent);
    delete server;
}

TEST_F(SocketTest, DatagramsGrowTheBufferAndCarryTheSender) {
    DatagramSocket receiver(4096);
    DatagramSocket sender;
    ASSERT_NE(receiver.port, 0);

    struct Case {
        int32_t size;
        int32_t capacityAfter;
    };
    // The rows depend on their order, since the capacity carries over. 5000 exceeds 4096, so one
    // step gives 36864. A datagram of exactly 36864 then fits without growth, and 40000 needs one
    // more step, to 69632.
    const Case cases[] = {
        {100, 4096},
        {5000, 4096 + 32768},
        {4096 + 32768, 4096 + 32768},
        {40000, 4096 + 2 * 32768},  // grows in whole steps until it fits
    };
    for (const Case& c : cases) {
        g_events.clear();
        std::vector<uint8_t> bytes(static_cast<size_t>(c.size), 0x5a);
        // SendTo gives 0 when the whole datagram went out, not the number of bytes.
        ASSERT_EQ(sender.socket.SendTo("127.0.0.1", receiver.port, bytes.data(), c.size), 0);
        ASSERT_TRUE(PollUntil([&] { return receiver.socket.BytesAvailable() > 0; }));
        receiver.socket.ReceiveDatagrams();
        EXPECT_EQ(receiver.socket.recvCapacity, c.capacityAfter) << c.size;
        ASSERT_EQ(g_events.size(), 1u) << c.size;
        EXPECT_EQ(g_events[0].type, kNetworkEventData);
        EXPECT_EQ(g_events[0].size, c.size);
        EXPECT_STREQ(receiver.socket.ip, "127.0.0.1");
        // Receiving overwrites the socket's own ip and port fields with the sender's, so they hold
        // the source of the latest datagram.
        EXPECT_EQ(receiver.socket.port, sender.port);
    }
}

TEST_F(SocketTest, EmptyDatagramsDoNotStallTheQueue) {
    DatagramSocket receiver;
    DatagramSocket sender;
    // Loopback queues each datagram before sendto returns.
    const char* parts[] = {"", "abc", "", "de"};
    for (const char* part : parts)
        ASSERT_EQ(sender.socket.SendTo("127.0.0.1", receiver.port, part, static_cast<int32_t>(std::strlen(part))), 0);
    // One call must drain all four. An empty datagram yields a length of 0, and a loop that took
    // this for "nothing left" would stop at the first one.
    receiver.socket.ReceiveDatagrams();
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].size, 3);
    EXPECT_EQ(g_events[1].size, 2);
    char byte;
    // Proves the queue is empty: would-block is the error for no datagram, whereas a leftover one
    // would have given a length. Null is accepted for the sender's address and port.
    EXPECT_EQ(receiver.socket.RecvFrom(&byte, 1, nullptr, nullptr), -1);
    EXPECT_EQ(NetHost_LastError(), kNetErrorWouldBlock);
}

namespace flood {
int32_t g_datagramSize = 1;
int g_reads = 0;
// Never runs dry, so nothing but the reader's own limits can end the loop in ReceiveDatagrams.
int Available(int) { return g_datagramSize; }
long ReceiveFrom(int, void* bytes, size_t size, NetAddress* from) {
    ++g_reads;
    // Cuts the datagram to the buffer it is given, as a real datagram receive does.
    const size_t n = static_cast<size_t>(g_datagramSize) < size ? static_cast<size_t>(g_datagramSize) : size;
    std::memset(bytes, 1, n);
    from->ip = htonl(INADDR_LOOPBACK);
    from->port = 9;
    return static_cast<long>(n);
}
}  // namespace flood

TEST_F(SocketTest, ADatagramFloodIsReadInBoundedPortions) {
    ops = NetHost_Posix();
    ops.bytesAvailable = flood::Available;
    ops.recvFrom = flood::ReceiveFrom;
    NetHost_SetOps(&ops);
    struct Case {
        int32_t size;
        int reads;
    };
    // 4194304 / 20000 is just under 210, and the division rounds up. After 209 datagrams 4180000
    // bytes are read, still below the limit, so one more is taken and the total may pass it by
    // part of a datagram. At one byte each, 256 datagrams stay far below the byte limit.
    const Case cases[] = {
        {1, 256},                             // the datagram count bounds it
        {20000, (4194304 + 19999) / 20000},  // the byte count bounds it
    };
    for (const Case& c : cases) {
        flood::g_datagramSize = c.size;
        flood::g_reads = 0;
        g_events.clear();
        znSocket socket(7, kSocketUdp, false);
        socket.AllocReceiveBuffer(kScriptRecvSize);
        socket.ReceiveDatagrams();
        EXPECT_EQ(flood::g_reads, c.reads) << c.size;
        EXPECT_EQ(g_events.size(), static_cast<size_t>(c.reads));
        socket.handle = -1;
    }
}

namespace broadcast {
// Holds its own copy of the bytes, because the pointer passed to the send call need not outlive
// it.
struct Sent {
    int fd;
    NetAddress to;
    std::string bytes;
};
std::vector<Sent> g_sent;
std::vector<int> g_broadcastOn;
long g_result = -100;  // -100: all bytes
// Plays three outcomes through g_result: all bytes taken, a short count, or a failure with the
// last error set. Nothing leaves the machine.
long SendTo(int fd, const void* bytes, size_t size, const NetAddress& to) {
    g_sent.push_back({fd, to, std::string(static_cast<const char*>(bytes), size)});
    if (g_result == -100) return static_cast<long>(size);
    if (g_result < 0) NetHost_SetLastError(kNetErrorAccess);
    return g_result;
}
// Notes each switch to broadcasting, then passes the option on to the real call so the socket is
// truly configured.
int SetOption(int fd, NetOption option, int value) {
    if (option == NetOption::Broadcast && value == 1) g_broadcastOn.push_back(fd);
    return NetHost_Posix().setOption(fd, option, value);
}
int OpenFails(bool) {
    NetHost_SetLastError(kNetErrorTooManyFiles);
    return -1;
}
}  // namespace broadcast

TEST_F(SocketTest, BroadcastsGoToAllHostsFromTheirOwnSocket) {
    ops = NetHost_Posix();
    ops.sendTo = broadcast::SendTo;
    ops.setOption = broadcast::SetOption;
    NetHost_SetOps(&ops);
    broadcast::g_sent.clear();
    broadcast::g_broadcastOn.clear();

    struct Case {
        long result;
        int expected;
    };
    // The results are fixed codes: 0 for everything sent, -3 for a short send and -2 for a failed
    // one. The -3 is not the negated count of 3; sending 2 of 4 bytes in DatagramSendResults gives
    // -3 too.
    const Case cases[] = {{-100, 0}, {3, -3}, {-1, -2}};
    znSocket socket(kSocketUdp);
    // One socket object serves all rows and g_broadcastOn is not cleared between them, so the
    // count checked after the loop covers three sends.
    for (const Case& c : cases) {
        broadcast::g_result = c.result;
        broadcast::g_sent.clear();
        EXPECT_EQ(socket.SendBroadcast(6510, "hello", 5), c.expected);
        ASSERT_EQ(broadcast::g_sent.size(), 1u);
        EXPECT_EQ(broadcast::g_sent[0].fd, socket.broadcastHandle);
        // All bits set reads the same in either byte order, so this address needs no conversion.
        EXPECT_EQ(broadcast::g_sent[0].to.ip, 0xFFFFFFFFu);
        EXPECT_EQ(broadcast::g_sent[0].to.port, 6510);
        EXPECT_EQ(broadcast::g_sent[0].bytes, "hello");
    }
    // One broadcast socket, switched to broadcasting once; the socket's own
    // handle is not used for it.
    EXPECT_NE(socket.broadcastHandle, -1);
    EXPECT_EQ(socket.handle, -1);
    ASSERT_EQ(broadcast::g_broadcastOn.size(), 1u);
    EXPECT_EQ(broadcast::g_broadcastOn[0], socket.broadcastHandle);

    // Takes effect without another NetHost_SetOps, since the table was passed by pointer. A fresh
    // socket is needed because the first one already has its broadcast handle and would not open
    // another. The result -1 tells a missing socket from a failed send.
    ops.open = broadcast::OpenFails;
    znSocket other(kSocketUdp);
    broadcast::g_sent.clear();
    EXPECT_EQ(other.SendBroadcast(6510, "x", 1), -1);
    EXPECT_TRUE(broadcast::g_sent.empty());
}

TEST_F(SocketTest, DatagramSendResults) {
    DatagramSocket receiver;
    DatagramSocket sender;
    EXPECT_EQ(sender.socket.SendTo("localhost", receiver.port, "data", 4), 0);
    char bytes[8];
    char from[16];
    int32_t fromPort = 0;
    ASSERT_TRUE(PollUntil([&] { return receiver.socket.BytesAvailable() > 0; }));
    EXPECT_EQ(receiver.socket.RecvFrom(bytes, sizeof bytes, from, &fromPort), 4);
    EXPECT_STREQ(from, "127.0.0.1");
    EXPECT_EQ(fromPort, sender.port);

    ops = NetHost_Posix();
    ops.sendTo = broadcast::SendTo;
    NetHost_SetOps(&ops);
    // g_result is a plain global that keeps its value from earlier tests, so it is set before each
    // stubbed send.
    broadcast::g_result = 2;
    EXPECT_EQ(sender.socket.SendTo("127.0.0.1", receiver.port, "data", 4), -3);
    broadcast::g_result = -1;
    EXPECT_EQ(sender.socket.SendTo("127.0.0.1", receiver.port, "data", 4), -2);
}

TEST_F(SocketTest, WhatTheKernelDoesNotTakeGoesOutInOrderLater) {
    EngineListener listener;
    ASSERT_NE(listener.port, 0);
    znSocket client(kSocketTcp);
    ASSERT_EQ(client.Connect("127.0.0.1", listener.port), 0);
    znSocket* server = listener.AcceptOne();
    ASSERT_NE(server, nullptr);
    const int small = 65536;
    // A smaller send buffer makes the kernel refuse bytes sooner, which is what fills the engine's
    // own queue.
    setsockopt(client.handle, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    // Far more than both kernel buffers hold, in numbered chunks.
    constexpr int kChunks = 64;
    constexpr int kChunkSize = 65536;
    std::string sent;
    std::vector<char> chunk(kChunkSize);
    for (int i = 0; i < kChunks; ++i) {
        // Shifts the pattern by 7 for each chunk. The chunk size is a multiple of 256, so without
        // the shift all chunks would be identical and a swapped or repeated one would go unseen.
        for (int j = 0; j < kChunkSize; ++j) chunk[static_cast<size_t>(j)] = static_cast<char>((i * 7 + j) & 0xff);
        // Returns the full size even when the kernel took less; the rest waits in sendQueue. A
        // caller must not take the count as proof of delivery.
        ASSERT_EQ(client.SendBytes(chunk.data(), kChunkSize), kChunkSize);
        sent.append(chunk.data(), chunk.size());
    }
    EXPECT_GT(client.sendQueue.length, 0);

    // The per-frame step flushes the queue as the peer reads.
    std::string got;
    // Both ends live on one thread, so reading and flushing must alternate: the reads free kernel
    // space and client.Step fills it again from the queue. Without the step the transfer would
    // stall.
    ASSERT_TRUE(ReadAll(*server, got, sent.size(), [&] { client.Step(); }));
    EXPECT_EQ(got.size(), sent.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print 4 MB of binary data twice.
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(client.sendQueue.length, 0);
    EXPECT_FALSE(client.dropConnection);
    delete server;
}

TEST_F(SocketTest, AQueuedSendToAVanishedPeerDropsTheConnection) {
    EngineListener listener;
    ASSERT_NE(listener.port, 0);
    znSocket client(kSocketTcp);
    ASSERT_EQ(client.Connect("127.0.0.1", listener.port), 0);
    znSocket* server = listener.AcceptOne();
    ASSERT_NE(server, nullptr);
    const int small = 4096;
    setsockopt(client.handle, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    // Eight megabytes that nobody reads cannot fit in the kernel buffers, so a part is sure to
    // stay queued when the peer goes away.
    std::vector<char> big(8 * 1024 * 1024, 'q');
    ASSERT_EQ(client.SendBytes(big.data(), static_cast<int32_t>(big.size())), static_cast<long>(big.size()));
    ASSERT_GT(client.sendQueue.length, 0);

    // The peer resets the connection.
    server->SetHardClose();
    delete server;
    // The reset takes a moment to arrive, and flushing may still succeed until then. FlushSends
    // turns false once the connection is found lost.
    ASSERT_TRUE(PollUntil([&] { return !client.FlushSends(); }));
    EXPECT_TRUE(client.dropConnection);
    // The queued bytes are thrown away with the connection, and later sends fail at once instead
    // of filling a queue that can never drain.
    EXPECT_EQ(client.sendQueue.length, 0);
    EXPECT_EQ(client.SendBytes("x", 1), -1);
}

TEST_F(SocketTest, ServerSetUpByKind) {
    struct Case {
        int32_t kind;
        int result;
        int type;
    };
    // A web socket server rests on an ordinary stream socket. The kinds that cannot serve give -1
    // and leave no descriptor open, and they do so silently, as the empty console at the end
    // confirms.
    const Case cases[] = {
        {kSocketTcp, 0, SOCK_STREAM}, {kSocketWebSocket, 0, SOCK_STREAM}, {kSocketUdp, 0, SOCK_DGRAM},
        {kSocketBluetooth, -1, 0},    {3, -1, 0},                         {4, -1, 0},
        {5, -1, 0},
    };
    for (const Case& c : cases) {
        znSocket socket(c.kind);
        EXPECT_EQ(socket.OpenForServer(), c.result) << c.kind;
        if (c.result != 0) {
            EXPECT_EQ(socket.handle, -1);
            continue;
        }
        ASSERT_NE(socket.handle, -1);
        int type = 0;
        socklen_t length = sizeof type;
        getsockopt(socket.handle, SOL_SOCKET, SO_TYPE, &type, &length);
        EXPECT_EQ(type, c.type) << c.kind;
        EXPECT_NE(fcntl(socket.handle, F_GETFL) & O_NONBLOCK, 0);
    }
    EXPECT_EQ(g_console, "");
}

TEST_F(SocketTest, ServerSetUpFailuresPrintTheirLines) {
    EngineListener taken;
    ASSERT_NE(taken.port, 0);

    // A port in use: one retry with address reuse, then the second line.
    znSocket second(kSocketTcp);
    ASSERT_EQ(second.OpenForServer(), 0);
    // Address reuse does not help while another socket is still listening on the same address and
    // port, so the retry fails as well and both lines appear.
    EXPECT_EQ(second.Bind(LoopbackAt(taken.port)), -1);
    EXPECT_EQ(g_console,
              "Error (0x    2774): Can't bind port\n"
              "Setting SO_REUSEADDR and retrying...\n"
              "Error (0x    2774): Can't bind port even with SO_REUSEADDR\n");

    // A datagram socket cannot listen.
    g_console.clear();
    znSocket datagram(kSocketUdp);
    ASSERT_EQ(datagram.OpenForServer(), 0);
    EXPECT_LT(datagram.Listen(4), 0);
    EXPECT_EQ(g_console, "Error: Can't listen to socket\n");

    // Nobody waiting to be accepted.
    g_console.clear();
    EXPECT_EQ(taken.socket.Accept(), -1);
    EXPECT_EQ(g_console, "Error (WSAEWOULDBLOCK): operation would block\n");

    // Options on a socket that does not exist.
    g_console.clear();
    znSocket none(kSocketTcp);
    EXPECT_LT(none.SetHardClose(), 0);
    EXPECT_EQ(g_console, "Error (0x00002719): Could not set socket option\n");
    EXPECT_LT(none.SetTimeouts(300, 400), 0);
    // The wanted time-outs are stored even though applying them failed for lack of a descriptor.
    EXPECT_EQ(none.recvTimeoutMs, 300);
    EXPECT_EQ(none.sendTimeoutMs, 400);
}

TEST_F(SocketTest, StartingTheSocketLayerHappensOnce) {
    // Cleared by hand so that Socket_EnsureStarted has work to do even if an earlier test already
    // started the layer. TearDown puts the old value back.
    Socket_State().winsockReady = false;
    EXPECT_EQ(Winsock_Init(), 0);
    Socket_EnsureStarted();
    EXPECT_TRUE(Socket_State().winsockReady);
    Socket_EnsureStarted();
    EXPECT_TRUE(Socket_State().winsockReady);
    EXPECT_EQ(g_console, "");
}

TEST_F(SocketTest, SettingsComeFromTheEnvironmentOrTheSeam) {
    struct Case {
        const char* address;
        const char* maxBytes;
        uint32_t expectedAddress;  // network order
        int64_t expectedMax;
        bool complains;
    };
    // Null leaves a variable unset. 12 is accepted and 11 is not, so 12 is the smallest packet
    // limit allowed. A number with trailing text and a negative one are refused too. A refused
    // value prints a message and falls back to its default without affecting the other setting.
    const Case cases[] = {
        {nullptr, nullptr, 0, 16777216, false},
        {"127.0.0.1", "4096", htonl(INADDR_LOOPBACK), 4096, false},
        {"not an address", "12", 0, 12, true},
        {"10.1.2.3", "11", htonl(0x0A010203u), 16777216, true},
        {nullptr, "12abc", 0, 16777216, true},
        {nullptr, "-5", 0, 16777216, true},
    };
    for (const Case& c : cases) {
        g_console.clear();
        if (c.address) setenv("ENGINE_NET_LISTEN_ADDRESS", c.address, 1);
        else unsetenv("ENGINE_NET_LISTEN_ADDRESS");
        if (c.maxBytes) setenv("ENGINE_NET_MAX_PACKET_BYTES", c.maxBytes, 1);
        else unsetenv("ENGINE_NET_MAX_PACKET_BYTES");
        // Null makes the settings come from the environment again, so this has to follow the
        // setenv calls.
        Network_SetSettings(nullptr);
        EXPECT_EQ(Network_Settings().listenAddress, c.expectedAddress) << (c.address ? c.address : "-");
        EXPECT_EQ(Network_Settings().maxPacketBytes, c.expectedMax) << (c.maxBytes ? c.maxBytes : "-");
        EXPECT_EQ(!g_console.empty(), c.complains) << g_console;
    }
    // Environment variables belong to the whole process and would leak into later tests. The final
    // check for the default also needs them gone.
    unsetenv("ENGINE_NET_LISTEN_ADDRESS");
    unsetenv("ENGINE_NET_MAX_PACKET_BYTES");

    NetworkSettings chosen;
    chosen.maxPacketBytes = 64;
    Network_SetSettings(&chosen);
    EXPECT_EQ(Network_Settings().maxPacketBytes, 64);
    Network_SetSettings(nullptr);
    EXPECT_EQ(Network_Settings().maxPacketBytes, 16777216);
}

TEST_F(SocketTest, StepRunsTheHandshakeOnceTheConnectCompletes) {
    Socket_State().nonBlockingConnect = true;
    Socket_State().connectTimeoutMs = 2000;
    EngineListener listener;
    ASSERT_NE(listener.port, 0);
    struct Case {
        const char* name;
        bool handshakeWanted;  // a peer that never greets makes the handshake time out
        double succeeded;
    };
    const Case cases[] = {
        {"raw connect: the handshake step has nothing to do", false, 1.0},
        {"engine handshake with a silent peer", true, 0.0},
    };
    for (const Case& c : cases) {
        g_events.clear();
        znSocket client(kSocketTcp);
        // Marks a handshake stage to follow the connect, while handshakeWanted decides whether
        // there is anything to exchange in it.
        client.handshakeAfterConnect = true;
        client.handshakeWanted = c.handshakeWanted;
        ASSERT_EQ(client.Connect("127.0.0.1", listener.port), 0) << c.name;
        ASSERT_TRUE(PollUntil([&] {
            client.Step();
            return !client.connecting;
        })) << c.name;
        if (c.handshakeWanted) {
            EXPECT_TRUE(client.handshakeRunning) << c.name;
            // The connect itself has succeeded, but the event is held back until the handshake
            // ends, so scripts hear of one outcome and not two.
            EXPECT_TRUE(g_events.empty()) << c.name;
            // One microsecond past the 2000 ms limit, counted on the same still clock, so the
            // silent peer is given up on in the next step.
            g_now += 2000001;
            client.Step();
        }
        EXPECT_FALSE(client.handshakeRunning) << c.name;
        ASSERT_EQ(g_events.size(), 1u) << c.name;
        EXPECT_EQ(g_events[0].type, kNetworkEventNonBlockingConnect);
        EXPECT_EQ(g_events[0].succeeded, c.succeeded) << c.name;
        EXPECT_EQ(client.handle != -1, c.succeeded == 1.0) << c.name;
        // The connect completed in the listener's backlog without an accept. Taking and deleting
        // that connection keeps it from being left over for the next row; deleting null is
        // harmless if none came.
        delete listener.AcceptOne();
    }
}

namespace reliable {
// Builds a 12-byte header followed by the payload: checksum in bytes 0 to 3, type in byte 4,
// sequence in bytes 8 to 11, both numbers with the low byte first. Bytes 5 to 7 stay zero.
std::vector<uint8_t> DataDatagram(uint32_t sequence, const std::string& payload) {
    std::vector<uint8_t> bytes(12 + payload.size(), 0);
    bytes[4] = kRelyData;
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(sequence >> (8 * i));
    std::memcpy(bytes.data() + 12, payload.data(), payload.size());
    // Computed last, because it covers everything after its own four bytes. For "hello" that is 13
    // of the 17 bytes, and changing any of them afterwards would invalidate the datagram.
    const uint32_t crc = CRC32_Bytes(bytes.data() + 4, bytes.size() - 4);
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    return bytes;
}
}  // namespace reliable

TEST_F(SocketTest, ReliableSocketsDeliverOnlyThePayload) {
    // The state of the reliable layer is not part of what the fixture saves, so it is reset here
    // and again at the end. A remembered sequence number would otherwise make a new datagram look
    // like a repeat.
    Rely_Reset();
    DatagramSocket receiver;
    DatagramSocket sender;
    receiver.socket.reliable = true;
    receiver.socket.id = 5;
    const std::vector<uint8_t> data = reliable::DataDatagram(1, "hello");
    const std::vector<std::vector<uint8_t>> datagrams = {
        data,
        data,                        // a repeat: delivered once
        {'a', 'b', 'c'},             // too short for the header
        reliable::DataDatagram(2, "world!"),
    };
    for (const std::vector<uint8_t>& d : datagrams)
        ASSERT_EQ(sender.socket.SendTo("127.0.0.1", receiver.port, d.data(), static_cast<int32_t>(d.size())), 0);
    receiver.socket.ReceiveDatagrams();
    ASSERT_EQ(g_events.size(), 2u);
    // The size is that of "hello" alone: 5, not the 17 bytes on the wire. Four datagrams give two
    // events, and the malformed one in between does not stop "world!" from arriving.
    EXPECT_EQ(g_events[0].size, 5);
    EXPECT_EQ(g_events[1].size, 6);
    EXPECT_NE(g_console.find("RELY: malformed"), std::string::npos) << g_console;
    Rely_Reset();
}

}  // namespace test_socket
