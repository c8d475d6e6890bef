// The engine's packet protocol: the pending-bytes store, the cutting of a
// received stream into packets (with hostile lengths), delivery, the
// handshake on both its blocking and its per-frame path.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/net/Socket.h"
#include "engine/platform/Fatal.h"

namespace test_packets {

using Bytes = std::vector<uint8_t>;

void PutLE32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes Header(uint32_t marker, uint32_t word, uint32_t length) {
    Bytes out;
    PutLE32(out, marker);
    PutLE32(out, word);
    PutLE32(out, length);
    return out;
}

// A packet as an engine peer sends it: the 12-byte header and the payload.
Bytes Packet(const std::string& payload) {
    Bytes out = Header(kPacketMarker, kPacketHeaderSize, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A remote-debugger packet: its header states the total length.
Bytes DebugPacket(const std::string& body) {
    Bytes out = Header(kDebugPacketMarker, kDebugPacketWord, static_cast<uint32_t>(12 + body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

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
        // Without headers expected the Part's cut stands: a short tail is a packet of its own.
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
        {"DebuggerPacketsAreCutByTheirTotal", true, Join({DebugPacket("abcdefgh"), DebugPacket("")}), {},
         {DebugPacket("abcdefgh"), DebugPacket("")}, {2}, false},
        {"DebuggerPacketSplitWaits", true, DebugPacket("abcdefgh"), {3, 12}, {DebugPacket("abcdefgh")}, {0, 0, 1},
         false},
        {"HugeLengthDropsTheConnection", true, Join({hello, Header(kPacketMarker, 12, 0xFFFFFFFFu), Text("ab")}),
         {}, {hello}, {1}, true},
        {"LengthJustOverTheMaximumDrops", false, Header(kPacketMarker, 12, 16777217u), {}, {}, {0}, true},
        {"DebuggerTotalUnderAHeaderDrops", true, Header(kDebugPacketMarker, kDebugPacketWord, 11), {}, {}, {0},
         true},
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

}  // namespace test_packets
