// Reliable delivery over UDP: the header, the checksum, repeats, damaged and
// short datagrams, acknowledgements (batched, numbered, cancelling only the
// sender's packets), resends and their limit, and the peer records' limits.
// Sends are caught at the layer's send seam, or go over real 127.0.0.1 UDP
// sockets through the network built-ins; time comes from a fake clock.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/net/Network.h"
#include "engine/net/Reliable.h"
#include "engine/net/Socket.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/Timing.h"
#include "tests/engine/net/NetTestSupport.h"

namespace test_reliable {

// The tests that catch sends open no socket, so this id is just a label that the layer passes on
// to RecordSend and uses to tell peers apart.
constexpr int32_t kSocket = 3;
// Where received datagrams claim to come from by default. It differs from kRemotePort, the default
// target of sends, so an acknowledgement fed in with the default port does not match a packet sent
// with the default port; tests of cancelling pass kRemotePort themselves.
constexpr int32_t kPeerPort = 5000;
constexpr int32_t kRemotePort = 6000;
constexpr const char* kPeer = "127.0.0.1";
// The send result that means "everything handed over".
constexpr int32_t kTakeAll = INT32_MIN;

// Fake time in microseconds, to match the 1,000,000 counts a second that FakeFrequency reports. It
// moves when a test sets it, so no timer in the layer runs out by itself.
uint64_t g_now = 0;
bool FakeFrequency(uint64_t* frequency) {
    *frequency = 1000000;
    return true;
}
uint64_t FakeCounter() { return g_now; }
// The same instant in milliseconds: at 1.1 s, g_now is 1,100,000 and this gives 1100.
uint64_t FakeTicks() { return g_now / 1000; }
const TimingClockSource kFakeClock = {FakeFrequency, FakeCounter, FakeTicks};

// Debug output is appended, so a test that compares the whole text inside a loop has to clear it
// at the start of each round.
std::string g_console;
void CaptureConsole(const char* text) { g_console += text; }

struct SentDatagram {
    int32_t socketId;
    std::string host;
    int32_t port;
    std::vector<uint8_t> bytes;
};
// Send attempts in order, failed ones included, because RecordSend stores the datagram before it
// picks its result.
std::vector<SentDatagram> g_sent;
int32_t g_sendResult = kTakeAll;

// Stands in for the real send. The bytes are copied at once, so a later look at g_sent does not
// depend on the layer's buffer still existing. A missing buffer or a size past its end records
// nothing and gives -99, a result that no test expects.
int32_t RecordSend(int32_t socketId, const char* host, int32_t port, int32_t bufferId, int32_t size) {
    IBuffer* buffer = Buffer_Get(bufferId);
    if (!buffer || size > buffer->size) return -99;
    g_sent.push_back({socketId, host, port, std::vector<uint8_t>(buffer->data, buffer->data + size)});
    return g_sendResult == kTakeAll ? size : g_sendResult;
}

// A CRC of our own, bit by bit: register started at all ones, no final inversion.
uint32_t ReferenceCrc(const uint8_t* bytes, size_t length) {
    // The all-ones start makes leading zero bytes change the result; from a zero register they
    // would leave it at zero.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        // The low bit becomes a mask: 0u - 1u is 0xFFFFFFFF and 0u - 0u is 0, so the polynomial is
        // mixed in when the bit shifted out is one, without a branch. Bits are taken lowest first,
        // which is why the polynomial is the reflected 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The usual CRC-32 would return ~crc, so a library routine cannot replace this loop unless its
    // result is inverted again.
    return crc;
}

// Least significant byte first, whatever the machine's own order: 07 00 00 00 reads as 7. Each
// byte is widened before the shift, as a byte of 0x80 or more shifted by 24 would not fit a signed
// int. The caller must make sure that at + 4 bytes exist.
uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// The inverse of ReadU32: 0x64636261 is stored as 61 62 63 64, the text "abcd". The vector must
// already be long enough, as nothing is appended.
void WriteU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A datagram as a peer would send it: header, body, checksum.
std::vector<uint8_t> MakeDatagram(uint8_t type, uint32_t sequence, const std::vector<uint8_t>& body) {
    // Zero filling also sets bytes 5 to 7, which stay zero between the type and the sequence
    // number.
    std::vector<uint8_t> bytes(12 + body.size(), 0);
    bytes[4] = type;
    WriteU32(bytes, 8, sequence);
    std::copy(body.begin(), body.end(), bytes.begin() + 12);
    // The checksum has to be written last. It covers everything from byte 4 on, so the type, the
    // sequence number and the body must be in place, while its own four bytes are left out.
    WriteU32(bytes, 0, ReferenceCrc(bytes.data() + 4, bytes.size() - 4));
    return bytes;
}

// The list carries no count; the reader works it out from the datagram's length. Two numbers give
// 8 bytes and a 20-byte datagram, and no numbers give a bare 12-byte header.
std::vector<uint8_t> AckBody(const std::vector<uint32_t>& numbers) {
    std::vector<uint8_t> body(numbers.size() * 4);
    for (size_t i = 0; i < numbers.size(); ++i) WriteU32(body, i * 4, numbers[i]);
    return body;
}

std::vector<uint8_t> Bytes(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

// The header fields of a datagram the layer sent, checked against its bytes.
void ExpectValidHeader(const std::vector<uint8_t>& datagram, uint8_t type) {
    // Keeps the reads below inside the vector. A fatal assertion in a helper ends the helper
    // alone, so the calling test carries on after a failure here.
    ASSERT_GE(datagram.size(), 12u);
    EXPECT_EQ(ReadU32(datagram, 0), ReferenceCrc(datagram.data() + 4, datagram.size() - 4));
    EXPECT_EQ(datagram[4], type);
    EXPECT_EQ(datagram[5], 0);
    EXPECT_EQ(datagram[6], 0);
    EXPECT_EQ(datagram[7], 0);
}

// Collects the numbers after the 12-byte header. Comparing at + 4 with the size, rather than
// subtracting from it, keeps a datagram shorter than the header from wrapping around; it gives an
// empty list. A 20-byte datagram gives the numbers at 12 and 16.
std::vector<uint32_t> AckList(const std::vector<uint8_t>& datagram) {
    std::vector<uint32_t> numbers;
    for (size_t at = 12; at + 4 <= datagram.size(); at += 4) numbers.push_back(ReadU32(datagram, at));
    return numbers;
}

// Runs the layer without a network: sends end in RecordSend, received datagrams are handed
// straight to Rely_Unwrap, and timed work happens when a test moves the clock with At and then
// calls Rely_Tick. The layer's state is global, so SetUp and TearDown both clear it.
class ReliableTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 0;
        // The clock is swapped before Timing_Init, so that timing starts up on the source just
        // chosen. TearDown keeps the same order.
        Timing_SetClockSource(&kFakeClock);
        Timing_Init();
        // Besides dropping peers and packets, this restarts the sequence numbers at 1, which many
        // tests count on when they name a packet.
        Rely_Reset();
        g_sent.clear();
        g_console.clear();
        g_sendResult = kTakeAll;
        oldSend_ = Rely_SetSendRaw(RecordSend);
        oldHook_ = DebugOutput_SetHook(CaptureConsole);
    }
    void TearDown() override {
        // The layer is emptied while RecordSend is still in place, so no packet of this test is
        // left waiting when the earlier send function returns.
        Rely_Reset();
        DebugOutput_SetHook(oldHook_);
        Rely_SetSendRaw(oldSend_);
        for (int32_t id : buffers_) Buffer_Free(id);
        Timing_SetClockSource(nullptr);
        Timing_Init();
    }

    // Sets an absolute time, not a step: At(1.5) makes g_now 1,500,000 however often it is called.
    // Timers are not run by this; that takes a Rely_Tick.
    static void At(double seconds) { g_now = static_cast<uint64_t>(seconds * 1000000.0); }

    // The fixture owns the buffer and frees it in TearDown, so tests use the id and never free it.
    int32_t MakeBuffer(const std::vector<uint8_t>& contents) {
        const int32_t id = Buffer_Create(static_cast<int32_t>(contents.size()), kBufferFixed, 1);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!contents.empty()) std::memcpy(Buffer_Get(id)->data, contents.data(), contents.size());
        buffers_.push_back(id);
        return id;
    }

    // Puts the payload in a fresh buffer and returns the layer's own result, which on success is
    // the payload's size without the header.
    int32_t SendReliable(const std::vector<uint8_t>& payload, const char* host = kPeer, int32_t port = kRemotePort,
                         int32_t socketId = kSocket) {
        return Rely_SendReliable(socketId, host, port, MakeBuffer(payload), static_cast<int32_t>(payload.size()));
    }

    // What Rely_Unwrap delivers, as bytes; `delivered` false when nothing.
    struct Unwrapped {
        bool delivered;
        std::vector<uint8_t> payload;
    };
    static Unwrapped Receive(const std::vector<uint8_t>& datagram, const char* address = kPeer,
                             int32_t port = kPeerPort, int32_t socketId = kSocket) {
        // An exact-size copy, so a read past the end is caught.
        std::vector<uint8_t> exact(datagram);
        // Starts at a value no delivery can have, so the check for 0 below proves that the layer
        // sets the length even when it delivers nothing.
        int32_t length = -1;
        const uint8_t* payload = Rely_Unwrap(socketId, exact.empty() ? nullptr : exact.data(),
                                             static_cast<int32_t>(exact.size()), address, port, &length);
        if (!payload) {
            EXPECT_EQ(length, 0);
            return {false, {}};
        }
        // The payload is a pointer into the datagram itself, not a copy. It is checked to lie
        // within the datagram and copied out before the local vector goes away.
        EXPECT_GE(payload, exact.data());
        EXPECT_LE(payload + length, exact.data() + exact.size());
        return {true, std::vector<uint8_t>(payload, payload + length)};
    }

private:
    RelySendRaw oldSend_ = nullptr;
    DebugOutputHook oldHook_ = nullptr;
    std::vector<int32_t> buffers_;
};

TEST_F(ReliableTest, SendWrapsThePayloadInANumberedChecksummedHeader) {
    const std::vector<uint8_t> payload = Bytes("0123456789");
    EXPECT_EQ(SendReliable(payload), 10);
    EXPECT_EQ(SendReliable(Bytes("xy")), 2);

    ASSERT_EQ(g_sent.size(), 2u);
    const SentDatagram& first = g_sent[0];
    EXPECT_EQ(first.socketId, kSocket);
    EXPECT_EQ(first.host, kPeer);
    EXPECT_EQ(first.port, kRemotePort);
    // 12 bytes of header and 10 of payload. The caller was told 10, so the header stays hidden
    // from it.
    ASSERT_EQ(first.bytes.size(), 22u);
    ExpectValidHeader(first.bytes, kRelyData);
    EXPECT_EQ(ReadU32(first.bytes, 8), 1u);
    EXPECT_EQ(std::vector<uint8_t>(first.bytes.begin() + 12, first.bytes.end()), payload);
    // One counter for the whole program.
    EXPECT_EQ(ReadU32(g_sent[1].bytes, 8), 2u);
    // A successful send is not the end of a packet: both wait for an acknowledgement, and none has
    // come.
    EXPECT_EQ(Rely_PendingCount(), 2);
}

// RecordSend answers 22 for the 10-byte payload and 12 for the empty one when it takes everything,
// and the caller must see 10 and 0. A count from 0 up to below 12 becomes -4, while a negative
// result comes through unchanged.
TEST_F(ReliableTest, SendResultFollowsWhatTheSocketTook) {
    struct Case {
        size_t payloadSize;
        int32_t sendResult;
        int32_t expected;
    };
    const Case cases[] = {
        {10, kTakeAll, 10},  // the whole datagram: the payload's size
        {0, kTakeAll, 0},    // an empty payload is a 12-byte datagram: 0, not an error
        {10, 5, -4},         // less than a header went out
        {10, 0, -4},
        {10, -1, -1},  // the send's own error
        {10, -3, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "payload " << c.payloadSize << ", send result " << c.sendResult);
        g_sent.clear();
        g_sendResult = c.sendResult;
        EXPECT_EQ(SendReliable(std::vector<uint8_t>(c.payloadSize, 0x5A)), c.expected);
        // Whatever the result, there is a single attempt and it is offered the whole datagram; a
        // short send is not followed at once by the rest.
        ASSERT_EQ(g_sent.size(), 1u);
        EXPECT_EQ(g_sent[0].bytes.size(), c.payloadSize + 12);
    }
}

// The requested size is forced into the range from 0 to the buffer's 4 bytes: 100 becomes 4 and
// gives a 16-byte datagram, -5 becomes 0 and gives a bare header.
TEST_F(ReliableTest, SendTakesAtMostTheBuffersBytes) {
    const int32_t id = MakeBuffer(Bytes("abcd"));
    EXPECT_EQ(Rely_SendReliable(kSocket, kPeer, kRemotePort, id, 100), 4);
    EXPECT_EQ(Rely_SendReliable(kSocket, kPeer, kRemotePort, id, -5), 0);
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[0].bytes.size(), 16u);
    EXPECT_EQ(g_sent[1].bytes.size(), 12u);

    // No buffer: nothing is sent or queued.
    EXPECT_EQ(Rely_SendReliable(kSocket, kPeer, kRemotePort, 1 << 20, 4), -1);
    EXPECT_EQ(g_sent.size(), 2u);
    // The two earlier packets, the empty one among them; the call without a buffer added none.
    EXPECT_EQ(Rely_PendingCount(), 2);
}

// A data datagram's number is remembered for its sender, so a second copy is reported and dropped,
// and it adds no second peer record.
TEST_F(ReliableTest, RepeatedDatagramIsDeliveredOnce) {
    const std::vector<uint8_t> datagram = MakeDatagram(kRelyData, 7, Bytes("hello"));
    const Unwrapped first = Receive(datagram);
    EXPECT_TRUE(first.delivered);
    EXPECT_EQ(first.payload, Bytes("hello"));
    EXPECT_EQ(g_console, "");

    EXPECT_FALSE(Receive(datagram).delivered);
    EXPECT_EQ(g_console, "Already received packet 7 from 127.0.0.1:5000\n");
    EXPECT_EQ(Rely_PeerCount(), 1);
}

// The same number 7 comes from four senders that differ from the first in one respect each. All
// are delivered, so a number is a repeat only within one address, port and socket.
TEST_F(ReliableTest, PeersAreToldApartByAddressPortAndSocket) {
    const std::vector<uint8_t> datagram = MakeDatagram(kRelyData, 7, Bytes("x"));
    ASSERT_TRUE(Receive(datagram).delivered);
    struct Sender {
        const char* address;
        int32_t port;
        int32_t socketId;
    };
    const Sender others[] = {{"127.0.0.2", kPeerPort, kSocket}, {kPeer, kPeerPort + 1, kSocket}, {kPeer, kPeerPort, 4}};
    for (const Sender& s : others) {
        SCOPED_TRACE(testing::Message() << s.address << ":" << s.port << " socket " << s.socketId);
        EXPECT_TRUE(Receive(datagram, s.address, s.port, s.socketId).delivered);
    }
    EXPECT_EQ(Rely_PeerCount(), 4);
    EXPECT_EQ(g_console, "");
}

TEST_F(ReliableTest, DamagedDatagramFailsTheChecksum) {
    const std::vector<uint8_t> good = MakeDatagram(kRelyData, 9, Bytes("payload"));
    // One bit is flipped in turn in the checksum (0 and 3), the type (4), the sequence number (8)
    // and the payload's first and last bytes (12 and 18). The message is the same even for a
    // changed type, so the checksum is tested before the type is looked at.
    for (size_t at : {size_t{0}, size_t{3}, size_t{4}, size_t{8}, size_t{12}, good.size() - 1}) {
        SCOPED_TRACE(testing::Message() << "byte " << at);
        g_console.clear();
        std::vector<uint8_t> damaged = good;
        damaged[at] ^= 0x01;
        EXPECT_FALSE(Receive(damaged).delivered);
        EXPECT_EQ(g_console, "RELY: crc on incoming packet from 127.0.0.1:5000 does not match, discarding!\n");
    }
    // Damaged datagrams must not create a record. Had number 9 been noted, the good copy would be
    // dropped as a repeat and its payload lost.
    EXPECT_EQ(Rely_PeerCount(), 0);
    // The undamaged one still gets through: nothing was recorded.
    EXPECT_TRUE(Receive(good).delivered);
}

// Tries each length from 0 to 11. The message names the length and not the checksum, so the length
// is tested first, before any header field is read. For length 0 Receive passes a null pointer,
// which the layer has to accept.
TEST_F(ReliableTest, DatagramShorterThanTheHeaderIsMalformed) {
    const std::vector<uint8_t> full = MakeDatagram(kRelyData, 1, {});
    for (size_t length = 0; length < 12; ++length) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        g_console.clear();
        EXPECT_FALSE(Receive(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(length))).delivered);
        EXPECT_EQ(g_console, "RELY: malformed packet from 127.0.0.1:5000 (too short).  discarding!\n");
    }
    EXPECT_EQ(Rely_PeerCount(), 0);
}

// MakeDatagram gives these a correct checksum, so it is the type alone that gets them rejected,
// and still before any peer is recorded.
TEST_F(ReliableTest, UnknownTypeIsMalformed) {
    for (uint8_t type : {uint8_t{3}, uint8_t{255}}) {
        SCOPED_TRACE(testing::Message() << "type " << int{type});
        g_console.clear();
        EXPECT_FALSE(Receive(MakeDatagram(type, 1, Bytes("abc"))).delivered);
        EXPECT_EQ(g_console, "RELY: malformed packet from 127.0.0.1:5000 (unknown type).  discarding!\n");
    }
    EXPECT_EQ(Rely_PeerCount(), 0);
}

// The number 0x64636261 lies in bytes 8 to 11 as "abcd", so the 15-byte datagram delivers 15 - 8 =
// 7 bytes, "abcdefg". It is delivered both times and leaves no peer record, so nothing will be
// acknowledged.
TEST_F(ReliableTest, PlainDatagramCarriesItsPayloadFromOffsetEight) {
    // The sequence word is part of a plain datagram's payload; no repeat test.
    const std::vector<uint8_t> datagram = MakeDatagram(kRelyPlain, 0x64636261u, Bytes("efg"));
    for (int i = 0; i < 2; ++i) {
        const Unwrapped got = Receive(datagram);
        EXPECT_TRUE(got.delivered);
        EXPECT_EQ(got.payload, Bytes("abcdefg"));
    }
    EXPECT_EQ(Rely_PeerCount(), 0);
    EXPECT_EQ(g_console, "");
}

TEST_F(ReliableTest, ReceivedNumbersAreAcknowledgedOnceASecond) {
    ASSERT_TRUE(Receive(MakeDatagram(kRelyData, 7, Bytes("a"))).delivered);
    ASSERT_TRUE(Receive(MakeDatagram(kRelyData, 9, Bytes("b"))).delivered);
    At(0.5);
    Rely_Tick();
    EXPECT_TRUE(g_sent.empty());

    // More than a second after the peer was first heard, so both numbers go out in one datagram,
    // in the order they came.
    At(1.1);
    Rely_Tick();
    ASSERT_EQ(g_sent.size(), 1u);
    const SentDatagram& ack = g_sent[0];
    EXPECT_EQ(ack.socketId, kSocket);
    EXPECT_EQ(ack.host, kPeer);
    // The acknowledgement goes back to the port the data came from, on the socket it came in on.
    EXPECT_EQ(ack.port, kPeerPort);
    ExpectValidHeader(ack.bytes, kRelyAck);
    EXPECT_EQ(ReadU32(ack.bytes, 8), 1u);  // acknowledgements are numbered too
    EXPECT_EQ(AckList(ack.bytes), (std::vector<uint32_t>{7, 9}));

    // Nothing new: nothing sent. A new number waits for a second since the last batch.
    At(1.5);
    Rely_Tick();
    ASSERT_TRUE(Receive(MakeDatagram(kRelyData, 10, Bytes("c"))).delivered);
    // Only 0.9 s after the batch at 1.1, so number 10 has to wait; at 2.2 it has been 1.1 s. The
    // first acknowledgement is not due to be sent again yet, so the second datagram can only be
    // the new batch.
    At(2.0);
    Rely_Tick();
    EXPECT_EQ(g_sent.size(), 1u);
    At(2.2);
    Rely_Tick();
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(AckList(g_sent[1].bytes), (std::vector<uint32_t>{10}));
    EXPECT_EQ(ReadU32(g_sent[1].bytes, 8), 2u);
    // Acknowledgements wait for their own acknowledgement like any reliable packet.
    EXPECT_EQ(Rely_PendingCount(), 2);
}

// Even an acknowledgement with an empty list has a number that is recorded, checked for repeats
// and acknowledged. It came twice, yet 50 is listed once. Nothing is handed to the caller in
// either case.
TEST_F(ReliableTest, AcknowledgementsAreNumberedAndAcknowledgedInTurn) {
    const std::vector<uint8_t> ack = MakeDatagram(kRelyAck, 50, AckBody({}));
    EXPECT_FALSE(Receive(ack).delivered);
    EXPECT_EQ(Rely_PeerCount(), 1);
    EXPECT_FALSE(Receive(ack).delivered);
    EXPECT_EQ(g_console, "Already received packet 50 from 127.0.0.1:5000\n");
    At(1.1);
    Rely_Tick();
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(AckList(g_sent[0].bytes), (std::vector<uint32_t>{50}));
}

// The sequence number is not enough to cancel a packet: the address, port and socket of the
// acknowledgement must match those of the send. The "localhost" case shows that the host is
// compared as a resolved address and not as text.
TEST_F(ReliableTest, AcknowledgementCancelsOnlyTheSendersPacket) {
    struct Case {
        const char* host;  // where the packet was sent
        const char* ackFrom;
        int32_t ackPort;
        int32_t ackSocket;
        bool cancels;
    };
    const Case cases[] = {
        {kPeer, kPeer, kRemotePort, kSocket, true},
        {"localhost", kPeer, kRemotePort, kSocket, true},
        {kPeer, "127.0.0.2", kRemotePort, kSocket, false},  // another host
        {kPeer, kPeer, kRemotePort + 1, kSocket, false},    // another port
        {kPeer, kPeer, kRemotePort, kSocket + 1, false},    // came in on another socket
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.host << " acked from " << c.ackFrom << ":" << c.ackPort << " socket "
                                        << c.ackSocket);
        // Each case needs a clean layer. Otherwise acknowledgement 100 from the same peer would be
        // dropped as a repeat, and packets left over from the cases that do not cancel would spoil
        // the count.
        Rely_Reset();
        ASSERT_EQ(SendReliable(Bytes("data"), c.host), 4);
        // g_sent is not cleared between cases, so the packet just sent is the last entry.
        const uint32_t sequence = ReadU32(g_sent.back().bytes, 8);
        ASSERT_EQ(Rely_PendingCount(), 1);
        EXPECT_FALSE(Receive(MakeDatagram(kRelyAck, 100, AckBody({sequence})), c.ackFrom, c.ackPort, c.ackSocket)
                         .delivered);
        EXPECT_EQ(Rely_PendingCount(), c.cancels ? 0 : 1);
    }
}

// Number 3 is stored as 03 00 00 00, so a tail of one byte already holds its telling part. Reading
// a partial number as a whole one would cancel the third packet and leave none pending.
TEST_F(ReliableTest, AcknowledgementListReadsWholeNumbersOnly) {
    ASSERT_EQ(SendReliable(Bytes("one")), 3);
    ASSERT_EQ(SendReliable(Bytes("two")), 3);
    ASSERT_EQ(SendReliable(Bytes("three")), 5);
    for (size_t tail = 0; tail < 4; ++tail) {
        SCOPED_TRACE(testing::Message() << "tail " << tail);
        // Numbers 1 and 2 and a stray tail that could hold a part of 3.
        std::vector<uint8_t> body = AckBody({1, 2});
        const std::vector<uint8_t> three = AckBody({3});
        body.insert(body.end(), three.begin(), three.begin() + static_cast<long>(tail));
        // The acknowledgement's own number changes with the tail, or the later rounds would be
        // dropped as repeats before their list was read. Cancelling 1 and 2 again is silent.
        Receive(MakeDatagram(kRelyAck, 200 + static_cast<uint32_t>(tail), body), kPeer, kRemotePort);
        EXPECT_EQ(Rely_PendingCount(), 1);
    }
    EXPECT_EQ(g_console, "");
}

TEST_F(ReliableTest, UnacknowledgedPacketIsSentAgainEveryThreeSeconds) {
    ASSERT_EQ(SendReliable(Bytes("first")), 5);
    At(2.0);
    ASSERT_EQ(SendReliable(Bytes("second")), 6);
    const std::vector<uint8_t> first = g_sent[0].bytes;
    const std::vector<uint8_t> second = g_sent[1].bytes;
    g_sent.clear();

    struct Step {
        double at;
        std::vector<std::vector<uint8_t>> resent;
    };
    // The three seconds run from the packet's last send, not from a fixed beat. The first packet
    // goes out again at 3.1 and is next due at 6.1, so 6.0 is too early and 6.2 is not. The
    // second, sent at 2.0, goes out again at 5.1 and then at 8.2.
    const Step steps[] = {
        {2.9, {}}, {3.1, {first}}, {4.9, {}}, {5.1, {second}}, {6.0, {}}, {6.2, {first}}, {8.2, {second}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "at " << step.at << " s");
        g_sent.clear();
        At(step.at);
        Rely_Tick();
        ASSERT_EQ(g_sent.size(), step.resent.size());
        for (size_t i = 0; i < step.resent.size(); ++i) {
            // A resend is the same datagram byte for byte. Keeping the number is what lets the
            // receiver drop it as a repeat if the first copy did arrive.
            EXPECT_EQ(g_sent[i].bytes, step.resent[i]);
            EXPECT_EQ(g_sent[i].host, kPeer);
            EXPECT_EQ(g_sent[i].port, kRemotePort);
        }
    }
    EXPECT_EQ(Rely_PendingCount(), 2);
}

// The failed attempt is the second entry in g_sent. An error from the send drops the packet at
// once, without a message, so the pass at 6.2 finds nothing to send.
TEST_F(ReliableTest, FailedResendEndsThePacketsDelivery) {
    ASSERT_EQ(SendReliable(Bytes("data")), 4);
    g_sendResult = -1;
    At(3.1);
    Rely_Tick();
    EXPECT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(Rely_PendingCount(), 0);
    At(6.2);
    Rely_Tick();
    EXPECT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_console, "");
}

TEST_F(ReliableTest, ResendsEndAfterTheSetCount) {
    ASSERT_EQ(SendReliable(Bytes("data")), 4);
    double now = 0.0;
    // Every step of 3.1 s is long enough for a resend to be due. The three passes beyond the limit
    // leave room for giving up and would show any send that followed it.
    for (int32_t i = 0; i < kRelyMaxResends + 3; ++i) {
        now += 3.1;
        At(now);
        Rely_Tick();
    }
    // The first send is not counted as a resend.
    EXPECT_EQ(static_cast<int32_t>(g_sent.size()), 1 + kRelyMaxResends);
    EXPECT_EQ(Rely_PendingCount(), 0);
    char expected[128];
    std::snprintf(expected, sizeof expected, "RELY: packet 1 to 127.0.0.1:%d not acknowledged after %d resends, giving up\n",
                  kRemotePort, kRelyMaxResends);
    // The whole console text is compared, so the message must appear once and not on each later
    // pass.
    EXPECT_EQ(g_console, expected);
}

TEST_F(ReliableTest, FullRingIsAcknowledgedAtOnce) {
    constexpr uint32_t kFirst = 1000;
    for (uint32_t i = 0; i < static_cast<uint32_t>(kRelyRingSize); ++i)
        ASSERT_TRUE(Receive(MakeDatagram(kRelyData, kFirst + i, Bytes("x"))).delivered);
    // No timer pass: the 255th number filled the ring.
    ASSERT_EQ(g_sent.size(), 1u);
    const std::vector<uint32_t> list = AckList(g_sent[0].bytes);
    ASSERT_EQ(list.size(), static_cast<size_t>(kRelyRingSize));
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], kFirst + i);

    // The ring keeps the last 255 numbers: the oldest is a repeat until a new one takes its place.
    EXPECT_FALSE(Receive(MakeDatagram(kRelyData, kFirst, Bytes("x"))).delivered);
    // 1255 takes the place of 1000, which is therefore new again in the next line and takes the
    // place of 1001. That leaves 1002 as the oldest number kept, so it is the one tested as a
    // repeat.
    ASSERT_TRUE(Receive(MakeDatagram(kRelyData, kFirst + kRelyRingSize, Bytes("x"))).delivered);
    EXPECT_TRUE(Receive(MakeDatagram(kRelyData, kFirst, Bytes("x"))).delivered);
    EXPECT_FALSE(Receive(MakeDatagram(kRelyData, kFirst + 2, Bytes("x"))).delivered);

    // The acknowledgements after a full ring start where the full batch ended.
    At(1.1);
    Rely_Tick();
    ASSERT_EQ(g_sent.size(), 2u);
    // The numbers accepted since the full batch, in order of arrival; the two repeats added
    // nothing.
    EXPECT_EQ(AckList(g_sent[1].bytes), (std::vector<uint32_t>{kFirst + kRelyRingSize, kFirst}));
}

TEST_F(ReliableTest, EmptyRingPlacesHoldNoNumbers) {
    // A new peer's ring is all zeros, yet 0 was never received from it.
    ASSERT_TRUE(Receive(MakeDatagram(kRelyData, 5, Bytes("z"))).delivered);
    EXPECT_TRUE(Receive(MakeDatagram(kRelyData, 0, Bytes("z"))).delivered);
    // Once it has really been received, 0 is remembered like any other number.
    EXPECT_FALSE(Receive(MakeDatagram(kRelyData, 0, Bytes("z"))).delivered);
}

TEST_F(ReliableTest, IdlePeerIsForgotten) {
    ASSERT_TRUE(Receive(MakeDatagram(kRelyData, 7, Bytes("a"))).delivered);
    // The second peer is first heard ten seconds before the first one's idle limit, so at the
    // later check it has been quiet for 11 seconds and is kept while the first is dropped.
    At(kRelyPeerIdleSeconds - 10.0);
    ASSERT_TRUE(Receive(MakeDatagram(kRelyData, 8, Bytes("b")), kPeer, kPeerPort + 1).delivered);
    Rely_Tick();
    EXPECT_EQ(Rely_PeerCount(), 2);

    At(kRelyPeerIdleSeconds + 1.0);
    Rely_Tick();
    EXPECT_EQ(Rely_PeerCount(), 1);
    // Its acknowledgement went out before it was forgotten.
    ASSERT_FALSE(g_sent.empty());
    EXPECT_EQ(AckList(g_sent[0].bytes), (std::vector<uint32_t>{7}));
    // A forgotten peer starts a new record.
    EXPECT_TRUE(Receive(MakeDatagram(kRelyData, 7, Bytes("a"))).delivered);
    // The peer that was kept still has its ring, so its number 8 remains a repeat.
    EXPECT_FALSE(Receive(MakeDatagram(kRelyData, 8, Bytes("b")), kPeer, kPeerPort + 1).delivered);
}

TEST_F(ReliableTest, PeerListIsCappedByForgettingTheQuietestPeer) {
    for (int32_t i = 0; i < kRelyMaxPeers; ++i) {
        // Gives the peers different times of last contact, so which one is quietest is not in
        // doubt. Rely_Tick is never called here, so no timed acknowledgement mixes into g_sent.
        At(0.001 * i);
        ASSERT_TRUE(Receive(MakeDatagram(kRelyData, 1, Bytes("a")), kPeer, 10000 + i).delivered);
    }
    // The first peer speaks again, so the second is now the quietest.
    At(2.0);
    // A new number, as 1 would be a repeat and not delivered.
    ASSERT_TRUE(Receive(MakeDatagram(kRelyData, 2, Bytes("a")), kPeer, 10000).delivered);
    const size_t sentBefore = g_sent.size();
    // One peer more than the limit. Port 10001 has to make room, and the count stays at the
    // maximum.
    ASSERT_TRUE(Receive(MakeDatagram(kRelyData, 1, Bytes("a")), kPeer, 20000).delivered);
    EXPECT_EQ(Rely_PeerCount(), kRelyMaxPeers);
    // The forgotten peer's owed acknowledgement went out first.
    ASSERT_EQ(g_sent.size(), sentBefore + 1);
    EXPECT_EQ(g_sent.back().port, 10001);
    EXPECT_EQ(AckList(g_sent.back().bytes), (std::vector<uint32_t>{1}));

    EXPECT_FALSE(Receive(MakeDatagram(kRelyData, 1, Bytes("a")), kPeer, 10000).delivered);
    EXPECT_FALSE(Receive(MakeDatagram(kRelyData, 1, Bytes("a")), kPeer, 10002).delivered);
    // Has to come after the two repeat checks. The forgotten peer is new again, and with the list
    // full its return pushes out another record.
    EXPECT_TRUE(Receive(MakeDatagram(kRelyData, 1, Bytes("a")), kPeer, 10001).delivered);
    EXPECT_EQ(Rely_PeerCount(), kRelyMaxPeers);
}

// The same remote peer is used on two sockets, so the test fails if anything is dropped by address
// and port alone.
TEST_F(ReliableTest, ForgettingASocketDropsItsPeersAndPackets) {
    ASSERT_EQ(SendReliable(Bytes("mine"), kPeer, kRemotePort, kSocket), 4);
    ASSERT_EQ(SendReliable(Bytes("other"), kPeer, kRemotePort, kSocket + 1), 5);
    ASSERT_TRUE(Receive(MakeDatagram(kRelyData, 7, Bytes("a")), kPeer, kPeerPort, kSocket).delivered);
    ASSERT_TRUE(Receive(MakeDatagram(kRelyData, 7, Bytes("a")), kPeer, kPeerPort, kSocket + 1).delivered);

    Rely_ForgetSocket(kSocket);
    EXPECT_EQ(Rely_PeerCount(), 1);
    EXPECT_EQ(Rely_PendingCount(), 1);
    g_sent.clear();
    // Past both limits, one second for acknowledgements and three for resends, so a single pass
    // sends one of each for the socket that is left.
    At(3.1);
    Rely_Tick();
    // Only the other socket's acknowledgement and resend remain.
    ASSERT_EQ(g_sent.size(), 2u);
    for (const SentDatagram& d : g_sent) EXPECT_EQ(d.socketId, kSocket + 1);
}

// After the reset the next packet is number 1 again, and the peer's number 7 is accepted as new
// because its ring went with its record.
TEST_F(ReliableTest, ResetForgetsEverythingAndRestartsTheNumbers) {
    ASSERT_EQ(SendReliable(Bytes("a")), 1);
    ASSERT_TRUE(Receive(MakeDatagram(kRelyData, 7, Bytes("a"))).delivered);
    Rely_Reset();
    EXPECT_EQ(Rely_PeerCount(), 0);
    EXPECT_EQ(Rely_PendingCount(), 0);
    g_sent.clear();
    ASSERT_EQ(SendReliable(Bytes("b")), 1);
    EXPECT_EQ(ReadU32(g_sent[0].bytes, 8), 1u);
    EXPECT_TRUE(Receive(MakeDatagram(kRelyData, 7, Bytes("a"))).delivered);
}

// ---------------------------------------------------------------------------
// Over real loopback sockets: the table's UDP sockets with reliable delivery
// on, and a plain POSIX peer speaking the datagram format.

struct DataEvent {
    int32_t socketId;
    std::string bytes;
};
// Filled by RecordEvent while the network is polled, so a test must poll before it looks here.
std::vector<DataEvent> g_dataEvents;

using nettest::MapReal;
using nettest::PollNetworkUntil;

void RecordEvent(int32_t mapId) {
    CDS_HashMap* map = DsMap_Get(mapId);
    // Other kinds of network event are ignored, so the length of g_dataEvents counts deliveries
    // alone.
    if (!map || static_cast<int32_t>(MapReal(map, "type")) != kNetworkEventData) return;
    const IBuffer* buffer = Buffer_Get(static_cast<int32_t>(MapReal(map, "buffer")));
    const int32_t size = static_cast<int32_t>(MapReal(map, "size"));
    DataEvent event{static_cast<int32_t>(MapReal(map, "id")), {}};
    // The bytes are copied here, so tests need neither the map nor its buffer afterwards. If the
    // size does not fit the buffer the event is still recorded, with empty bytes, and the
    // comparison in the test fails.
    if (buffer && size > 0 && size <= buffer->size)
        event.bytes.assign(reinterpret_cast<const char*>(buffer->data), static_cast<size_t>(size));
    g_dataEvents.push_back(event);
}

// Here the send function is left alone, so datagrams really cross the loopback interface. The
// layer's timers still follow the fake clock, and events reach the test through RecordEvent.
class ReliableLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 0;
        Timing_SetClockSource(&kFakeClock);
        Timing_Init();
        Rely_Reset();
        g_console.clear();
        g_dataEvents.clear();
        oldHook_ = DebugOutput_SetHook(CaptureConsole);
        oldDispatch_ = Network_SetEventDispatch(RecordEvent);
    }
    void TearDown() override {
        if (rawPeer_ >= 0) close(rawPeer_);
        // The engine's sockets go before the dispatch and console hooks are put back, so nothing
        // from them reaches the earlier handlers.
        Network_DestroyAll();
        Rely_Reset();
        for (int32_t id : buffers_) Buffer_Free(id);
        Network_SetEventDispatch(oldDispatch_);
        DebugOutput_SetHook(oldHook_);
        Timing_SetClockSource(nullptr);
        Timing_Init();
    }

    static void At(double seconds) { g_now = static_cast<uint64_t>(seconds * 1000000.0); }

    // A UDP socket of the table on a port the system picks, reliable delivery on.
    static int32_t MakeReliableSocket() {
        // Uses the same built-ins a script would call: one creates the socket, with port 0 to let
        // the system choose, and the second turns reliable delivery on for the id it returned.
        ScriptValue args[2] = {};
        args[0].SetReal(kSocketUdp);
        args[1].SetReal(0);
        ScriptValue result{};
        F_NetworkCreateSocketExt(result, nullptr, nullptr, 2, args);
        const auto id = static_cast<int32_t>(result.real);
        EXPECT_GE(id, 0);
        args[0].SetReal(2);
        args[1].SetReal(id);
        F_NetworkSetConfig(result, nullptr, nullptr, 2, args);
        return id;
    }

    // The port was left to the system, so it has to be read back from the open socket. The id
    // indexes the table directly and must belong to a live socket.
    static int32_t PortOf(int32_t id) {
        NetAddress local;
        EXPECT_EQ(NetHost().localAddress(Network_Table()[id].socket->handle, &local), 0);
        return local.port;
    }

    // Sends through the built-in and returns its result, which with reliable delivery on is the
    // payload's size: 5 for "hello".
    int32_t SendUdp(int32_t id, int32_t port, const std::string& payload) {
        const int32_t bufferId = Buffer_Create(static_cast<int32_t>(payload.size()), kBufferFixed, 1);
        buffers_.push_back(bufferId);
        std::memcpy(Buffer_Get(bufferId)->data, payload.data(), payload.size());
        ScriptValue args[5] = {};
        args[0].SetReal(id);
        args[1].SetString(kPeer);
        args[2].SetReal(port);
        args[3].SetReal(bufferId);
        args[4].SetReal(static_cast<double>(payload.size()));
        ScriptValue result{};
        F_NetworkSendUdp(result, nullptr, nullptr, 5, args);
        // The string argument holds storage that must be released; the other arguments are plain
        // numbers.
        args[1].Free();
        return static_cast<int32_t>(result.real);
    }

    // No datagram waits on any of the sockets (loopback sends arrive at once).
    static bool NothingWaiting(std::initializer_list<int32_t> ids) {
        std::vector<pollfd> entries;
        for (int32_t id : ids) entries.push_back({Network_Table()[id].socket->handle, POLLIN, 0});
        // A timeout of 0 makes this a look and not a wait. Only a result of 0 means no socket is
        // readable; an error gives -1 and so counts as false.
        return ::poll(entries.data(), entries.size(), 0) == 0;
    }

    // A plain POSIX UDP socket on 127.0.0.1; its port.
    int32_t OpenRawPeer() {
        rawPeer_ = socket(AF_INET, SOCK_DGRAM, 0);
        EXPECT_GE(rawPeer_, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(rawPeer_, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        // The bind was made with port 0, so getsockname is needed to learn the port. It comes in
        // network byte order.
        socklen_t length = sizeof at;
        EXPECT_EQ(getsockname(rawPeer_, reinterpret_cast<sockaddr*>(&at), &length), 0);
        return ntohs(at.sin_port);
    }

    // Sends from the bound socket, so the engine sees the port OpenRawPeer returned, and its
    // messages and acknowledgements use that port. OpenRawPeer must have been called first.
    void RawSend(int32_t port, const std::vector<uint8_t>& datagram) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        EXPECT_EQ(sendto(rawPeer_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(datagram.size()));
    }

    // The next datagram the raw peer receives (waits up to 5 s); empty when none.
    std::vector<uint8_t> RawReceive() const {
        pollfd entry{rawPeer_, POLLIN, 0};
        // This wait is in real time; the fake clock has no effect on it.
        if (::poll(&entry, 1, 5000) != 1) return {};
        // Larger than any UDP payload, so a datagram is never cut short.
        std::vector<uint8_t> bytes(65536);
        const ssize_t n = recv(rawPeer_, bytes.data(), bytes.size(), 0);
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return bytes;
    }

    int rawPeer_ = -1;

private:
    DebugOutputHook oldHook_ = nullptr;
    NetworkEventDispatch oldDispatch_ = nullptr;
    std::vector<int32_t> buffers_;
};

TEST_F(ReliableLoopbackTest, EngineSocketsDeliverOnceAndSettleIntoAcknowledgements) {
    const int32_t a = MakeReliableSocket();
    const int32_t b = MakeReliableSocket();
    ASSERT_EQ(SendUdp(a, PortOf(b), "hello"), 5);
    ASSERT_TRUE(PollNetworkUntil([] { return !g_dataEvents.empty(); }));
    EXPECT_EQ(g_dataEvents[0].socketId, b);
    EXPECT_EQ(g_dataEvents[0].bytes, "hello");
    // The layer keeps one queue for the whole program, so this counts the packets of both sockets.
    // So far it is a's data.
    EXPECT_EQ(Rely_PendingCount(), 1);

    // A second on, b acknowledges; a's packet leaves the queue once the
    // acknowledgement arrives, and only b's numbered acknowledgement waits.
    At(1.1);
    Network_Poll();
    // a's packet and b's acknowledgement: a single poll sends the acknowledgement but has not yet
    // read it on the other side. The next polls do, and that removes a's packet.
    EXPECT_EQ(Rely_PendingCount(), 2);
    ASSERT_TRUE(PollNetworkUntil([] { return Rely_PendingCount() == 1; }));

    // From then on the two exchange acknowledgements about once a second and
    // nothing is ever sent again in full.
    for (double t = 1.5; t < 12.0; t += 0.5) {
        At(t);
        ASSERT_TRUE(PollNetworkUntil([&] { return NothingWaiting({a, b}); }));
    }
    EXPECT_EQ(g_dataEvents.size(), 1u);
    // The loop can stop with acknowledgements still on their way to being answered, so a bound is
    // tested and not an exact count.
    EXPECT_LE(Rely_PendingCount(), 2);
    // Each socket has the other as its peer.
    EXPECT_EQ(Rely_PeerCount(), 2);
    EXPECT_EQ(g_console.find("Already received"), std::string::npos) << g_console;
    EXPECT_EQ(g_console.find("RELY:"), std::string::npos) << g_console;
}

TEST_F(ReliableLoopbackTest, PeerDatagramsAreCheckedRepeatsDroppedAndAcknowledged) {
    const int32_t rawPort = OpenRawPeer();
    const int32_t b = MakeReliableSocket();
    const int32_t port = PortOf(b);

    const std::vector<uint8_t> first = MakeDatagram(kRelyData, 7, Bytes("abc"));
    std::vector<uint8_t> damaged = MakeDatagram(kRelyData, 9, Bytes("bad"));
    // Turns the "a" of "bad" into "A" and leaves the old checksum in place.
    damaged[13] ^= 0x20;
    RawSend(port, first);
    RawSend(port, first);
    RawSend(port, damaged);
    RawSend(port, std::vector<uint8_t>(first.begin(), first.begin() + 5));
    RawSend(port, MakeDatagram(kRelyData, 8, Bytes("end")));
    // "end" is sent last and loopback keeps the order, so once it is delivered the four datagrams
    // before it have been dealt with, and the checks below need no further waiting.
    ASSERT_TRUE(PollNetworkUntil([] { return !g_dataEvents.empty() && g_dataEvents.back().bytes == "end"; }));

    // Five datagrams give two deliveries: the repeat, the damaged one and the 5-byte one raise no
    // data event.
    ASSERT_EQ(g_dataEvents.size(), 2u);
    EXPECT_EQ(g_dataEvents[0].bytes, "abc");
    EXPECT_EQ(g_dataEvents[0].socketId, b);
    const std::string from = "127.0.0.1:" + std::to_string(rawPort);
    EXPECT_NE(g_console.find("Already received packet 7 from " + from + "\n"), std::string::npos) << g_console;
    EXPECT_NE(g_console.find("RELY: crc on incoming packet from " + from + " does not match, discarding!\n"),
              std::string::npos)
        << g_console;
    EXPECT_NE(g_console.find("RELY: malformed packet from " + from + " (too short).  discarding!\n"),
              std::string::npos)
        << g_console;

    At(1.1);
    Network_Poll();
    const std::vector<uint8_t> ack = RawReceive();
    ExpectValidHeader(ack, kRelyAck);
    // Number 7 is listed once although it came twice, and 9 is missing because a datagram that
    // fails the checksum is never recorded. A peer would therefore go on resending 9 until an
    // intact copy arrives.
    EXPECT_EQ(AckList(ack), (std::vector<uint32_t>{7, 8}));
}

}  // namespace test_reliable
