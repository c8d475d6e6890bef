// The engine's packet protocol: the pending-bytes store, the cutting of a
// received stream into packets (with hostile lengths), delivery, the
// handshake on both its blocking and its per-frame path.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/function/DsMap.h"
#include "engine/net/Network.h"
#include "engine/net/Server.h"
#include "engine/net/Socket.h"
#include "engine/net/WebSocket.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/Timing.h"
#include "tests/engine/net/NetTestSupport.h"

namespace test_packets {

using Bytes = std::vector<uint8_t>;
using nettest::Join;
using nettest::MapReal;
using nettest::Packet;
using nettest::PollUntil;
using nettest::PutLE32;
using nettest::RawAccept;
using nettest::RawListen;
using nettest::RawRead;
using nettest::SendAll;
using nettest::Text;

Bytes Header(uint32_t marker, uint32_t word, uint32_t length) {
    Bytes out;
    PutLE32(out, marker);
    PutLE32(out, word);
    PutLE32(out, length);
    return out;
}

// A remote-debugger packet: its header states the total length.
Bytes DebugPacket(const std::string& body) {
    Bytes out = Header(kDebugPacketMarker, kDebugPacketWord, static_cast<uint32_t>(12 + body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Cuts `stream` as reads of the given sizes would bring it (sizes that run
// past the end stop there; the rest goes in one last read).
struct CutResult {
    std::vector<Bytes> packets;
    std::vector<size_t> afterRead;  // packets cut so far, after each read
    bool dropped = false;
    int32_t pending = 0;
};

CutResult Cut(znSocket& socket, const Bytes& stream, const std::vector<size_t>& reads) {
    CutResult result;
    size_t offset = 0;
    std::vector<size_t> sizes = reads;
    size_t total = 0;
    for (size_t s : sizes) total += s;
    if (total < stream.size()) sizes.push_back(stream.size() - total);
    for (size_t size : sizes) {
        if (offset >= stream.size()) break;
        if (offset + size > stream.size()) size = stream.size() - offset;
        // Each read lands in its own block, so a pointer kept across reads shows under ASan.
        Bytes read(stream.begin() + static_cast<ptrdiff_t>(offset),
                   stream.begin() + static_cast<ptrdiff_t>(offset + size));
        offset += size;
        const uint8_t* cursor = read.data();
        const uint8_t* end = read.data() + read.size();
        const uint8_t* packet = nullptr;
        int32_t length = 0;
        while (socket.NextPacket(&cursor, &end, &packet, &length))
            result.packets.emplace_back(packet, packet + length);
        result.afterRead.push_back(result.packets.size());
        if (socket.dropConnection) break;
    }
    result.dropped = socket.dropConnection;
    result.pending = socket.streamPending.length;
    return result;
}

// ---------------------------------------------------------------------------
// PendingBytes

class PendingBytesTest : public ::testing::Test {
protected:
    void TearDown() override { pending.Free(); }
    PendingBytes pending;
};

TEST_F(PendingBytesTest, PrependWithNothingPendingGivesTheNewBytesThemselves) {
    const uint8_t fresh[3] = {1, 2, 3};
    int32_t length = -1;
    EXPECT_EQ(pending.Prepend(fresh, 3, &length), fresh);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(pending.length, 0);
}

TEST_F(PendingBytesTest, PrependPutsThePendingBytesFirstAndEmptiesTheStore) {
    const uint8_t old[2] = {7, 8};
    const uint8_t fresh[3] = {1, 2, 3};
    pending.Keep(old, 2);
    int32_t length = 0;
    const uint8_t* combined = pending.Prepend(fresh, 3, &length);
    ASSERT_EQ(length, 5);
    EXPECT_EQ(Bytes(combined, combined + length), (Bytes{7, 8, 1, 2, 3}));
    EXPECT_EQ(pending.length, 0);
}

TEST_F(PendingBytesTest, KeepSlidesATailOfItsOwnStorageToTheStart) {
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    pending.Keep(bytes, 6);
    const uint8_t* storage = pending.bytes;
    pending.Keep(pending.bytes + 4, 2);
    EXPECT_EQ(pending.bytes, storage);
    EXPECT_EQ(pending.length, 2);
    EXPECT_EQ(Bytes(pending.bytes, pending.bytes + 2), (Bytes{5, 6}));
}

TEST_F(PendingBytesTest, KeepOfNothingEmptiesTheStore) {
    const uint8_t bytes[2] = {1, 2};
    pending.Keep(bytes, 2);
    pending.Keep(bytes, 0);
    EXPECT_EQ(pending.length, 0);
}

TEST_F(PendingBytesTest, AppendAndConsumeKeepTheOrder) {
    Bytes all;
    for (int i = 0; i < 5000; ++i) all.push_back(static_cast<uint8_t>(i * 7));
    // Many small appends grow the store past several capacities.
    for (size_t i = 0; i < all.size(); i += 100)
        ASSERT_TRUE(pending.Append(all.data() + i, static_cast<int32_t>(std::min<size_t>(100, all.size() - i))));
    ASSERT_EQ(pending.length, 5000);
    pending.Consume(1234);
    ASSERT_EQ(pending.length, 5000 - 1234);
    EXPECT_EQ(Bytes(pending.bytes, pending.bytes + pending.length), Bytes(all.begin() + 1234, all.end()));
    pending.Consume(100000);
    EXPECT_EQ(pending.length, 0);
    pending.Consume(-3);
    EXPECT_EQ(pending.length, 0);
}

TEST_F(PendingBytesTest, AppendOfItsOwnBytesSurvivesAGrow) {
    const uint8_t bytes[4] = {1, 2, 3, 4};
    pending.Keep(bytes, 4);
    ASSERT_EQ(pending.capacity, 4);
    ASSERT_TRUE(pending.Append(pending.bytes, 4));  // forces a grow while reading from the old block
    EXPECT_EQ(Bytes(pending.bytes, pending.bytes + pending.length), (Bytes{1, 2, 3, 4, 1, 2, 3, 4}));
}

TEST_F(PendingBytesTest, FreeLeavesAnEmptyStoreThatCanBeUsedAgain) {
    const uint8_t bytes[3] = {9, 9, 9};
    pending.Keep(bytes, 3);
    pending.Free();
    EXPECT_EQ(pending.bytes, nullptr);
    EXPECT_EQ(pending.length, 0);
    EXPECT_EQ(pending.capacity, 0);
    pending.Free();
    EXPECT_TRUE(pending.Append(bytes, 3));
    EXPECT_EQ(pending.length, 3);
}

// ---------------------------------------------------------------------------
// Cutting

struct CutCase {
    const char* name;
    bool headerStream;
    Bytes stream;
    std::vector<size_t> reads;
    std::vector<Bytes> packets;
    std::vector<size_t> afterRead;  // empty: not checked
    bool dropped;
};

std::vector<CutCase> CutCases() {
    const Bytes hello = Packet("hello");
    const Bytes world = Packet("world!");
    const Bytes big = Packet(std::string(300, 'x'));
    return {
        {"TwoPacketsInOneRead", true, Join({hello, world}), {hello.size() + world.size()}, {hello, world}, {2}, false},
        {"APacketOverThreeReads", true, big, {5, 150}, {big}, {0, 0, 1}, false},
        {"HeaderSplitFivePlusSeven", true, hello, {5, 7}, {hello}, {0, 0, 1}, false},
        // Without headers expected each read's bytes stand as they came: a short tail is a packet of its own.
        {"HeaderSplitFivePlusSevenOnARawStream", false, hello, {5, 12}, {Bytes(hello.begin(), hello.begin() + 5),
                                                                          Bytes(hello.begin() + 5, hello.end())},
         {1, 2}, false},
        {"EmptyPayload", true, Join({Packet(""), hello}), {}, {Packet(""), hello}, {2}, false},
        {"PacketThenHalfOfTheNext", true, Join({hello, world}), {hello.size() + 3, 100}, {hello, world}, {1, 2},
         false},
        {"PlainBytesAreOnePacket", false, Text("plain text"), {}, {Text("plain text")}, {1}, false},
        {"ShortTailUnlikeAHeaderIsDelivered", true, Join({hello, Text("abc")}), {}, {hello, Text("abc")}, {2},
         false},
        {"ShortTailWithAWrongLengthWordIsDelivered", true, Join({hello, Header(kPacketMarker, 13, 0)}),
         {hello.size() + 6}, {hello, Bytes{0xDE, 0xC0, 0xAD, 0xDE, 13, 0}, Bytes(6, 0)}, {2, 3}, false},
        {"MarkerWithAnotherLengthWordIsDeliveredWhole", true, Join({Header(kPacketMarker, 16, 4), Text("abcd")}),
         {}, {Join({Header(kPacketMarker, 16, 4), Text("abcd")})}, {1}, false},
        {"DebuggerPacketsAreCutByTheirTotal", true, Join({DebugPacket("abcdefgh"), DebugPacket("cmd!")}), {},
         {DebugPacket("abcdefgh"), DebugPacket("cmd!")}, {2}, false},
        {"DebuggerPacketSplitWaits", true, DebugPacket("abcdefgh"), {3, 12}, {DebugPacket("abcdefgh")}, {0, 0, 1},
         false},
        {"HugeLengthDropsTheConnection", true, Join({hello, Header(kPacketMarker, 12, 0xFFFFFFFFu), Text("ab")}),
         {}, {hello}, {1}, true},
        {"LengthJustOverTheMaximumDrops", false, Header(kPacketMarker, 12, 16777217u), {}, {}, {0}, true},
        {"DebuggerTotalUnderAHeaderDrops", true, Header(kDebugPacketMarker, kDebugPacketWord, 11), {}, {}, {0},
         true},
        {"DebuggerTotalWithoutACommandDrops", true, Join({DebugPacket("abc"), Text("defg")}), {}, {}, {0}, true},
        {"DebuggerTotalZeroDrops", true, Header(kDebugPacketMarker, kDebugPacketWord, 0), {}, {}, {0}, true},
        {"DebuggerTotalOverTheMaximumDrops", true, Header(kDebugPacketMarker, kDebugPacketWord, 0x80000000u), {},
         {}, {0}, true},
    };
}

class PacketCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(PacketCutTest, CutsAsTheHeadersSay) {
    const CutCase& c = GetParam();
    std::string console;
    static std::string* s_console = nullptr;
    s_console = &console;
    const DebugOutputHook previous = DebugOutput_SetHook([](const char* text) { *s_console += text; });
    znSocket socket(kSocketTcp);
    socket.headerStream = c.headerStream;
    const CutResult r = Cut(socket, c.stream, c.reads);
    DebugOutput_SetHook(previous);
    EXPECT_EQ(r.packets, c.packets);
    if (!c.afterRead.empty()) {
        EXPECT_EQ(r.afterRead, c.afterRead);
    }
    EXPECT_EQ(r.dropped, c.dropped);
    // A dropped connection says why on the console; nothing else is printed.
    EXPECT_EQ(console.find("closing the connection") != std::string::npos, c.dropped) << console;
    if (!c.dropped) {
        EXPECT_EQ(r.pending, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, PacketCutTest, ::testing::ValuesIn(CutCases()),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(PacketCut, APacketOfTheMaximumLengthWaitsForItsBytes) {
    znSocket socket(kSocketTcp);
    const Bytes header = Header(kPacketMarker, 12, 16777216u);
    const CutResult r = Cut(socket, Join({header, Text("abc")}), {});
    EXPECT_FALSE(r.dropped);
    EXPECT_TRUE(r.packets.empty());
    EXPECT_EQ(r.pending, 15);
}

TEST(PacketCut, TheLengthCapIsTheMaximumPacketSetting) {
    NetworkSettings small;
    small.maxPacketBytes = 100;
    Network_SetSettings(&small);
    struct Case {
        uint32_t marker, word, length;
        bool dropped;
    };
    const Case cases[] = {{kPacketMarker, 12, 100, false}, {kPacketMarker, 12, 101, true},
                          {kDebugPacketMarker, kDebugPacketWord, 100, false},
                          {kDebugPacketMarker, kDebugPacketWord, 101, true}};
    for (const Case& c : cases) {
        znSocket socket(kSocketTcp);
        const CutResult r = Cut(socket, Header(c.marker, c.word, c.length), {});
        EXPECT_EQ(r.dropped, c.dropped) << c.length;
        // Not dropped: the header waits for the rest of its packet.
        EXPECT_EQ(r.pending, c.dropped ? 0 : 12) << c.length;
    }
    Network_SetSettings(nullptr);
    EXPECT_EQ(Network_Settings().maxPacketBytes, 16777216);
}

TEST(PacketCut, EveryShortPrefixOfAHeaderWaitsOnAHeaderStream) {
    const Bytes hello = Packet("hello");
    for (size_t split = 1; split < hello.size(); ++split) {
        znSocket socket(kSocketTcp);
        socket.headerStream = true;
        const CutResult r = Cut(socket, hello, {split});
        ASSERT_EQ(r.packets.size(), 1u) << "split " << split;
        EXPECT_EQ(r.packets[0], hello) << "split " << split;
        EXPECT_EQ(r.afterRead.front(), 0u) << "split " << split;
    }
}

// A WebSocket message arrives whole, so a short one that merely starts like a
// header is a packet of its own, not the start of one.
TEST(PacketCut, AShortWebSocketMessageIsAPacketEvenWhenItStartsLikeAHeader) {
    const Bytes hello = Packet("hello");
    for (size_t length = 1; length < kPacketHeaderSize; ++length) {
        znSocket socket(kSocketWebSocket);
        socket.headerStream = true;
        const Bytes message(hello.begin(), hello.begin() + static_cast<ptrdiff_t>(length));
        const CutResult r = Cut(socket, message, {});
        ASSERT_EQ(r.packets.size(), 1u) << "length " << length;
        EXPECT_EQ(r.packets[0], message) << "length " << length;
        EXPECT_EQ(r.pending, 0) << "length " << length;
    }
}

TEST(PacketCut, BytesAfterAPartialPacketStayInTheirOrderAcrossManyReads) {
    // One byte a read: every packet comes out once, whole and in order.
    Bytes stream;
    std::vector<Bytes> expected;
    for (int i = 0; i < 20; ++i) {
        Bytes p = Packet(std::string(static_cast<size_t>(i), static_cast<char>('a' + i)));
        expected.push_back(p);
        stream.insert(stream.end(), p.begin(), p.end());
    }
    znSocket socket(kSocketTcp);
    socket.headerStream = true;
    const CutResult r = Cut(socket, stream, std::vector<size_t>(stream.size(), 1));
    EXPECT_EQ(r.packets, expected);
    EXPECT_FALSE(r.dropped);
    EXPECT_EQ(r.pending, 0);
}


// ---------------------------------------------------------------------------
// A raw POSIX peer on 127.0.0.1, and the networking events an engine socket posts

// Waits for the fd within a generous bound; false when nothing came.
bool WaitFd(int fd, short events, int timeoutMs = 5000) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

struct NetEvent {
    int32_t type = 0;
    int32_t id = 0;
    int32_t socket = -1;
    int32_t buffer = -1;
    int32_t size = 0;
    int32_t bufferKind = -1;
    int32_t bufferAlignment = -1;
    int32_t bufferSize = -1;
    Bytes payload;
};
std::vector<NetEvent> g_events;
std::function<void()> g_duringEvent;

void RecordEvent(int32_t mapId) {
    CDS_HashMap* map = DsMap_Get(mapId);
    if (!map) return;
    NetEvent e;
    e.type = static_cast<int32_t>(MapReal(map, "type"));
    e.id = static_cast<int32_t>(MapReal(map, "id"));
    e.socket = static_cast<int32_t>(MapReal(map, "socket"));
    e.buffer = static_cast<int32_t>(MapReal(map, "buffer"));
    e.size = static_cast<int32_t>(MapReal(map, "size"));
    if (const IBuffer* b = Buffer_Get(e.buffer)) {
        e.bufferKind = b->type;
        e.bufferAlignment = b->alignment;
        e.bufferSize = b->size;
        if (b->data && e.size <= b->size) e.payload.assign(b->data, b->data + e.size);
    }
    g_events.push_back(e);
    if (g_duringEvent) g_duringEvent();
}

std::vector<Bytes> Payloads() {
    std::vector<Bytes> out;
    for (const NetEvent& e : g_events) out.push_back(e.payload);
    return out;
}

std::string g_console;
void RecordConsole(const char* text) { g_console += text; }

// A fake microsecond clock that moves when a test moves it, plus `step` on every reading.
uint64_t g_now = 0;
uint64_t g_step = 0;
bool FakeFrequency(uint64_t* frequency) {
    *frequency = 1000000;
    return true;
}
uint64_t FakeCounter() {
    const uint64_t now = g_now;
    g_now += g_step;
    return now;
}
uint64_t FakeTick() { return g_now / 1000; }
const TimingClockSource kFakeClock{FakeFrequency, FakeCounter, FakeTick};

// An engine socket in the socket table, connected to a raw peer.
class PacketSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_console.clear();
        g_events.clear();
        g_duringEvent = nullptr;
        previousHook_ = DebugOutput_SetHook(RecordConsole);
        previousDispatch_ = Network_SetEventDispatch(RecordEvent);
        saved_ = Socket_State();
        Socket_State().nonBlockingConnect = false;
        Socket_State().connectTimeoutMs = 5000;
        slot_ = Socket_AllocSlot();
        ASSERT_GE(slot_, 0);
        socket_ = new znSocket(kSocketTcp);
        socket_->id = slot_;
        ASSERT_TRUE(socket_->AllocReceiveBuffer(kScriptRecvSize));
        Network_Table()[slot_].socket = socket_;
    }
    void TearDown() override {
        g_duringEvent = nullptr;
        if (peer_ >= 0) ::close(peer_);
        if (listen_ >= 0) ::close(listen_);
        Network_DestroySlot(slot_);
        Socket_State() = saved_;
        Network_SetEventDispatch(previousDispatch_);
        DebugOutput_SetHook(previousHook_);
        if (fakeClock_) {
            Timing_SetClockSource(nullptr);
            Timing_Init();
        }
    }

    // Connects the engine socket to a raw peer (a blocking connect: no handshake).
    void ConnectToPeer() {
        int32_t port = 0;
        listen_ = RawListen(&port);
        ASSERT_GE(listen_, 0);
        ASSERT_EQ(socket_->Connect("127.0.0.1", port), 0);
        peer_ = RawAccept(listen_);
        ASSERT_GE(peer_, 0);
    }

    // The peer writes the bytes; once they all wait in the engine socket it reads them in one pass.
    bool Feed(const Bytes& bytes, bool* received = nullptr) {
        const int before = socket_->BytesAvailable();
        if (!SendAll(peer_, bytes)) return false;
        if (!PollUntil([&] { return socket_->BytesAvailable() >= before + static_cast<int>(bytes.size()); }))
            return false;
        const bool r = socket_->ReceiveStream(nullptr);
        if (received) *received = r;
        return true;
    }

    void UseFakeClock(uint64_t step) {
        g_now = 0;
        g_step = 0;
        Timing_SetClockSource(&kFakeClock);
        Timing_Init();
        g_step = step;
        fakeClock_ = true;
    }

    int32_t slot_ = -1;
    znSocket* socket_ = nullptr;
    int listen_ = -1;
    int peer_ = -1;
    bool fakeClock_ = false;
    SocketModuleState saved_;
    DebugOutputHook previousHook_ = nullptr;
    NetworkEventDispatch previousDispatch_ = nullptr;
};

// ---------------------------------------------------------------------------
// Streams from a raw peer

struct StreamCase {
    const char* name;
    bool headerStream;
    std::vector<Bytes> reads;
    std::vector<Bytes> payloads;
    std::vector<size_t> eventsAfterRead;
    bool dropped;
};

std::vector<StreamCase> StreamCases() {
    const Bytes hello = Packet("hello");
    const Bytes big = Packet(std::string(3000, 'q'));
    const Bytes hostile = Header(kPacketMarker, 12, 0xFFFFFFF0u);
    auto slice = [](const Bytes& b, size_t from, size_t to) {
        return Bytes(b.begin() + static_cast<ptrdiff_t>(from), b.begin() + static_cast<ptrdiff_t>(to));
    };
    return {
        {"Merged", true, {Join({hello, Packet("second"), Packet("third")})},
         {Text("hello"), Text("second"), Text("third")}, {3}, false},
        {"OverThreeReads", true, {slice(big, 0, 7), slice(big, 7, 2000), slice(big, 2000, big.size())},
         {Text(std::string(3000, 'q'))}, {0, 0, 1}, false},
        {"HeaderFivePlusSeven", true, {slice(hello, 0, 5), slice(hello, 5, 12), slice(hello, 12, hello.size())},
         {Text("hello")}, {0, 0, 1}, false},
        {"EmptyPayload", true, {Packet("")}, {Bytes{}}, {1}, false},
        {"HostileLength", true, {Join({Packet("ok"), hostile, Text("tail")})}, {Text("ok")}, {1}, true},
        {"HostileLengthAfterASplit", true, {slice(hostile, 0, 6), slice(hostile, 6, 12)}, {}, {0, 0}, true},
        {"DebuggerPacketsComeWhole", true, {Join({DebugPacket("dbg!"), Packet("x")})},
         {DebugPacket("dbg!"), Text("x")}, {2}, false},
        {"NonHeaderStream", false, {Text("GET / plain"), Text("more")}, {Text("GET / plain"), Text("more")},
         {1, 2}, false},
    };
}

class PacketStreamTest : public PacketSocketTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(PacketStreamTest, EachPacketIsDeliveredOnceWhole) {
    const StreamCase& c = GetParam();
    ConnectToPeer();
    socket_->headerStream = c.headerStream;
    std::vector<size_t> eventsAfterRead;
    bool lastResult = true;
    for (const Bytes& read : c.reads) {
        ASSERT_TRUE(Feed(read, &lastResult));
        eventsAfterRead.push_back(g_events.size());
    }
    EXPECT_EQ(Payloads(), c.payloads);
    EXPECT_EQ(eventsAfterRead, c.eventsAfterRead);
    EXPECT_EQ(socket_->dropConnection, c.dropped);
    EXPECT_EQ(lastResult, !c.dropped);
    if (c.dropped) {
        EXPECT_NE(g_console.find("closing the connection"), std::string::npos) << g_console;
    }
    for (const NetEvent& e : g_events) {
        EXPECT_EQ(e.type, kNetworkEventData);
        EXPECT_EQ(e.id, slot_);
        EXPECT_EQ(static_cast<size_t>(e.size), e.payload.size());
        EXPECT_EQ(e.bufferKind, kBufferFixed);
        EXPECT_EQ(e.bufferAlignment, 1);
        EXPECT_EQ(e.bufferSize, e.size);
        // The buffer lived for its event only.
        EXPECT_EQ(Buffer_Get(e.buffer), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(RawPeer, PacketStreamTest, ::testing::ValuesIn(StreamCases()),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST_F(PacketSocketTest, NothingPendingReadsNothing) {
    ConnectToPeer();
    EXPECT_FALSE(socket_->ReceiveStream(nullptr));
    EXPECT_TRUE(g_events.empty());
}

TEST_F(PacketSocketTest, ASocketDestroyedInItsEventGetsNoMorePackets) {
    ConnectToPeer();
    g_duringEvent = [this] { socket_->released = true; };
    bool received = false;
    ASSERT_TRUE(Feed(Join({Packet("one"), Packet("two"), Packet("three")}), &received));
    EXPECT_EQ(Payloads(), std::vector<Bytes>{Text("one")});
    socket_->released = false;
}

TEST_F(PacketSocketTest, ABufferDeletedByTheScriptIsNotFreedAgain) {
    ConnectToPeer();
    int32_t replacement = -1;
    g_duringEvent = [&] {
        // The script deletes the packet's buffer and makes one of its own, which may take its id.
        Buffer_Free(g_events.back().buffer);
        replacement = Buffer_Create(8, kBufferFixed, 1);
    };
    ASSERT_TRUE(Feed(Packet("abc")));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_NE(Buffer_Get(replacement), nullptr);
    Buffer_Free(replacement);
}

TEST_F(PacketSocketTest, ABufferStillInUseAfterTheEventIsLeftAlone) {
    int32_t kept = -1;
    g_duringEvent = [&] {
        kept = g_events.back().buffer;
        Buffer_Get(kept)->useCount = 1;  // as a pending asynchronous save would hold it
    };
    const Bytes packet = Packet("keep");
    socket_->DeliverPacket(static_cast<int32_t>(packet.size()), packet.data());
    IBuffer* buffer = Buffer_Get(kept);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Bytes(buffer->data, buffer->data + buffer->size), Text("keep"));
    buffer->useCount = 0;
    Buffer_Free(kept);
}

TEST_F(PacketSocketTest, ANestedReadOfTheSameSocketWaitsForTheOuterOne) {
    ConnectToPeer();
    bool nested = false;
    int nestedCalls = 0;
    g_duringEvent = [&] {
        if (nestedCalls++ > 0) return;
        // A blocking call inside the event polls again while the outer read still walks its bytes.
        ASSERT_TRUE(SendAll(peer_, Packet("second")));
        ASSERT_TRUE(PollUntil([&] { return socket_->BytesAvailable() >= 18; }));
        nested = socket_->ReceiveStream(nullptr);
    };
    ASSERT_TRUE(Feed(Join({Packet("first"), Packet("also first")})));
    EXPECT_TRUE(nested);
    EXPECT_EQ(Payloads(), (std::vector<Bytes>{Text("first"), Text("also first")}));
    EXPECT_TRUE(socket_->ReceiveStream(nullptr));
    EXPECT_EQ(Payloads(), (std::vector<Bytes>{Text("first"), Text("also first"), Text("second")}));
}

// ---------------------------------------------------------------------------
// Delivery of single packets and datagrams

struct DeliverCase {
    const char* name;
    Bytes datagram;
    Bytes payload;
};

class DeliverTest : public PacketSocketTest, public ::testing::WithParamInterface<DeliverCase> {};

TEST_P(DeliverTest, PayloadIsWhatTheHeaderHolds) {
    const DeliverCase& c = GetParam();
    socket_->DeliverPacket(static_cast<int32_t>(c.datagram.size()), c.datagram.data());
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].payload, c.payload);
    EXPECT_EQ(g_events[0].size, static_cast<int32_t>(c.payload.size()));
    EXPECT_EQ(Buffer_Get(g_events[0].buffer), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, DeliverTest,
    ::testing::Values(DeliverCase{"HeaderRemoved", Packet("payload"), Text("payload")},
                      DeliverCase{"EmptyPayload", Packet(""), Bytes{}},
                      DeliverCase{"ClaimsMoreThanItHoldsComesWhole",
                                  Join({Header(kPacketMarker, 12, 100), Text("short")}),
                                  Join({Header(kPacketMarker, 12, 100), Text("short")})},
                      DeliverCase{"ClaimsTheMostItCanComesWhole",
                                  Join({Header(kPacketMarker, 12, 0xFFFFFFFFu), Text("x")}),
                                  Join({Header(kPacketMarker, 12, 0xFFFFFFFFu), Text("x")})},
                      DeliverCase{"ClaimsLessGivesTheClaimedBytes",
                                  Join({Header(kPacketMarker, 12, 2), Text("abcdef")}), Text("ab")},
                      DeliverCase{"ShorterThanAHeaderComesWhole", Text("tiny"), Text("tiny")},
                      DeliverCase{"OtherLengthWordComesWhole", Join({Header(kPacketMarker, 44, 1), Text("z")}),
                                  Join({Header(kPacketMarker, 44, 1), Text("z")})}),
    [](const ::testing::TestParamInfo<DeliverCase>& info) { return std::string(info.param.name); });

TEST_F(PacketSocketTest, DeliveryDefaultsToTheReceiveBuffer) {
    const Bytes packet = Packet("from the buffer");
    std::memcpy(socket_->recvBuffer, packet.data(), packet.size());
    socket_->DeliverPacket(static_cast<int32_t>(packet.size()));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].payload, Text("from the buffer"));
}

TEST_F(PacketSocketTest, NetworkDebugDumpsWhatIsReceivedAndSent) {
    ConnectToPeer();
    Socket_State().networkDebug = true;
    const Bytes packet = Packet("dump");
    socket_->DeliverPacket(static_cast<int32_t>(packet.size()), packet.data());
    EXPECT_EQ(g_console.rfind("RCV : ", 0), 0u) << g_console;
    EXPECT_NE(g_console.find("00000000 :: "), std::string::npos) << g_console;
    g_console.clear();
    EXPECT_EQ(socket_->SendPacket("dump", 4), 16);
    EXPECT_EQ(g_console.rfind("WRI : ", 0), 0u) << g_console;
    g_console.clear();
    Socket_State().networkDebug = false;
    socket_->DeliverPacket(static_cast<int32_t>(packet.size()), packet.data());
    EXPECT_EQ(g_console, "");
}

// ---------------------------------------------------------------------------
// Sending

TEST_F(PacketSocketTest, SendPacketPutsTheHeaderInFront) {
    ConnectToPeer();
    for (const std::string& payload : {std::string("abc"), std::string(), std::string(70000, 'w')}) {
        EXPECT_EQ(socket_->SendPacket(payload.data(), static_cast<int32_t>(payload.size())),
                  static_cast<long>(payload.size()) + 12);
        // A large packet may wait in the send queue for the poll.
        const Bytes expected = Packet(payload);
        Bytes got;
        ASSERT_TRUE(PollUntil([&] {
            socket_->FlushSends();
            if (WaitFd(peer_, POLLIN, 0)) {
                const Bytes more = RawRead(peer_, expected.size() - got.size());
                got.insert(got.end(), more.begin(), more.end());
            }
            return got.size() >= expected.size();
        }));
        EXPECT_EQ(got, expected);
    }
    EXPECT_EQ(socket_->SendPacket(nullptr, 3), -1);
    EXPECT_EQ(socket_->SendPacket("x", -1), -1);
}

TEST_F(PacketSocketTest, FramePacketSendsDatagramsWithOrWithoutTheHeader) {
    const int receiver = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(receiver, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t length = sizeof at;
    ::getsockname(receiver, reinterpret_cast<sockaddr*>(&at), &length);
    const int32_t port = ntohs(at.sin_port);

    znSocket udp(kSocketUdp);
    ASSERT_GE(udp.Create(), 0);
    EXPECT_EQ(udp.FramePacket("127.0.0.1", port, "abc", 3, true), 15);
    EXPECT_EQ(udp.FramePacket("127.0.0.1", port, "abc", 3, false), 3);
    EXPECT_EQ(udp.FramePacket("127.0.0.1", port, "", 0, true), 12);
    uint8_t datagram[64];
    ASSERT_TRUE(WaitFd(receiver, POLLIN));
    EXPECT_EQ(Bytes(datagram, datagram + ::recv(receiver, datagram, sizeof datagram, 0)), Packet("abc"));
    ASSERT_TRUE(WaitFd(receiver, POLLIN));
    EXPECT_EQ(Bytes(datagram, datagram + ::recv(receiver, datagram, sizeof datagram, 0)), Text("abc"));
    ASSERT_TRUE(WaitFd(receiver, POLLIN));
    EXPECT_EQ(Bytes(datagram, datagram + ::recv(receiver, datagram, sizeof datagram, 0)), Packet(""));
    EXPECT_EQ(udp.FramePacket("127.0.0.1", port, "abc", -4, true), -1);
    ::close(receiver);
}


// ---------------------------------------------------------------------------
// The client handshake, frame by frame

Bytes Greeting() { return Bytes(kGreeting, kGreeting + kGreetingSize); }

Bytes Answer(uint32_t word1 = kAnswerWord1, uint32_t word2 = kAnswerWord2, uint32_t length = kAnswerSize) {
    return Header(word1, word2, length);
}

Bytes GreetingWith(size_t at, char c) {
    Bytes g = Greeting();
    g[at] = static_cast<uint8_t>(c);
    return g;
}

class HandshakeStepTest : public PacketSocketTest {
protected:
    void SetUp() override {
        PacketSocketTest::SetUp();
        UseFakeClock(0);
        ConnectToPeer();
        Socket_State().connectTimeoutMs = 1000;
        socket_->handshakeWanted = true;
    }
    // The peer writes; the step runs once every byte waits in the socket.
    void PeerWrites(const Bytes& bytes) {
        const int before = socket_->BytesAvailable();
        ASSERT_TRUE(SendAll(peer_, bytes));
        ASSERT_TRUE(PollUntil([&] { return socket_->BytesAvailable() >= before + static_cast<int>(bytes.size()); }));
    }
    std::string Line(const char* format) {
        char text[200];
        std::snprintf(text, sizeof text, format, slot_);
        return text;
    }
};

TEST_F(HandshakeStepTest, RunsTheExchangeFrameByFrame) {
    g_now = 7000;
    EXPECT_EQ(socket_->HandshakeStep(), 1);
    EXPECT_EQ(socket_->handshakeState, 1);
    EXPECT_EQ(g_console, Line("Starting TKS handshake for socket(%d) at t=7000\n"));
    g_console.clear();

    EXPECT_EQ(socket_->HandshakeStep(), 1);
    EXPECT_EQ(g_console, Line("Socket(%d): Waiting for handshake step 1 (have 0, need 18)\n"));
    g_console.clear();

    PeerWrites(Greeting());
    g_now = 500000;
    EXPECT_EQ(socket_->HandshakeStep(), 1);
    EXPECT_EQ(socket_->handshakeState, 3);
    EXPECT_EQ(socket_->handshakeStart, 500000);
    EXPECT_EQ(g_console, Line("Socket(%d): Waiting for handshake step 1 (have 18, need 18)\n") +
                             Line("Socket(%d): Handshake step 1 completed.\n"));
    EXPECT_EQ(RawRead(peer_, kReplySize), Join({Header(kReplyWord1, kReplyWord2, kReplySize), Bytes(4, 0)}));
    g_console.clear();

    EXPECT_EQ(socket_->HandshakeStep(), 1);
    EXPECT_EQ(g_console, Line("Socket(%d): Waiting for handshake step 2 (have 0, need 12)\n"));
    g_console.clear();

    // A packet right behind the answer stays in the socket for the packet reader.
    PeerWrites(Join({Answer(), Packet("right after")}));
    EXPECT_EQ(socket_->HandshakeStep(), 2);
    EXPECT_EQ(g_console, Line("Socket(%d): Waiting for handshake step 2 (have 35, need 12)\n") +
                             Line("Socket(%d): Handshake completed.\n"));
    EXPECT_TRUE(socket_->ReceiveStream(nullptr));
    EXPECT_EQ(Payloads(), std::vector<Bytes>{Text("right after")});
}

// A WebSocket upgrade response that reaches the client over two frames is
// gathered, not failed, by the per-frame handshake.
TEST_F(HandshakeStepTest, AnUpgradeResponseSplitOverTwoFramesCompletesTheUpgrade) {
    socket_->kind = kSocketWebSocket;
    socket_->handshakeWanted = false;
    EXPECT_EQ(socket_->HandshakeStep(), 1);  // sends the upgrade request
    EXPECT_EQ(socket_->handshakeState, 4);
    char accept[29];
    WebSocket_AcceptValue(socket_->wsKey, std::strlen(socket_->wsKey), accept);
    const std::string response = std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n") +
                                 "Connection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n";
    const size_t half = response.size() / 2;
    PeerWrites(Text(response.substr(0, half)));
    EXPECT_EQ(socket_->HandshakeStep(), 1);
    EXPECT_EQ(socket_->handshakeState, 4);
    EXPECT_NE(socket_->handle, -1);
    PeerWrites(Text(response.substr(half)));
    EXPECT_EQ(socket_->HandshakeStep(), 2);
    EXPECT_NE(g_console.find(Line("Socket(%d): WebSocket handshake completed.\n")), std::string::npos) << g_console;
}

// Part of the greeting's frame may come with the upgrade response and wait in
// the frame store: it counts towards the greeting's bytes.
TEST_F(HandshakeStepTest, AGreetingFrameSplitBehindTheUpgradeResponseIsAnswered) {
    socket_->kind = kSocketWebSocket;
    EXPECT_EQ(socket_->HandshakeStep(), 1);
    char accept[29];
    WebSocket_AcceptValue(socket_->wsKey, std::strlen(socket_->wsKey), accept);
    const std::string response = std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n") +
                                 "Connection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n";
    Bytes frame = {0x82, static_cast<uint8_t>(kGreetingSize)};
    frame.insert(frame.end(), kGreeting, kGreeting + kGreetingSize);
    Bytes first = Text(response);
    first.insert(first.end(), frame.begin(), frame.begin() + 10);
    PeerWrites(first);
    EXPECT_EQ(socket_->HandshakeStep(), 1);
    EXPECT_EQ(socket_->handshakeState, 1);
    EXPECT_EQ(socket_->wsPending.length, 10);
    PeerWrites(Bytes(frame.begin() + 10, frame.end()));
    EXPECT_EQ(socket_->HandshakeStep(), 1);
    EXPECT_EQ(socket_->handshakeState, 3);  // the greeting was answered
    EXPECT_NE(g_console.find(Line("Socket(%d): Handshake step 1 completed.\n")), std::string::npos) << g_console;
}

TEST_F(HandshakeStepTest, WithoutAHandshakeItIsDoneAtOnce) {
    socket_->handshakeWanted = false;
    EXPECT_EQ(socket_->HandshakeStep(), 2);
    EXPECT_EQ(g_console, "");
    // 2 is never a stored state: a step in it just goes on.
    socket_->handshakeState = 2;
    EXPECT_EQ(socket_->HandshakeStep(), 1);
    EXPECT_EQ(g_console, "");
}

struct StepFailure {
    const char* name;
    Bytes greeting;  // empty: the peer stays silent in step 1
    Bytes answer;    // empty: silent in step 2
    const char* line;
};

class HandshakeFailureTest : public HandshakeStepTest, public ::testing::WithParamInterface<StepFailure> {};

TEST_P(HandshakeFailureTest, ClosesTheSocketWithItsLine) {
    const StepFailure& c = GetParam();
    ASSERT_EQ(socket_->HandshakeStep(), 1);  // state 0 -> 1 at t=0
    int result = 1;
    if (c.greeting.empty()) {
        g_now = 1000000;  // the limit itself is not yet over it
        EXPECT_EQ(socket_->HandshakeStep(), 1);
        g_now = 1000001;
        result = socket_->HandshakeStep();
    } else {
        PeerWrites(c.greeting);
        result = socket_->HandshakeStep();
        if (result == 1) {
            ASSERT_EQ(socket_->handshakeState, 3);
            ASSERT_EQ(RawRead(peer_, kReplySize).size(), static_cast<size_t>(kReplySize));
            if (c.answer.empty()) {
                g_now = 1000001;
            } else {
                PeerWrites(c.answer);
            }
            result = socket_->HandshakeStep();
        }
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(socket_->handle, -1);
    EXPECT_NE(g_console.find(Line(c.line)), std::string::npos) << g_console;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HandshakeFailureTest,
    ::testing::Values(
        StepFailure{"WrongGreeting", GreetingWith(3, 'X'), {}, "Socket(%d): Handshake step 1 failed (format mismatch).\n"},
        StepFailure{"GreetingWithoutItsZero", GreetingWith(17, '!'), {},
                    "Socket(%d): Handshake step 1 failed (format mismatch).\n"},
        StepFailure{"SilentInStepOne", {}, {}, "Socket(%d): Handshake step 1 timed out (start=0, now=1000001).\n"},
        StepFailure{"WrongAnswerWord", Greeting(), Answer(kAnswerWord1, kAnswerWord2 + 1),
                    "Socket(%d): Handshake step 2 failed (format mismatch).\n"},
        StepFailure{"WrongAnswerLength", Greeting(), Answer(kAnswerWord1, kAnswerWord2, 16),
                    "Socket(%d): Handshake step 2 failed (format mismatch).\n"},
        StepFailure{"SilentInStepTwo", Greeting(), {},
                    "Socket(%d): Handshake step 2 timed out (start=0, now=1000001).\n"}),
    [](const ::testing::TestParamInfo<StepFailure>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The blocking connect with its handshake, against a fake engine server

// Accepts one client on a thread: sends the greeting, reads the 16-byte
// reply, sends the answer (each only when given), then waits for the client
// to close (bounded).
class FakeServer {
public:
    FakeServer(Bytes greeting, Bytes answer) {
        listen_ = RawListen(&port);
        thread_ = std::thread([this, greeting, answer] {
            const int fd = RawAccept(listen_);
            if (fd < 0) return;
            if (!greeting.empty() && SendAll(fd, greeting)) {
                reply = RawRead(fd, kReplySize);
                if (reply.size() == static_cast<size_t>(kReplySize) && !answer.empty()) SendAll(fd, answer);
            }
            ::shutdown(fd, SHUT_WR);
            uint8_t sink[256];
            while (WaitFd(fd, POLLIN) && ::recv(fd, sink, sizeof sink, 0) > 0) {
            }
            ::close(fd);
        });
    }
    ~FakeServer() { Join(); }
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;
    void Join() {
        if (thread_.joinable()) thread_.join();
        if (listen_ >= 0) ::close(listen_);
        listen_ = -1;
    }

    int32_t port = 0;
    Bytes reply;  // what the client sent back, read on the thread (valid after Join)

private:
    int listen_ = -1;
    std::thread thread_;
};

struct SyncCase {
    const char* name;
    Bytes greeting;
    Bytes answer;
    int result;
    const char* line;
    bool replySent;
};

class ConnectSyncTest : public PacketSocketTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(ConnectSyncTest, RunsBothStepsBeforeReturning) {
    const SyncCase& c = GetParam();
    if (c.greeting.empty()) UseFakeClock(100000);  // the 5 s wait runs out after a few dozen readings
    FakeServer server(c.greeting, c.answer);
    const int result = socket_->ConnectSync("127.0.0.1", server.port, true);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(socket_->handle == -1, c.result != 0);
    EXPECT_TRUE(socket_->headerStream);
    socket_->Close();
    server.Join();
    char line[160];
    std::snprintf(line, sizeof line, c.line, slot_);
    EXPECT_NE(g_console.find(line), std::string::npos) << g_console;
    if (c.replySent) {
        EXPECT_EQ(server.reply, Join({Header(kReplyWord1, kReplyWord2, kReplySize), Bytes(4, 0)}));
    } else {
        EXPECT_TRUE(server.reply.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    FakeServers, ConnectSyncTest,
    ::testing::Values(
        SyncCase{"GoodExchange", Greeting(), Answer(), 0, "Socket(%d): synchronous handshake step 2 completed.\n",
                 true},
        SyncCase{"WrongGreeting", GreetingWith(0, 'X'), Answer(), -1,
                 "Socket(%d): synchronous handshake step 1 failed.\n", false},
        SyncCase{"WrongAnswer", Greeting(), Answer(kAnswerWord2, kAnswerWord1), -1,
                 "Socket(%d): synchronous handshake step 2 failed.\n", true},
        SyncCase{"SilentServer", {}, {}, -1, "Socket(%d): Synchronous read timed out.\n", false}),
    [](const ::testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.name); });

TEST_F(PacketSocketTest, ConnectSyncPrintsBothStepsOfAGoodExchange) {
    FakeServer server(Greeting(), Answer());
    ASSERT_EQ(socket_->ConnectSync("127.0.0.1", server.port, true), 0);
    socket_->Close();
    server.Join();
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "Socket(%d): synchronous handshake step 1 completed.\n"
                  "Socket(%d): synchronous handshake step 2 completed.\n",
                  slot_, slot_);
    EXPECT_EQ(g_console, expected);
}

TEST_F(PacketSocketTest, ConnectSyncWithoutHandshakeReadsNothing) {
    FakeServer server(Greeting(), Answer());
    EXPECT_EQ(socket_->ConnectSync("127.0.0.1", server.port, false), 0);
    EXPECT_FALSE(socket_->headerStream);
    // The greeting is still there for the script.
    EXPECT_TRUE(PollUntil([&] { return socket_->BytesAvailable() >= kGreetingSize; }));
    socket_->Close();
    server.Join();
    EXPECT_TRUE(server.reply.empty());
    EXPECT_EQ(g_console, "");
}

TEST_F(PacketSocketTest, ConnectSyncReturnsAFailedConnectUnchanged) {
    int32_t port = 0;
    const int fd = RawListen(&port);
    ::close(fd);  // nothing listens there now
    EXPECT_LT(socket_->ConnectSync("127.0.0.1", port, true), 0);
    EXPECT_EQ(g_console.find("synchronous"), std::string::npos) << g_console;
}

TEST_F(PacketSocketTest, NonBlockingConnectLeavesTheHandshakeToTheFrameStep) {
    FakeServer server(Greeting(), Answer());
    Socket_State().nonBlockingConnect = true;
    ASSERT_EQ(socket_->ConnectSync("127.0.0.1", server.port, true), 0);
    EXPECT_TRUE(socket_->handshakeAfterConnect);
    EXPECT_TRUE(socket_->handshakeWanted);
    EXPECT_TRUE(g_events.empty());
    // The frame step finishes the connect, then runs the handshake; its end is the connect-result event.
    ASSERT_TRUE(PollUntil([&] {
        socket_->Step();
        return !g_events.empty();
    }));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].type, kNetworkEventNonBlockingConnect);
    CDS_HashMap* map = DsMap_Get(Network_EventMap());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(MapReal(map, "succeeded"), 1.0);
    EXPECT_FALSE(socket_->handshakeRunning);
    EXPECT_NE(g_console.find("Handshake completed."), std::string::npos) << g_console;
    socket_->Close();
    server.Join();
    EXPECT_EQ(server.reply.size(), static_cast<size_t>(kReplySize));
}

TEST_F(PacketSocketTest, ReadSyncWithNoTimeOutTriesOnce) {
    ConnectToPeer();
    uint8_t* bytes = nullptr;
    EXPECT_EQ(socket_->ReadSync(0, 18, &bytes), 0);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(g_console, "");
    // At most `wanted` bytes a receive: what follows stays in the socket.
    ASSERT_TRUE(SendAll(peer_, Join({Greeting(), Packet("later")})));
    ASSERT_TRUE(PollUntil([&] { return socket_->BytesAvailable() >= kGreetingSize + 17; }));
    ASSERT_EQ(socket_->ReadSync(0, kGreetingSize, &bytes), kGreetingSize);
    EXPECT_EQ(Bytes(bytes, bytes + kGreetingSize), Greeting());
    EXPECT_EQ(socket_->BytesAvailable(), 17);
    socket_->Close();
    EXPECT_EQ(socket_->ReadSync(1000, 18, &bytes), 0);
}


// ---------------------------------------------------------------------------
// A server's client cut the same way

TEST_F(PacketSocketTest, AServersClientGetsSplitPacketsWholeAndIsDroppedForAHostileLength) {
    const int32_t serverSlot = Socket_AllocSlot();
    ASSERT_GE(serverSlot, 0);
    auto* server = new znServer(false);
    Network_Table()[serverSlot].server = server;
    ASSERT_EQ(server->Open(kSocketTcp, 0, 4, false), 0);
    server->SetId(serverSlot);
    NetAddress local;
    ASSERT_EQ(NetHost().localAddress(server->listener->handle, &local), 0);

    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(local.port);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(PollUntil([&] {
        server->Poll();
        return WaitFd(client, POLLIN, 0);
    }));
    ASSERT_EQ(RawRead(client, kGreetingSize), Greeting());
    ASSERT_TRUE(SendAll(client, Join({Header(kReplyWord1, kReplyWord2, kReplySize), Bytes(4, 0)})));
    ASSERT_TRUE(PollUntil([&] {
        server->Poll();
        return !g_events.empty();
    }));
    ASSERT_EQ(g_events[0].type, kNetworkEventConnect);
    const int32_t clientSlot = g_events[0].socket;
    ASSERT_EQ(RawRead(client, kAnswerSize), Answer());
    znSocket* accepted = Network_Table()[clientSlot].socket;
    ASSERT_NE(accepted, nullptr);
    EXPECT_TRUE(accepted->headerStream);

    // Each piece is read by its own poll.
    const Bytes packet = Packet("to the server");
    const std::vector<Bytes> pieces = {Bytes(packet.begin(), packet.begin() + 5),
                                       Bytes(packet.begin() + 5, packet.begin() + 12),
                                       Bytes(packet.begin() + 12, packet.end())};
    for (const Bytes& piece : pieces) {
        const int before = accepted->BytesAvailable();
        ASSERT_TRUE(SendAll(client, piece));
        ASSERT_TRUE(PollUntil([&] { return accepted->BytesAvailable() >= before + static_cast<int>(piece.size()); }));
        server->Poll();
    }
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].type, kNetworkEventData);
    EXPECT_EQ(g_events[1].id, clientSlot);
    EXPECT_EQ(g_events[1].payload, Text("to the server"));

    ASSERT_TRUE(SendAll(client, Header(kPacketMarker, 12, 0x7FFFFFFFu)));
    ASSERT_TRUE(PollUntil([&] {
        server->Poll();
        return g_events.size() >= 3;
    }));
    EXPECT_EQ(g_events[2].type, kNetworkEventDisconnect);
    EXPECT_FALSE(Network_Table()[clientSlot].inUse);
    EXPECT_NE(g_console.find("closing the connection"), std::string::npos) << g_console;
    ::close(client);
    Network_DestroySlot(serverSlot);
}

// A raw connect after a handshake connection starts clean: no header rule and
// no half packet of the old stream.
TEST_F(PacketSocketTest, ARawConnectForgetsWhatTheLastConnectionLeft) {
    const Bytes hello = Packet("hello");
    socket_->headerStream = true;
    socket_->streamPending.Keep(hello.data(), 5);
    ConnectToPeer();
    EXPECT_FALSE(socket_->headerStream);
    EXPECT_EQ(socket_->streamPending.length, 0);
}

}  // namespace test_packets
