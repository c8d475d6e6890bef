// The network built-ins over the socket table: handles and their reuse, the
// table limits and the error texts, configuration, sends (sizes clamped to the
// buffer, ports checked), name resolution, the networking event with its one
// shared map, and scripts destroying sockets and servers inside their own
// events. Peers are raw POSIX sockets on 127.0.0.1 at ports the OS picks.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/function/DsMap.h"
#include "engine/net/Network.h"
#include "engine/net/Reliable.h"
#include "engine/net/Server.h"
#include "engine/net/Socket.h"
#include "engine/platform/Fatal.h"
#include "engine/net/NetHost.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/net/NetTestSupport.h"

namespace test_network_builtins {

using builtincall::Real;
using builtincall::Text;
using Bytes = std::vector<uint8_t>;
using nettest::AsText;
using nettest::Packet;
using nettest::PollNetworkUntil;
using nettest::PutLE32;
using nettest::RawAccept;
using nettest::RawConnect;
using nettest::RawListen;
using nettest::RawRead;
using nettest::SendAll;

// ---------------------------------------------------------------------------
// What the networking events carried: every key of the map, numbers printed.

struct SeenEvent {
    // Lets tests compare which map each event used; after the event the map may have been cleared
    // or destroyed.
    int32_t mapId = -1;
    std::map<std::string, std::string> keys;
    // Copied while the event runs, because the engine's buffer is gone once the event is over.
    Bytes payload;  // the buffer's bytes of a data event

    // An absent key gives NaN, which equals nothing, so an EXPECT_EQ on it fails instead of
    // passing by chance. Use it for numeric keys only: std::stod throws on text such as an
    // address.
    double Number(const char* key) const {
        auto it = keys.find(key);
        return it == keys.end() ? std::nan("") : std::stod(it->second);
    }
    // The marker keeps an absent key apart from one that is present with empty text, which some
    // events really carry.
    std::string TextOf(const char* key) const {
        auto it = keys.find(key);
        return it == keys.end() ? "<absent>" : it->second;
    }
};
// Grows while events arrive, so a reference or pointer into it holds only until the next event is
// recorded or the list is cleared.
std::vector<SeenEvent> g_events;
// Plays the part of the script: it runs inside the dispatch, while the engine is still in the
// middle of posting the event. Tests use it to destroy sockets, servers or the map at that moment.
std::function<void(const SeenEvent&)> g_duringEvent;

// Installed as the event dispatch by the fixture. It copies the whole map into plain strings,
// since the map is cleared and filled again for the next event.
void RecordEvent(int32_t mapId) {
    SeenEvent seen;
    seen.mapId = mapId;
    if (CDS_HashMap* map = DsMap_Get(mapId)) {
        for (const DsMapNode* node = map->FirstNode(); node; node = map->NextNode(node)) {
            const char* key = node->entry.key.GetStringText();
            const ScriptValue& value = node->entry.value;
            // Stays empty for a value that is neither a number nor text, so the key is still
            // recorded.
            std::string text;
            if (value.Kind() == kKindReal) {
                char number[64];
                // 17 significant digits bring a double back unchanged through std::stod, while
                // whole numbers print without a decimal point: 6510 becomes 6510, as the exact key
                // comparisons expect.
                std::snprintf(number, sizeof number, "%.17g", value.real);
                text = number;
            } else if (value.GetStringText()) {
                text = value.GetStringText();
            }
            seen.keys[key ? key : "?"] = text;
        }
    }
    // When the type is absent, Number gives NaN and the comparison is false, so the buffer is
    // looked up for data events only.
    if (seen.Number("type") == kNetworkEventData) {
        const IBuffer* buffer = Buffer_Get(static_cast<int32_t>(seen.Number("buffer")));
        const double size = seen.Number("size");
        // Some tests post data events with made-up buffer ids. An id that names no buffer, or a
        // size outside 0 to the buffer's size, leaves the payload empty instead of reading past
        // the end; an absent size is NaN and fails the test for 0 as well.
        if (buffer && size >= 0 && size <= buffer->size)
            seen.payload.assign(buffer->data, buffer->data + static_cast<size_t>(size));
    }
    // Recorded before the callback runs, so the callback may destroy the map or the buffer without
    // harming the record.
    g_events.push_back(seen);
    if (g_duringEvent) g_duringEvent(g_events.back());
}

std::string g_console;
// Appends, so a message written in several pieces can still be found as one text.
void RecordConsole(const char* text) { g_console += text; }

// Looks at the error flag first, so text left over from an earlier error is not taken for a new
// one.
std::string LastError() {
    const char* text = error_last.GetStringText();
    return error_occurred && text ? text : "";
}

// ---------------------------------------------------------------------------
// Raw POSIX peers

// A port where nothing listens (bound once, then closed).
int32_t RefusedPort() {
    int32_t port = 0;
    const int fd = RawListen(&port);
    // Closing before the return is what makes later connects fail: an open listener would let them
    // into its queue even if nobody accepted them.
    if (fd >= 0) ::close(fd);
    return port;
}

// The local port of an engine socket.
int32_t LocalPort(const znSocket* socket) {
    // A null socket or a failed address query gives -1, so callers need only test that the port is
    // above 0.
    NetAddress local;
    if (!socket || NetHost().localAddress(socket->handle, &local) != 0) return -1;
    return local.port;
}

// ---------------------------------------------------------------------------
// The fixture: a table with only the network built-ins, events and console recorded.

class NetworkBuiltinsTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        // The recorders are globals and outlive a test, so each test has to begin by emptying
        // them.
        g_events.clear();
        g_duringEvent = nullptr;
        g_console.clear();
        previousHook_ = DebugOutput_SetHook(RecordConsole);
        previousDispatch_ = Network_SetEventDispatch(RecordEvent);
        // Saved whole before the two settings below change it, and put back in TearDown, so a test
        // may change the module's state freely through network_set_config.
        saved_ = Socket_State();
        // Connects block unless a test asks otherwise with network_set_config parameter 1, and
        // they give up after 5 seconds.
        Socket_State().nonBlockingConnect = false;
        Socket_State().connectTimeoutMs = 5000;
        // Emptied first so that the table holds the network built-ins alone; the registration test
        // counts its rows.
        Function_FreeTable();
        Function_Networking_Init();
    }
    void TearDown() override {
        // Cleared first: the callbacks often hold references to locals of the test that just
        // ended, and an event posted during the clean-up would use them.
        g_duringEvent = nullptr;
        for (int fd : fds_) ::close(fd);
        for (int32_t b : buffers_) Buffer_Free(b);
        // Runs while the recording hooks are still installed, so whatever the clean-up prints or
        // posts goes to the recorders and not to the previous hooks.
        Network_DestroyAll();
        Function_FreeTable();
        Socket_State() = saved_;
        Network_SetEventDispatch(previousDispatch_);
        DebugOutput_SetHook(previousHook_);
        QuietErrorsTest::TearDown();
    }

    // Hands the descriptor to the fixture, which closes it in TearDown, so a test must not close
    // it itself. A failed call's -1 passes through unrecorded, which lets the caller check the
    // result in the same expression.
    int Keep(int fd) {
        if (fd >= 0) fds_.push_back(fd);
        return fd;
    }

    // A fixed buffer holding the text's bytes.
    int32_t MakeBuffer(const std::string& text) {
        // Exactly as large as the text, without a zero byte, so the clamping tests know the limit:
        // MakeBuffer("0123456789") holds 10 bytes.
        const int32_t id = Buffer_Create(static_cast<int32_t>(text.size()), kBufferFixed, 1);
        IBuffer* buffer = Buffer_Get(id);
        // Callers pass the -1 on to the built-in under test, which then fails as for any unknown
        // buffer.
        if (!buffer) return -1;
        std::memcpy(buffer->data, text.data(), text.size());
        buffers_.push_back(id);
        return id;
    }

    // The range is checked before the table is indexed. A free entry and an entry that holds a
    // server both give null. The pointer is good only until the handle is destroyed, so tests ask
    // again instead of keeping it.
    znSocket* SocketOf(int32_t handle) {
        if (handle < 0 || handle >= kSocketTableSize || !Network_Table()[handle].inUse) return nullptr;
        return Network_Table()[handle].socket;
    }
    // The counterpart for servers; null also when the server was destroyed, for instance by a
    // script inside its own event.
    znServer* ServerOf(int32_t handle) {
        if (handle < 0 || handle >= kSocketTableSize || !Network_Table()[handle].inUse) return nullptr;
        return Network_Table()[handle].server;
    }

    // A TCP socket connected (raw, blocking) to a raw peer; the peer's fd.
    int ConnectedSocket(int32_t* handle) {
        // Works on one thread because the system completes the connection into the listener's
        // queue, so the connect returns before anyone has called accept. The raw form of connect
        // exchanges no greeting, and the peer's stream therefore starts with what the test sends.
        // On failure the result is -1, but the handle may already be set.
        int32_t port = 0;
        const int listenFd = Keep(RawListen(&port));
        *handle = static_cast<int32_t>(Real("network_create_socket", {kSocketTcp}));
        if (listenFd < 0 || *handle < 0) return -1;
        if (Real("network_connect_raw", {*handle, "127.0.0.1", port}) != 0) return -1;
        return Keep(RawAccept(listenFd));
    }

    // Servers, plain sockets and clients accepted by a server each take one entry, so this count
    // shows whether a failed call left something behind.
    int32_t UsedEntries() const {
        int32_t n = 0;
        for (int32_t i = 0; i < kSocketTableSize; ++i) n += Network_Table()[i].inUse ? 1 : 0;
        return n;
    }

    // Descriptors of the raw peers, owned by the fixture through Keep.
    std::vector<int> fds_;
    // Script buffers from MakeBuffer, freed in TearDown.
    std::vector<int32_t> buffers_;

private:
    DebugOutputHook previousHook_ = nullptr;
    NetworkEventDispatch previousDispatch_ = nullptr;
    // The module state as it was before SetUp changed it.
    SocketModuleState saved_;
};

// ---------------------------------------------------------------------------
// Registration, handles, limits

TEST_F(NetworkBuiltinsTest, TheModuleRegistersTheFifteenBuiltInsInOrderWithTheirCounts) {
    static const builtincall::Row kRows[] = {
        {"network_create_socket", 1},  {"network_create_socket_ext", 2}, {"network_create_server", 3},
        {"network_create_server_raw", 3}, {"network_connect", 3},     {"network_connect_raw", 3},
        {"network_send_packet", 3},    {"network_send_raw", 3},          {"network_send_broadcast", 4},
        {"network_send_udp", 5},       {"network_send_udp_raw", 5},      {"network_resolve", 1},
        {"network_destroy", 1},        {"network_set_timeout", 3},       {"network_set_config", 2},
    };
    builtincall::ExpectRegisteredRows(kRows);
    // The rows alone would not notice an extra built-in; the total does.
    EXPECT_EQ(g_BuiltinTable.count, 15);
}

TEST_F(NetworkBuiltinsTest, HandlesStartAtZeroAndAFreedHandleIsGivenOutAgain) {
    // The lowest free index is given out. After 0 is freed the next socket gets 0 again, and the
    // one after that gets 2, because 1 is still taken.
    EXPECT_EQ(Real("network_create_socket", {kSocketTcp}), 0);
    EXPECT_EQ(Real("network_create_socket", {kSocketUdp}), 1);
    builtincall::ExpectUndefined("network_destroy", {0});
    EXPECT_FALSE(Network_Table()[0].inUse);
    EXPECT_EQ(Real("network_create_socket", {kSocketTcp}), 0);
    EXPECT_EQ(Real("network_create_socket", {kSocketTcp}), 2);
    // The socket knows its handle and has the script receive buffer; UDP gets its OS socket at once.
    ASSERT_NE(SocketOf(1), nullptr);
    EXPECT_EQ(SocketOf(1)->id, 1);
    EXPECT_EQ(SocketOf(1)->recvCapacity, kScriptRecvSize);
    EXPECT_GE(SocketOf(1)->handle, 0);
    EXPECT_EQ(SocketOf(2)->handle, -1);  // TCP: made at connect time
    // Handles that name nothing are ignored.
    for (int32_t bad : {-1, 1024, 5000, 7}) builtincall::ExpectUndefined("network_destroy", {bad});
    // Handles 0, 1 and 2: of the four sockets made, the first was destroyed and the third took its
    // place.
    EXPECT_EQ(UsedEntries(), 3);
    EXPECT_FALSE(error_occurred);
}

TEST_F(NetworkBuiltinsTest, AFullTableRaisesEachCreatorsOwnText) {
    // TCP sockets have no OS socket until they connect, so filling the whole table uses up no
    // descriptors. Each result must equal i, which also shows that no entry is skipped.
    for (int32_t i = 0; i < kSocketTableSize; ++i) ASSERT_EQ(Real("network_create_socket", {kSocketTcp}), i);
    struct Case {
        const char* name;
        std::vector<builtincall::Arg> args;
        const char* text;
    };
    // The texts differ by a single space, any more for sockets and anymore for servers, and a
    // search for one does not match the other.
    const Case cases[] = {
        {"network_create_socket", {kSocketTcp}, "Cannot allocate any more sockets"},
        {"network_create_socket_ext", {kSocketUdp, 0}, "Cannot allocate any more sockets"},
        {"network_create_server", {kSocketTcp, 0, 4}, "Cannot allocate anymore sockets"},
        {"network_create_server_raw", {kSocketTcp, 0, 4}, "Cannot allocate anymore sockets"},
    };
    for (const Case& c : cases) {
        // Without the reset, the text of the row before could satisfy this one.
        Error_ResetState();
        EXPECT_EQ(Real(c.name, c.args), -1) << c.name;
        EXPECT_NE(LastError().find(c.text), std::string::npos) << c.name << ": " << LastError();
    }
    // The failed calls neither took an entry nor freed one.
    EXPECT_EQ(UsedEntries(), kSocketTableSize);
}

TEST_F(NetworkBuiltinsTest, ArgumentErrorsGiveTheirTextsAndResults) {
    // The one valid handle in this test, so 9, 1024 and -1 in the rows below name nothing.
    const int32_t socket = static_cast<int32_t>(Real("network_create_socket", {kSocketTcp}));
    ASSERT_EQ(socket, 0);
    struct Case {
        const char* name;
        std::vector<builtincall::Arg> args;
        double result;
        const char* text;  // null: no error
    };
    // A failure shows in two ways here. The connect calls with a wrong argument count or handle
    // raise an error but return 0, the same number as success, so the error is the only sign. A
    // port out of range returns -1 and raises nothing.
    const Case cases[] = {
        {"network_create_server", {kSocketTcp, 0, 1015},
         -1, "Maximum number of clients for server must be less than 1014 on this platform"},
        {"network_create_server_raw", {kSocketTcp, 0, 0}, -1,
         "Maximum number of clients for server cannot be less than 1"},
        {"network_create_server", {kSocketTcp, 0, -3}, -1,
         "Maximum number of clients for server cannot be less than 1"},
        {"network_create_socket", {kSocketBluetooth}, -1, "Error: Bluetooth not yet implemented"},
        {"network_create_socket_ext", {kSocketBluetooth, 0}, -1, "Error: Bluetooth not yet implemented"},
        {"network_create_server", {kSocketBluetooth, 0, 2}, -1, "Error: Bluetooth not yet implemented"},
        {"network_connect", {socket, "127.0.0.1"}, 0, "Illegal argument count"},
        {"network_connect", {-1, "127.0.0.1", 80}, 0, "Illegal socket index"},
        {"network_connect", {1024, "127.0.0.1", 80}, 0, "Illegal socket index"},
        {"network_connect_raw", {9, "127.0.0.1", 80}, 0, "Illegal socket index"},
        {"network_set_config", {5, 0}, -1, "network_set_config : unknown parameter"},
        {"network_set_config", {-1, 0}, -1, "network_set_config : unknown parameter"},
        // Ports outside 0..65535: -1, no error.
        {"network_create_socket_ext", {kSocketUdp, 65536}, -1, nullptr},
        {"network_create_server", {kSocketTcp, -1, 4}, -1, nullptr},
        {"network_connect", {socket, "127.0.0.1", 70000}, -1, nullptr},
        {"network_connect_raw", {socket, "127.0.0.1", -2}, -1, nullptr},
    };
    for (const Case& c : cases) {
        // Each row starts without an error, which the rows that expect none depend on.
        Error_ResetState();
        EXPECT_EQ(Real(c.name, c.args), c.result) << c.name;
        if (c.text) {
            EXPECT_NE(LastError().find(c.text), std::string::npos) << c.name << ": " << LastError();
        } else {
            EXPECT_FALSE(error_occurred) << c.name << ": " << LastError();
        }
    }
    EXPECT_EQ(UsedEntries(), 1);  // nothing above kept an entry
}

TEST_F(NetworkBuiltinsTest, SetConfigSetsTheModuleAndSocketOptions) {
    const int32_t udp = static_cast<int32_t>(Real("network_create_socket", {kSocketUdp}));
    ASSERT_GE(udp, 0);
    // The first argument picks the setting and decides what the second one means: 0 takes the
    // connect time-out in milliseconds, 1 takes a switch for non-blocking connects, while 2, 3 and
    // 4 take a socket handle.
    EXPECT_EQ(Real("network_set_config", {0, 1234}), 0);
    EXPECT_EQ(Socket_State().connectTimeoutMs, 1234);
    EXPECT_EQ(Real("network_set_config", {1, 1}), 0);
    EXPECT_TRUE(Socket_State().nonBlockingConnect);
    EXPECT_EQ(Real("network_set_config", {1, 0}), 0);
    EXPECT_FALSE(Socket_State().nonBlockingConnect);
    // Parameter 2 turns the reliable layer on for this one socket and parameter 3 turns it off
    // again; neither touches the module's state.
    EXPECT_EQ(Real("network_set_config", {2, udp}), 0);
    EXPECT_TRUE(SocketOf(udp)->reliable);
    EXPECT_EQ(Real("network_set_config", {3, udp}), 0);
    EXPECT_FALSE(SocketOf(udp)->reliable);
    EXPECT_EQ(Real("network_set_config", {4, udp}), 0);  // hard close on a socket with an OS handle
    // Handles naming nothing are ignored.
    for (int32_t bad : {-1, 1024, 77}) {
        EXPECT_EQ(Real("network_set_config", {2, bad}), 0);
        EXPECT_EQ(Real("network_set_config", {4, bad}), 0);
    }
    EXPECT_FALSE(error_occurred) << LastError();
}

TEST_F(NetworkBuiltinsTest, SetTimeoutAppliesToValidSocketsOnly) {
    const int32_t udp = static_cast<int32_t>(Real("network_create_socket", {kSocketUdp}));
    // The receive time-out comes before the send time-out; two different values would reveal a
    // swap.
    EXPECT_EQ(Real("network_set_timeout", {udp, 250, 300}), 0);
    EXPECT_EQ(SocketOf(udp)->recvTimeoutMs, 250);
    EXPECT_EQ(SocketOf(udp)->sendTimeoutMs, 300);
    // The next handle is free and -5 is out of range. Both still return 0, so a script cannot tell
    // from the result whether the time-out was applied.
    EXPECT_EQ(Real("network_set_timeout", {udp + 1, 250, 300}), 0);
    EXPECT_EQ(Real("network_set_timeout", {-5, 250, 300}), 0);
}

TEST_F(NetworkBuiltinsTest, ResolveGivesDottedTextOrNoText) {
    EXPECT_EQ(Text("network_resolve", {"localhost"}), "127.0.0.1");
    EXPECT_EQ(Text("network_resolve", {"10.1.2.3"}), "10.1.2.3");  // dotted text is not looked up
    // A lookup that fails (stubbed: no name service is reached).
    NetHostOps ops = NetHost_Posix();
    // Captures nothing, so that it converts to the table's function pointer. A nonzero result
    // stands for failure, and the ip is left unwritten.
    ops.resolve = [](const char*, uint32_t*) { return static_cast<int>(kNetErrorOther); };
    const NetHostOps* previous = NetHost_SetOps(&ops);
    EXPECT_EQ(Text("network_resolve", {"nowhere.invalid"}), "");
    // Put back before the local table goes out of scope, because the module keeps a pointer to it.
    NetHost_SetOps(previous);
}

// ---------------------------------------------------------------------------
// Sends

TEST_F(NetworkBuiltinsTest, SendPacketAddsTheHeaderAndSizesAreClampedToTheBuffer) {
    int32_t socket = -1;
    const int peer = ConnectedSocket(&socket);
    ASSERT_GE(peer, 0);
    const int32_t buffer = MakeBuffer("0123456789");
    struct Case {
        const char* name;
        int32_t size;
        double result;
        Bytes wire;
    };
    // A packet's result counts its 12-byte header: size 4 gives 16 and size 10 gives 22. Size 1000
    // is cut to the 10 bytes there are, again 22, and -7 is raised to 0, which sends the bare
    // header, 12. The raw form adds nothing, so 99 gives 10.
    const Case cases[] = {
        {"network_send_packet", 4, 16, Packet("0123")},
        {"network_send_packet", 10, 22, Packet("0123456789")},
        {"network_send_packet", 1000, 22, Packet("0123456789")},  // clamped to the buffer's 10 bytes
        {"network_send_packet", -7, 12, Packet("")},
        {"network_send_raw", 3, 3, Bytes{'0', '1', '2'}},
        {"network_send_raw", 99, 10, Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real(c.name, {socket, buffer, c.size}), c.result) << c.name << " " << c.size;
        // Reads exactly what this row should have sent. A surplus byte would stay in the stream
        // and break the comparison of the next row.
        EXPECT_EQ(RawRead(peer, c.wire.size()), c.wire) << c.name << " " << c.size;
    }
    // A handle or buffer that names nothing: -1, no error.
    EXPECT_EQ(Real("network_send_packet", {socket + 1, buffer, 4}), -1);
    EXPECT_EQ(Real("network_send_packet", {socket, buffer + 100, 4}), -1);
    EXPECT_EQ(Real("network_send_raw", {-1, buffer, 4}), -1);
    EXPECT_FALSE(error_occurred) << LastError();
}

TEST_F(NetworkBuiltinsTest, UdpSendsReachABoundSocketAsDataEventsWithTheSendersAddress) {
    // Port 0 lets the system choose, and LocalPort then reads the number back from the OS socket.
    const int32_t receiver = static_cast<int32_t>(Real("network_create_socket_ext", {kSocketUdp, 0}));
    const int32_t sender = static_cast<int32_t>(Real("network_create_socket", {kSocketUdp}));
    ASSERT_GE(receiver, 0);
    ASSERT_GE(sender, 0);
    const int32_t port = LocalPort(SocketOf(receiver));
    ASSERT_GT(port, 0);
    const int32_t buffer = MakeBuffer("hello");
    // 12 bytes of header and 5 of payload. The raw send below returns 5, yet both arrive as the
    // same 5-byte event, because the receiver strips the header where there is one.
    EXPECT_EQ(Real("network_send_udp", {sender, "127.0.0.1", port, buffer, 5}), 17);
    EXPECT_EQ(Real("network_send_udp_raw", {sender, "localhost", port, buffer, 500}), 5);  // clamped
    // The two refused sends put nothing on the wire: one has a port above 65535, the other a
    // buffer that does not exist.
    EXPECT_EQ(Real("network_send_udp", {sender, "127.0.0.1", 65536, buffer, 5}), -1);
    EXPECT_EQ(Real("network_send_udp_raw", {sender, "127.0.0.1", port, buffer + 50, 5}), -1);
    ASSERT_TRUE(PollNetworkUntil([] { return g_events.size() >= 2; }));
    // Asked after the sends, when the sender has a port in any case: a UDP socket that was not
    // bound before gets one with its first send.
    const int32_t senderPort = LocalPort(SocketOf(sender));
    for (const SeenEvent& e : g_events) {
        EXPECT_EQ(e.Number("type"), kNetworkEventData);
        EXPECT_EQ(e.Number("id"), receiver);
        EXPECT_EQ(e.Number("size"), 5);
        EXPECT_EQ(AsText(e.payload), "hello");
        EXPECT_EQ(e.TextOf("ip"), "127.0.0.1");
        EXPECT_EQ(e.Number("port"), senderPort);
    }
    // The buffer lived only for the event.
    EXPECT_EQ(Buffer_Get(static_cast<int32_t>(g_events[0].Number("buffer"))), nullptr);
}

TEST_F(NetworkBuiltinsTest, BroadcastChecksTheBufferFirstAndReturnsTheSize) {
    // Static so that the stub below can reach them without a capture.
    static int g_broadcasts = 0;
    static uint32_t g_to = 0;
    // A static keeps its value when the test is repeated in one process, so it has to start from 0
    // again.
    g_broadcasts = 0;
    NetHostOps ops = NetHost_Posix();
    // Records the call and claims that everything was sent, so no broadcast leaves the machine.
    ops.sendTo = [](int, const void*, size_t size, const NetAddress& to) -> long {
        ++g_broadcasts;
        g_to = to.ip;
        return static_cast<long>(size);
    };
    const NetHostOps* previous = NetHost_SetOps(&ops);
    const int32_t udp = static_cast<int32_t>(Real("network_create_socket", {kSocketUdp}));
    const int32_t buffer = MakeBuffer("ping!");
    EXPECT_EQ(Real("network_send_broadcast", {udp, 6510, buffer, 5}), 5);
    // Cut to the buffer's 5 bytes, and the result is the cut size, not the 64 asked for.
    EXPECT_EQ(Real("network_send_broadcast", {udp, 6510, buffer, 64}), 5);
    EXPECT_EQ(g_broadcasts, 2);
    EXPECT_EQ(g_to, 0xFFFFFFFFu);
    EXPECT_FALSE(error_occurred);
    // A buffer that is not there raises its error even before the handle is looked at.
    EXPECT_EQ(Real("network_send_broadcast", {udp + 40, 6510, buffer + 40, 5}), -1);
    EXPECT_NE(LastError().find("Illegal Buffer ID"), std::string::npos) << LastError();
    // Cleared so that the check further down shows that the next two calls raise no error of their
    // own.
    Error_ResetState();
    // With a real buffer, an unknown handle gives a silent -1, and so does a port above 65535.
    EXPECT_EQ(Real("network_send_broadcast", {udp + 40, 6510, buffer, 5}), -1);
    EXPECT_EQ(Real("network_send_broadcast", {udp, 65536, buffer, 5}), -1);
    EXPECT_FALSE(error_occurred);
    // Still the two from before: none of the three refused calls reached the host's send.
    EXPECT_EQ(g_broadcasts, 2);
    NetHost_SetOps(previous);
}

// ---------------------------------------------------------------------------
// The networking event

TEST_F(NetworkBuiltinsTest, EveryEventShowsTheSameMapClearedInBetween) {
    // The first handle in an empty table is 0, and the exact key lists below count on that.
    const int32_t socket = static_cast<int32_t>(Real("network_create_socket", {kSocketTcp}));
    znSocket* engineSocket = SocketOf(socket);
    ASSERT_NE(engineSocket, nullptr);
    // Written by hand because this socket never connects: data and connect events take their ip
    // and port from the socket itself.
    std::snprintf(engineSocket->ip, sizeof engineSocket->ip, "%s", "127.0.0.1");
    engineSocket->port = 4321;
    // The arguments show up in the map as id 3, the socket, port 6510, other_port 50123 and the
    // ip; the last one selects connect or disconnect.
    Network_PostEvent(3, socket, 6510, 50123, "10.0.0.9", true);
    Network_PostEvent(3, socket, 6510, 50123, "10.0.0.9", false);
    Network_PostDataEvent(socket, 17, 9);
    Network_PostConnectResult(socket, false);
    ASSERT_EQ(g_events.size(), 4u);
    for (const SeenEvent& e : g_events) EXPECT_EQ(e.mapId, g_events[0].mapId);
    EXPECT_EQ(Network_EventMap(), g_events[0].mapId);
    using Keys = std::map<std::string, std::string>;
    EXPECT_EQ(g_events[0].keys, (Keys{{"type", "1"}, {"id", "3"}, {"socket", "0"}, {"port", "6510"},
                                      {"other_port", "50123"}, {"ip", "10.0.0.9"}}));
    EXPECT_EQ(g_events[1].Number("type"), kNetworkEventDisconnect);
    // The whole map is compared, so a leftover would show: socket and other_port were set by the
    // two events before and must be gone.
    EXPECT_EQ(g_events[2].keys, (Keys{{"type", "3"}, {"id", "0"}, {"buffer", "17"}, {"size", "9"},
                                      {"ip", "127.0.0.1"}, {"port", "4321"}}));
    // This event carries the same handle twice, under socket and under id.
    EXPECT_EQ(g_events[3].keys, (Keys{{"type", "4"}, {"socket", "0"}, {"id", "0"}, {"succeeded", "0"},
                                      {"ip", "127.0.0.1"}, {"port", "4321"}}));
}

TEST_F(NetworkBuiltinsTest, AMapAScriptDestroyedIsMadeAnewAndTheScriptsNewMapIsLeftAlone) {
    int32_t scriptMap = -1;
    g_duringEvent = [&scriptMap](const SeenEvent& e) {
        // Acts in the first event only; the second one has to find the script's new map in place.
        if (scriptMap >= 0) return;
        DsMap_Destroy(e.mapId);
        scriptMap = DsMap_Create();  // likely in the freed slot
        DsMap_AddReal(scriptMap, "mine", 1.0);
    };
    Network_PostConnectResult(0, true);
    Network_PostConnectResult(0, true);
    ASSERT_EQ(g_events.size(), 2u);
    ASSERT_GE(scriptMap, 0);
    // If the engine trusted its old id just because some map answers to it, it would clear and
    // fill the script's map. Both the different id here and the untouched size of 1 below rule
    // that out.
    EXPECT_NE(g_events[1].mapId, scriptMap);
    EXPECT_EQ(g_events[1].Number("type"), kNetworkEventNonBlockingConnect);
    CDS_HashMap* mine = DsMap_Get(scriptMap);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->Size(), 1);
    // The test made this map itself, so it has to destroy it as well.
    DsMap_Destroy(scriptMap);
    // Forgotten (every map destroyed at shut-down): the next event makes a new map.
    Network_ForgetEventMap();
    EXPECT_EQ(Network_EventMap(), -1);
    Network_PostConnectResult(0, true);
    EXPECT_GE(Network_EventMap(), 0);
    EXPECT_NE(DsMap_Get(Network_EventMap()), nullptr);
}

// Whatever a script did to async_load in one event, the next event's map is
// the one a fresh fill makes: its own keys only, in the same order.
TEST_F(NetworkBuiltinsTest, AnEventAfterAScriptChangedTheMapShowsOnlyItsOwnKeysInTheirOrder) {
    // Each change is made to the live map from inside an event, as a script would do it.
    struct Case {
        const char* name;
        std::function<void(CDS_HashMap*)> change;
    };
    // Returns a value that owns its string, so whoever calls this has to free it after handing it
    // to the map.
    auto key = [](const char* text) {
        ScriptValue k{};
        k.SetNewString(text);
        return k;
    };
    const Case cases[] = {
        {"untouched", [](CDS_HashMap*) {}},
        {"a key added", [&](CDS_HashMap* map) {
             ScriptValue k = key("extra"), v{};
             v.SetReal(5);
             map->Add(k, v);
             k.Free();
         }},
        {"a key deleted", [&](CDS_HashMap* map) {
             ScriptValue k = key("ip");
             map->Delete(k);
             k.Free();
         }},
        {"a value replaced", [&](CDS_HashMap* map) {
             ScriptValue k = key("type"), v{};
             v.SetNewString("changed");
             map->Replace(k, v);
             k.Free();
             v.Free();
         }},
        {"emptied and refilled in another order", [&](CDS_HashMap* map) {
             // The entries are copied out first, because the nodes and their values are gone after
             // Clear. Adding them back from the last to the first gives the same keys and values
             // with a different insertion history.
             std::vector<std::pair<ScriptValue, ScriptValue>> entries;
             for (const DsMapNode* n = map->FirstNode(); n; n = map->NextNode(n)) {
                 entries.emplace_back(ScriptValue{}, ScriptValue{});
                 entries.back().first.CopyFrom(n->entry.key);
                 entries.back().second.CopyFrom(n->entry.value);
             }
             map->Clear();
             for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                 map->Add(it->first, it->second);
                 // The map goes on without these copies, so they are freed here.
                 it->first.Free();
                 it->second.Free();
             }
         }},
    };
    // Lists the keys as the map walks them, which is the order a script sees. A missing map gives
    // an empty list, and the comparison then fails without a crash.
    auto order = [](int32_t mapId) {
        std::vector<std::string> keys;
        CDS_HashMap* map = DsMap_Get(mapId);
        for (const DsMapNode* n = map ? map->FirstNode() : nullptr; n; n = map->NextNode(n))
            keys.emplace_back(n->entry.key.GetStringText());
        return keys;
    };
    // The order of a map filled from nothing.
    Network_ForgetEventMap();
    Network_PostDataEvent(0, 17, 9);
    // The reference for all rows: the order after filling a new map. A data event has six keys:
    // type, id, buffer, size, ip and port.
    const std::vector<std::string> fresh = order(Network_EventMap());
    ASSERT_EQ(fresh.size(), 6u);
    for (const Case& c : cases) {
        g_events.clear();
        bool changed = false;
        // The change is made once, in the first event of the row. The second event gets a callback
        // that only looks.
        g_duringEvent = [&](const SeenEvent& e) {
            if (changed) return;
            changed = true;
            c.change(DsMap_Get(e.mapId));
        };
        Network_PostDataEvent(0, 17, 9);
        std::vector<std::string> seenOrder;
        // The order has to be read while the second event runs, when a script would see it.
        g_duringEvent = [&](const SeenEvent& e) { seenOrder = order(e.mapId); };
        // A different buffer and size from the first event, so values left over from it, 17 and 9,
        // would be noticed.
        Network_PostDataEvent(0, 18, 10);
        ASSERT_EQ(g_events.size(), 2u) << c.name;
        EXPECT_EQ(seenOrder, fresh) << c.name;
        EXPECT_EQ(g_events[1].Number("type"), kNetworkEventData) << c.name;
        EXPECT_EQ(g_events[1].Number("buffer"), 18) << c.name;
        EXPECT_EQ(g_events[1].Number("size"), 10) << c.name;
        // No socket is made in this test, so there is no address to give. The key must still be
        // there with empty text; a missing key would read as <absent>.
        EXPECT_EQ(g_events[1].TextOf("ip"), "") << c.name;
        EXPECT_EQ(g_events[1].keys.size(), 6u) << c.name;
    }
    // The last callback refers to locals of a finished pass of the loop.
    g_duringEvent = nullptr;
}

TEST_F(NetworkBuiltinsTest, PacketsFromAPeerArriveAsDataEventsInOrder) {
    int32_t socket = -1;
    const int peer = ConnectedSocket(&socket);
    ASSERT_GE(peer, 0);
    // Both packets go out in one write, so the engine may get them in a single read and has to
    // split them by the lengths in their headers.
    Bytes both = Packet("first");
    const Bytes second = Packet("second!");
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_TRUE(SendAll(peer, both));
    ASSERT_TRUE(PollNetworkUntil([] { return g_events.size() >= 2; }));
    EXPECT_EQ(AsText(g_events[0].payload), "first");
    EXPECT_EQ(AsText(g_events[1].payload), "second!");
    EXPECT_EQ(g_events[0].Number("id"), socket);
}

TEST_F(NetworkBuiltinsTest, AScriptDestroyingItsSocketInItsOwnEventStopsTheDelivery) {
    int32_t socket = -1;
    const int peer = ConnectedSocket(&socket);
    ASSERT_GE(peer, 0);
    // The handle is captured by value. The destroy happens while the socket is still delivering,
    // with more packets possibly waiting in what it has already read.
    g_duringEvent = [socket](const SeenEvent&) { builtincall::ExpectUndefined("network_destroy", {socket}); };
    Bytes three;
    for (const char* text : {"a", "b", "c"}) {
        const Bytes p = Packet(text);
        three.insert(three.end(), p.begin(), p.end());
    }
    EXPECT_TRUE(SendAll(peer, three));
    ASSERT_TRUE(PollNetworkUntil([] { return !g_events.empty(); }));
    // Gives the packets b and c the chance to turn up; without these polls a late second event
    // would go unnoticed.
    for (int i = 0; i < 5; ++i) Network_Poll();
    EXPECT_EQ(g_events.size(), 1u);
    EXPECT_FALSE(Network_Table()[socket].inUse);
    // The peer sees the connection closed.
    EXPECT_TRUE(RawRead(peer, 1).empty());
    // The freed handle is given out again.
    EXPECT_EQ(Real("network_create_socket", {kSocketTcp}), socket);
}

TEST_F(NetworkBuiltinsTest, NonBlockingConnectsReportThroughTheConnectEvent) {
    int32_t port = 0;
    const int listenFd = Keep(RawListen(&port));
    ASSERT_GE(listenFd, 0);
    ASSERT_EQ(Real("network_set_config", {1, 1}), 0);
    const int32_t good = static_cast<int32_t>(Real("network_create_socket", {kSocketTcp}));
    const int32_t refused = static_cast<int32_t>(Real("network_create_socket", {kSocketTcp}));
    const int32_t refusedPort = RefusedPort();
    // With non-blocking connects 0 means started, not connected, so the call to the port that
    // refuses gives 0 as well.
    EXPECT_EQ(Real("network_connect_raw", {good, "127.0.0.1", port}), 0);
    EXPECT_EQ(Real("network_connect_raw", {refused, "127.0.0.1", refusedPort}), 0);
    EXPECT_TRUE(g_events.empty());  // reported from the poll, not from the call
    ASSERT_TRUE(PollNetworkUntil([] { return g_events.size() >= 2; }));
    // The two results may come in either order, so they are looked up by socket. The pointers into
    // g_events stay good because no poll runs after this.
    std::map<int32_t, const SeenEvent*> bySocket;
    for (const SeenEvent& e : g_events) bySocket[static_cast<int32_t>(e.Number("socket"))] = &e;
    ASSERT_TRUE(bySocket.count(good) && bySocket.count(refused));
    EXPECT_EQ(bySocket[good]->Number("type"), kNetworkEventNonBlockingConnect);
    EXPECT_EQ(bySocket[good]->Number("succeeded"), 1);
    EXPECT_EQ(bySocket[good]->Number("id"), good);
    EXPECT_EQ(bySocket[good]->TextOf("ip"), "127.0.0.1");
    EXPECT_EQ(bySocket[good]->Number("port"), port);
    // Refused at once, not after the connect time-out.
    EXPECT_EQ(bySocket[refused]->Number("succeeded"), 0);
    EXPECT_EQ(bySocket[refused]->Number("port"), refusedPort);
}

TEST_F(NetworkBuiltinsTest, ABlockingConnectToANonListeningPortFailsAtOnce) {
    const int32_t socket = static_cast<int32_t>(Real("network_create_socket", {kSocketTcp}));
    // Both forms must report the refusal as a negative result, the second before any greeting
    // could be exchanged.
    EXPECT_LT(Real("network_connect_raw", {socket, "127.0.0.1", RefusedPort()}), 0);
    EXPECT_LT(Real("network_connect", {socket, "127.0.0.1", RefusedPort()}), 0);
    // The socket can connect again afterwards.
    int32_t port = 0;
    const int listenFd = Keep(RawListen(&port));
    EXPECT_EQ(Real("network_connect_raw", {socket, "127.0.0.1", port}), 0);
    // Accepting on the other side proves that a connection was really made, beyond the result of
    // 0.
    EXPECT_GE(Keep(RawAccept(listenFd)), 0);
}

}  // namespace test_network_builtins

namespace test_network_builtins {

// ---------------------------------------------------------------------------
// Servers through the built-ins

// The port a server's listening socket was given.
int32_t ServerPort(const znServer* server) { return server ? LocalPort(server->listener) : -1; }

// The types in the order the events arrived.
std::vector<double> EventTypes() {
    std::vector<double> types;
    for (const SeenEvent& e : g_events) types.push_back(e.Number("type"));
    return types;
}

TEST_F(NetworkBuiltinsTest, ServersTakeUpToTheMaximumOfClients) {
    // The largest number allowed has to be accepted without an error, the other side of the limit
    // that the argument test checks.
    const int32_t server = static_cast<int32_t>(Real("network_create_server", {kSocketTcp, 0, kServerMaxClients}));
    ASSERT_GE(server, 0);
    EXPECT_FALSE(error_occurred) << LastError();
    ASSERT_NE(ServerOf(server), nullptr);
    EXPECT_EQ(ServerOf(server)->maxClients, kServerMaxClients);
    EXPECT_EQ(ServerOf(server)->id, server);
    // The listening socket carries its server's handle but is not itself entered in the table: the
    // entry holds the server, and its socket pointer stays null.
    EXPECT_EQ(ServerOf(server)->listener->id, server);
    EXPECT_EQ(Network_Table()[server].socket, nullptr);
    // Kinds that cannot serve give -1 and keep no entry.
    EXPECT_EQ(Real("network_create_server", {3, 0, 4}), -1);
    EXPECT_EQ(Real("network_create_server_raw", {5, 0, 4}), -1);
    EXPECT_EQ(UsedEntries(), 1);
}

TEST_F(NetworkBuiltinsTest, ASecondClientOfAOneClientServerIsToldBye) {
    const int32_t server = static_cast<int32_t>(Real("network_create_server", {kSocketTcp, 0, 1}));
    const int32_t port = ServerPort(ServerOf(server));
    ASSERT_GT(port, 0);
    const int first = Keep(RawConnect(port));
    ASSERT_GE(first, 0);
    // Waits until the first client holds the only place, so the second one is certain to be the
    // one turned away.
    ASSERT_TRUE(PollNetworkUntil([&] { return ServerOf(server)->clientCount == 1; }));
    const int second = Keep(RawConnect(port));
    ASSERT_GE(second, 0);
    ASSERT_TRUE(PollNetworkUntil([] { return g_console.find("Client Refused: 127.0.0.1") != std::string::npos; }));
    // Asks for one byte more than the farewell has. Getting just the farewell shows that nothing
    // follows it and that the connection was closed.
    const Bytes bye = RawRead(second, kFarewellSize + 1);  // then the server closes it
    EXPECT_EQ(AsText(bye), "TK:BYE");
    EXPECT_EQ(ServerOf(server)->clientCount, 1);
    // The first got the greeting with its zero byte.
    const Bytes greeting = RawRead(first, kGreetingSize);
    // Compared as bytes because the greeting's last byte is zero, which a comparison of C strings
    // would not see.
    EXPECT_EQ(greeting, Bytes(kGreeting, kGreeting + kGreetingSize));
    EXPECT_EQ(UsedEntries(), 2);  // the server and its one client
}

TEST_F(NetworkBuiltinsTest, ABlockingHandshakeConnectToOwnServerSeesTheServersEventFirst) {
    const int32_t server = static_cast<int32_t>(Real("network_create_server", {kSocketTcp, 0, 4}));
    const int32_t port = ServerPort(ServerOf(server));
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {kSocketTcp}));
    ASSERT_GT(port, 0);
    ASSERT_GE(client, 0);
    // Client and server share this one thread, so the connect has to serve the server while it
    // waits. Otherwise the greeting would never be sent and the call would run into its time-out.
    EXPECT_EQ(Real("network_connect", {client, "127.0.0.1", port}), 0);
    // Performed from inside network_connect, while the client waited for the answer.
    ASSERT_EQ(g_events.size(), 1u);
    // A copy, since later events make the list grow and a reference into it would not survive
    // that.
    const SeenEvent connected = g_events[0];
    EXPECT_EQ(connected.Number("type"), kNetworkEventConnect);
    EXPECT_EQ(connected.Number("id"), server);
    // The server's end of the connection, an ordinary handle in the same table that scripts can
    // send through.
    const int32_t accepted = static_cast<int32_t>(connected.Number("socket"));
    ASSERT_NE(SocketOf(accepted), nullptr);
    EXPECT_TRUE(Network_Table()[accepted].ownedByServer);
    // Seen from the server, the other port is the one the system gave the client.
    EXPECT_EQ(connected.Number("other_port"), LocalPort(SocketOf(client)));
    EXPECT_EQ(connected.TextOf("ip"), "127.0.0.1");
    // Packets both ways.
    const int32_t buffer = MakeBuffer("ping");
    EXPECT_EQ(Real("network_send_packet", {client, buffer, 4}), 16);
    EXPECT_EQ(Real("network_send_packet", {accepted, buffer, 4}), 16);
    ASSERT_TRUE(PollNetworkUntil([] { return g_events.size() >= 3; }));
    // Skips event 0, the connect. The two packets travel in opposite directions and may arrive in
    // either order, so they are matched by the handle that received them.
    std::map<double, std::string> byId;
    for (size_t i = 1; i < g_events.size(); ++i) byId[g_events[i].Number("id")] = AsText(g_events[i].payload);
    EXPECT_EQ(byId[accepted], "ping");
    EXPECT_EQ(byId[client], "ping");
    // The client leaves: the server posts the disconnect and frees the entry.
    builtincall::ExpectUndefined("network_destroy", {client});
    // The list is not empty at this point, which back() needs.
    ASSERT_TRUE(PollNetworkUntil([] { return g_events.back().Number("type") == kNetworkEventDisconnect; }));
    EXPECT_EQ(g_events.back().Number("socket"), accepted);
    EXPECT_FALSE(Network_Table()[accepted].inUse);
}

TEST_F(NetworkBuiltinsTest, ANonBlockingHandshakeConnectEndsWithTheConnectEvent) {
    const int32_t server = static_cast<int32_t>(Real("network_create_server", {kSocketTcp, 0, 4}));
    const int32_t port = ServerPort(ServerOf(server));
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {kSocketTcp}));
    ASSERT_EQ(Real("network_set_config", {1, 1}), 0);
    // Only starts the connect. The greeting is exchanged by the polls below, in which both the
    // server and the client are served.
    EXPECT_EQ(Real("network_connect", {client, "127.0.0.1", port}), 0);
    EXPECT_TRUE(g_events.empty());
    // Searches the whole list, because the server's connect event may be recorded before the
    // client's result.
    ASSERT_TRUE(PollNetworkUntil([] {
        for (const SeenEvent& e : g_events)
            if (e.Number("type") == kNetworkEventNonBlockingConnect) return true;
        return false;
    }));
    std::vector<double> types = EventTypes();
    // The server must have reported its side too; the order of the two events is left open.
    EXPECT_NE(std::find(types.begin(), types.end(), kNetworkEventConnect), types.end());
    for (const SeenEvent& e : g_events) {
        if (e.Number("type") != kNetworkEventNonBlockingConnect) continue;
        EXPECT_EQ(e.Number("succeeded"), 1);
        EXPECT_EQ(e.Number("socket"), client);
    }
}

TEST_F(NetworkBuiltinsTest, DestroyingAServerLeavesItsClientsAsPlainSockets) {
    const int32_t server = static_cast<int32_t>(Real("network_create_server", {kSocketTcp, 0, 4}));
    const int32_t port = ServerPort(ServerOf(server));
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {kSocketTcp}));
    ASSERT_EQ(Real("network_connect", {client, "127.0.0.1", port}), 0);
    ASSERT_EQ(g_events.size(), 1u);
    // The accepted socket has to outlive its server, so its handle is kept before the server goes.
    const int32_t accepted = static_cast<int32_t>(g_events[0].Number("socket"));
    builtincall::ExpectUndefined("network_destroy", {server});
    EXPECT_FALSE(Network_Table()[server].inUse);
    ASSERT_TRUE(Network_Table()[accepted].inUse);
    // The flag and the pointer have to be cleared together. With the flag left set the poll could
    // leave the socket to a server that is gone, and the pointer would refer to freed memory.
    EXPECT_FALSE(Network_Table()[accepted].ownedByServer);
    EXPECT_EQ(SocketOf(accepted)->ownerServer, nullptr);
    // Its data now arrives through the poll as data events with its own handle.
    g_events.clear();
    const int32_t buffer = MakeBuffer("after");
    EXPECT_EQ(Real("network_send_packet", {client, buffer, 5}), 17);
    ASSERT_TRUE(PollNetworkUntil([] { return !g_events.empty(); }));
    EXPECT_EQ(g_events[0].Number("type"), kNetworkEventData);
    EXPECT_EQ(g_events[0].Number("id"), accepted);
    EXPECT_EQ(AsText(g_events[0].payload), "after");
    // Nothing listens there any more.
    EXPECT_LT(RawConnect(port), 0);
}

TEST_F(NetworkBuiltinsTest, AScriptDestroyingTheServerInItsOwnEventsIsSafe) {
    struct Case {
        const char* name;
        bool raw;
        int32_t kind;
    };
    // The two kinds reach the script along different paths: a raw stream server posts its connect
    // event on accepting, without a greeting, while a datagram server posts data events and has no
    // connections.
    for (const Case c : {Case{"raw stream server, connect event", true, kSocketTcp},
                         Case{"datagram server, data event", false, kSocketUdp}}) {
        SCOPED_TRACE(c.name);
        g_events.clear();
        const int32_t server = static_cast<int32_t>(
            Real(c.raw ? "network_create_server_raw" : "network_create_server", {c.kind, 0, 4}));
        ASSERT_GE(server, 0);
        const int32_t port = ServerPort(ServerOf(server));
        // Each event tries to destroy the server, but it should run once only, as the server is
        // gone after the first.
        g_duringEvent = [server](const SeenEvent&) { builtincall::ExpectUndefined("network_destroy", {server}); };
        if (c.kind == kSocketTcp) {
            // More than one connection, and three datagrams in the other branch, so that work is
            // still waiting when the server disappears in the first event.
            ASSERT_GE(Keep(RawConnect(port)), 0);
            ASSERT_GE(Keep(RawConnect(port)), 0);
        } else {
            const int32_t sender = static_cast<int32_t>(Real("network_create_socket", {kSocketUdp}));
            const int32_t buffer = MakeBuffer("dgram");
            for (int i = 0; i < 3; ++i) ASSERT_EQ(Real("network_send_udp_raw", {sender, "127.0.0.1", port, buffer, 5}), 5);
        }
        ASSERT_TRUE(PollNetworkUntil([] { return !g_events.empty(); }));
        for (int i = 0; i < 5; ++i) Network_Poll();
        // Cleared before the clean-up below, so that nothing posted there can call it.
        g_duringEvent = nullptr;
        EXPECT_EQ(g_events.size(), 1u);  // the pass stopped with the server
        EXPECT_FALSE(Network_Table()[server].inUse);
        // The next pass starts with an empty table; this also removes the sender of the datagram
        // case.
        Network_DestroyAll();
    }
}

TEST_F(NetworkBuiltinsTest, AScriptDestroyingTheConnectingSocketInsideABlockingConnectIsSafe) {
    const int32_t server = static_cast<int32_t>(Real("network_create_server", {kSocketTcp, 0, 4}));
    const int32_t port = ServerPort(ServerOf(server));
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {kSocketTcp}));
    // The server's connect event arrives while network_connect is still waiting on this very
    // socket, so the call comes back to a socket that has been destroyed beneath it.
    g_duringEvent = [client](const SeenEvent&) { builtincall::ExpectUndefined("network_destroy", {client}); };
    // Keeps the test short should the connect wait out its whole time-out.
    Socket_State().connectTimeoutMs = 200;
    const double result = Real("network_connect", {client, "127.0.0.1", port});
    g_duringEvent = nullptr;
    EXPECT_FALSE(Network_Table()[client].inUse);
    // Either 0 or a negative result is accepted; what matters is that the call returns and the
    // handle is free.
    EXPECT_LE(result, 0);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events[0].Number("type"), kNetworkEventConnect);
    // The server still has the other end of the connection, and polling it must cope with a peer
    // that has gone.
    for (int i = 0; i < 3; ++i) Network_Poll();
}

}  // namespace test_network_builtins

namespace test_network_builtins {

// ---------------------------------------------------------------------------
// WebSocket, protocol breaks, reliable UDP through the built-ins

TEST_F(NetworkBuiltinsTest, AWebSocketClientAndServerTalkThroughTheBuiltIns) {
    const int32_t server = static_cast<int32_t>(Real("network_create_server", {kSocketWebSocket, 0, 4}));
    ASSERT_GE(server, 0);
    const int32_t port = ServerPort(ServerOf(server));
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {kSocketWebSocket}));
    ASSERT_GE(client, 0);
    // One blocking call covers the TCP connect and the WebSocket handshake, with the server
    // answering from inside it.
    EXPECT_EQ(Real("network_connect", {client, "127.0.0.1", port}), 0);
    ASSERT_EQ(g_events.size(), 1u) << g_console;
    EXPECT_EQ(g_events[0].Number("type"), kNetworkEventConnect);
    const int32_t accepted = static_cast<int32_t>(g_events[0].Number("socket"));
    const int32_t buffer = MakeBuffer("over the web");
    // A packet goes in one frame with the packet header; a raw send without it.
    EXPECT_GT(Real("network_send_packet", {client, buffer, 12}), 12);
    EXPECT_GT(Real("network_send_raw", {accepted, buffer, 4}), 0);
    ASSERT_TRUE(PollNetworkUntil([] { return g_events.size() >= 3; }));
    // The replies may come in either order. The raw send carried 4 bytes, so the client receives
    // just the first word.
    std::map<double, std::string> byId;
    for (size_t i = 1; i < g_events.size(); ++i) byId[g_events[i].Number("id")] = AsText(g_events[i].payload);
    EXPECT_EQ(byId[accepted], "over the web");
    EXPECT_EQ(byId[client], "over");
}

TEST_F(NetworkBuiltinsTest, APeerLengthOverTheMaximumClosesTheConnectionButKeepsTheSocket) {
    // Changes one value in a copy of the current settings, so that a length of 5000 is over the
    // limit of 1024.
    NetworkSettings small = Network_Settings();
    small.maxPacketBytes = 1024;
    Network_SetSettings(&small);
    int32_t socket = -1;
    const int peer = ConnectedSocket(&socket);
    ASSERT_GE(peer, 0);
    Bytes hostile;
    // The three little-endian words of a packet header: marker, header size and payload length, 12
    // bytes in all.
    PutLE32(hostile, kPacketMarker);
    PutLE32(hostile, kPacketHeaderSize);
    PutLE32(hostile, 5000);
    // Only 64 of the 5000 announced bytes follow, so the connection must be closed because of the
    // length itself and not after waiting for the rest.
    hostile.resize(hostile.size() + 64, 'x');
    EXPECT_TRUE(SendAll(peer, hostile));
    ASSERT_TRUE(PollNetworkUntil([&] { return SocketOf(socket)->handle == -1; }));
    // Null brings the usual settings back, and the second connection below runs under them.
    Network_SetSettings(nullptr);
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(Network_Table()[socket].inUse);  // the script still owns its handle
    EXPECT_TRUE(RawRead(peer, 1).empty());       // the peer sees the end
    // The request to drop the connection and the half-read stream must both be cleared. Otherwise
    // the next connection would be closed at once, or would begin with bytes of the old one.
    EXPECT_FALSE(SocketOf(socket)->dropConnection);
    EXPECT_EQ(SocketOf(socket)->streamPending.length, 0);
    // The same socket connects again and reads packets as before.
    int32_t port = 0;
    const int listenFd = Keep(RawListen(&port));
    ASSERT_EQ(Real("network_connect_raw", {socket, "127.0.0.1", port}), 0);
    const int second = Keep(RawAccept(listenFd));
    ASSERT_GE(second, 0);
    EXPECT_TRUE(SendAll(second, Packet("fine")));
    ASSERT_TRUE(PollNetworkUntil([] { return !g_events.empty(); }));
    EXPECT_EQ(g_events[0].Number("id"), socket);
    EXPECT_EQ(AsText(g_events[0].payload), "fine");
}

TEST_F(NetworkBuiltinsTest, ReliableUdpSendsThroughTheBuiltInReachTheReceiverOnce) {
    const int32_t receiver = static_cast<int32_t>(Real("network_create_socket_ext", {kSocketUdp, 0}));
    const int32_t sender = static_cast<int32_t>(Real("network_create_socket", {kSocketUdp}));
    // Both ends need the reliable layer: the sender adds its header and waits for
    // acknowledgements, the receiver has to understand the one and send the other.
    ASSERT_EQ(Real("network_set_config", {2, receiver}), 0);
    ASSERT_EQ(Real("network_set_config", {2, sender}), 0);
    const int32_t port = LocalPort(SocketOf(receiver));
    const int32_t buffer = MakeBuffer("sure");
    // The payload's size comes back; the header is the reliable layer's.
    EXPECT_EQ(Real("network_send_udp", {sender, "127.0.0.1", port, buffer, 4}), 4);
    EXPECT_EQ(Real("network_send_udp", {sender, "127.0.0.1", port, buffer, 400}), 4);  // clamped
    ASSERT_TRUE(PollNetworkUntil([] { return g_events.size() >= 2; }));
    for (const SeenEvent& e : g_events) {
        EXPECT_EQ(e.Number("id"), receiver);
        EXPECT_EQ(AsText(e.payload), "sure");
    }
    // The raw form bypasses the reliable layer: its 4 bytes reach a reliable
    // receiver as a datagram too short to carry the layer's header.
    g_events.clear();
    EXPECT_EQ(Real("network_send_udp_raw", {sender, "127.0.0.1", port, buffer, 4}), 4);
    // A dropped datagram posts no event, so the console message is the only sign that it arrived
    // and was looked at.
    ASSERT_TRUE(PollNetworkUntil([] { return g_console.find("RELY: malformed") != std::string::npos; })) << g_console;
    EXPECT_TRUE(g_events.empty());
    // Destroying the sender forgets what it still waits to have acknowledged.
    builtincall::ExpectUndefined("network_destroy", {sender});
    builtincall::ExpectUndefined("network_destroy", {receiver});
    // Nothing may be left waiting for an acknowledgement, since a later resend would refer to a
    // socket that no longer exists.
    EXPECT_EQ(Rely_PendingCount(), 0);
}

}  // namespace test_network_builtins
