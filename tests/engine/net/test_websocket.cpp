// WebSocket: the accept value, frames built and read, masking, messages in
// several frames, control frames, peer lengths over the maximum, and the
// upgrade on both sides.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/io/Base64.h"
#include "engine/net/Network.h"
#include "engine/net/Server.h"
#include "engine/net/Socket.h"
#include "engine/net/WebSocket.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/Timing.h"
#include "tests/engine/net/NetTestSupport.h"

namespace test_websocket {

// Filled by the hook that SetUp installs. It only grows, so a test clears it just before the step
// whose output it compares.
std::string g_console;
void CaptureConsole(const char* text) { g_console += text; }

using Bytes = std::vector<uint8_t>;
using nettest::AsText;
using nettest::Join;
using nettest::MapReal;
using nettest::RawConnect;
using nettest::RawListen;
using nettest::SendAll;
using nettest::Text;
using nettest::Until;

// A frame as a peer writes it: byte 0, the length code, the key when given,
// the payload masked with it.
Bytes PeerFrame(uint8_t byte0, const Bytes& payload, const uint8_t* key = nullptr) {
    // Byte 0 goes out as given, so the caller picks final bit and opcode: 0x82 is a final binary
    // frame, 0x01 a text frame with more to come, 0x80 the final continuation, 0x89 a ping.
    Bytes frame{byte0};
    const uint8_t maskBit = key ? 0x80 : 0;
    const uint64_t n = payload.size();
    // Up to 125 the length sits in the low seven bits; 126 and 127 are codes for a 16-bit or
    // 64-bit length that follows, high byte first. 300 bytes with a key start FE 01 2C after byte
    // 0.
    if (n <= 125) {
        frame.push_back(static_cast<uint8_t>(maskBit | n));
    } else if (n <= 65535) {
        frame.push_back(static_cast<uint8_t>(maskBit | 126));
        frame.push_back(static_cast<uint8_t>(n >> 8));
        frame.push_back(static_cast<uint8_t>(n));
    } else {
        frame.push_back(static_cast<uint8_t>(maskBit | 127));
        // The first shift is 56, so the highest byte leads: 65536 is written as 00 00 00 00 00 01
        // 00 00.
        for (int i = 0; i < 8; ++i) frame.push_back(static_cast<uint8_t>(n >> (56 - 8 * i)));
    }
    if (key) frame.insert(frame.end(), key, key + 4);
    // The key repeats every four bytes, counted from the start of the payload and not of the
    // frame. XOR undoes itself, so DecodeFrame uses the same step to unmask.
    for (size_t i = 0; i < payload.size(); ++i) frame.push_back(key ? payload[i] ^ key[i & 3] : payload[i]);
    return frame;
}

// Feeds one read to the socket's frame reader and collects every message.
std::vector<Bytes> Feed(znSocket& socket, Bytes read) {
    std::vector<Bytes> messages;
    // NextMessage gets the addresses of both pointers, so the reading position carries over from
    // one call to the next.
    const uint8_t* cursor = read.data();
    const uint8_t* end = read.data() + read.size();
    const uint8_t* message = nullptr;
    int32_t length = 0;
    // The guard ends the loop after 1000 rounds, so a reader that never returned false would fail
    // a size check instead of hanging the test.
    for (int guard = 0; guard < 1000 && socket.NextMessage(&cursor, &end, &message, &length); ++guard) {
        // Each message is copied before the next call, so the result does not depend on how long
        // the reader keeps `message` valid. A length of 0 still adds an empty message, which the
        // tests count.
        messages.emplace_back(message, message + length);
    }
    return messages;
}

// A decoded frame as this engine sent it.
struct SentFrame {
    uint8_t byte0 = 0;
    bool masked = false;
    size_t headerSize = 0;  // key included
    Bytes payload;          // unmasked
};

// Decodes one whole frame; false when the bytes are not one whole frame.
bool DecodeFrame(const Bytes& bytes, SentFrame* out) {
    // Byte 0 and the length byte are the least a frame can have; both are read below without
    // further checks.
    if (bytes.size() < 2) return false;
    out->byte0 = bytes[0];
    out->masked = (bytes[1] & 0x80) != 0;
    // Without the mask bit this is the length itself, or the code 126 or 127 that the branches
    // replace with the real length.
    uint64_t n = bytes[1] & 0x7F;
    size_t at = 2;
    if (n == 126) {
        if (bytes.size() < 4) return false;
        n = (static_cast<uint64_t>(bytes[2]) << 8) | bytes[3];
        at = 4;
    } else if (n == 127) {
        if (bytes.size() < 10) return false;
        n = 0;
        for (int i = 0; i < 8; ++i) n = (n << 8) | bytes[2 + i];
        at = 10;
    }
    // The key stays all zero for an unmasked frame, so the XOR at the end changes nothing and one
    // loop serves both kinds.
    uint8_t key[4] = {};
    if (out->masked) {
        if (bytes.size() < at + 4) return false;
        std::memcpy(key, bytes.data() + at, 4);
        at += 4;
    }
    // The match is exact: a cut frame fails, and so does one with bytes behind it. A test that
    // decodes its read thus also shows that nothing else was in it. The checks above keep `at`
    // within the size, so the subtraction cannot wrap.
    if (bytes.size() - at != n) return false;
    out->headerSize = at;
    out->payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    for (size_t i = 0; i < out->payload.size(); ++i) out->payload[i] ^= key[i & 3];
    return true;
}

// Sends debug output to g_console for the length of one test and puts the former hook back. The
// socket fixture below builds on it, running this SetUp before its own steps and this TearDown
// after them.
class WebSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousHook_ = DebugOutput_SetHook(CaptureConsole);
        g_console.clear();
    }
    void TearDown() override {
        // Takes back settings such as the 200-byte packet maximum, which would otherwise reach the
        // tests that run later in the same process.
        Network_SetSettings(nullptr);
        DebugOutput_SetHook(previousHook_);
    }

    DebugOutputHook previousHook_ = nullptr;
};

// ---------------------------------------------------------------------------
// Pieces without sockets.

TEST_F(WebSocketTest, AcceptValueOfTheSampleKeyIsTheKnownOne) {
    // The accept value is a 20-byte SHA-1 digest in Base64, which makes 28 characters; the last
    // place is for the terminator.
    char accept[29];
    const char key[] = "dGhlIHNhbXBsZSBub25jZQ==";
    // sizeof counts the terminator, which is not part of the key, so 24 characters are passed.
    WebSocket_AcceptValue(key, sizeof(key) - 1, accept);
    EXPECT_STREQ(accept, "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    // A second key shows that the result depends on the input, while its length stays the same.
    WebSocket_AcceptValue("x", 1, accept);
    EXPECT_STRNE(accept, "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    EXPECT_EQ(std::strlen(accept), 28u);
}

// The sizes lie on both sides of each change of length code: 125 and 126, 65535 and 65536. The
// last, 2^40, does not fit 32 bits, so a narrowed length would show. The mask key adds 4 bytes
// whatever the code.
TEST_F(WebSocketTest, FrameHeaderGrowsWithThePayloadAndTheMask) {
    struct Case {
        int64_t payload;
        int32_t plain;
    };
    for (const Case& c : {Case{0, 2}, Case{125, 2}, Case{126, 4}, Case{65535, 4}, Case{65536, 10},
                          Case{int64_t{1} << 40, 10}}) {
        EXPECT_EQ(WebSocket_FrameHeaderSize(c.payload, false), c.plain) << c.payload;
        EXPECT_EQ(WebSocket_FrameHeaderSize(c.payload, true), c.plain + 4) << c.payload;
    }
}

TEST_F(WebSocketTest, SingleFramesMaskedOrNotGiveTheirPayload) {
    // The kind alone is enough here: Feed hands over the bytes, so these tests need no connection.
    // The one socket takes all the frames in turn, and anything left over from one would spoil the
    // next.
    znSocket socket(kSocketWebSocket);
    // The unmasked and the masked "Hello" of the protocol's own examples.
    const Bytes plain{0x81, 0x05, 0x48, 0x65, 0x6c, 0x6c, 0x6f};
    const Bytes masked{0x81, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58};
    for (const Bytes& frame : {plain, masked}) {
        std::vector<Bytes> messages = Feed(socket, frame);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], Text("Hello"));
    }
    const uint8_t key[4] = {1, 2, 3, 4};
    // An empty payload, then the last and first size of each length code. The empty frame has to
    // give one empty message, not none.
    for (size_t size : {size_t{0}, size_t{125}, size_t{126}, size_t{65535}, size_t{65536}}) {
        Bytes payload(size);
        // The factor 7 is odd, so the pattern repeats only after 256 bytes; a payload taken from
        // the wrong offset or unmasked out of step would not compare equal.
        for (size_t i = 0; i < size; ++i) payload[i] = static_cast<uint8_t>(i * 7);
        std::vector<Bytes> messages = Feed(socket, PeerFrame(0x82, payload, key));
        ASSERT_EQ(messages.size(), 1u) << size;
        EXPECT_EQ(messages[0], payload) << size;
    }
    // Checked after all the frames, so neither the empty one nor the largest may drop the
    // connection or print a line.
    EXPECT_FALSE(socket.dropConnection);
    EXPECT_EQ(g_console, "");
}

TEST_F(WebSocketTest, FramesOfOneReadComeOutInOrder) {
    znSocket socket(kSocketWebSocket);
    const uint8_t key[4] = {9, 8, 7, 6};
    // Masked and unmasked frames, text and binary, share one read. The text frame comes out just
    // as the binary ones do, and the empty frame at the end still counts as a message.
    std::vector<Bytes> messages =
        Feed(socket, Join({PeerFrame(0x82, Text("one")), PeerFrame(0x81, Text("two"), key), PeerFrame(0x82, {})}));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], Text("one"));
    EXPECT_EQ(messages[1], Text("two"));
    EXPECT_EQ(messages[2], Bytes{});
}

// The same socket is used throughout, so each step also shows that the message before it left no
// gathered bytes behind.
TEST_F(WebSocketTest, AMessageInSeveralFramesIsDeliveredWhole) {
    znSocket socket(kSocketWebSocket);
    const uint8_t key[4] = {0x11, 0x22, 0x33, 0x44};
    // Text of 3 bytes, not final, then a final continuation of 4.
    std::vector<Bytes> messages =
        Feed(socket, Join({PeerFrame(0x01, Text("abc"), key), PeerFrame(0x80, Text("defg"), key)}));
    // The first frame carries the opcode but no final bit, so it gives nothing by itself; the
    // continuation with the final bit releases all seven bytes as one message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Text("abcdefg"));
    // A ping may come between the frames of a message.
    messages = Feed(socket, Join({PeerFrame(0x02, Text("ab")), PeerFrame(0x89, Text("?")), PeerFrame(0x80, Text("cd"))}));
    // The ping adds no message of its own and leaves the gathered "ab" alone, so the continuation
    // still completes "abcd".
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Text("abcd"));
    // The same message over three frames and two reads, then a single frame.
    EXPECT_TRUE(Feed(socket, Join({PeerFrame(0x02, Text("ab")), PeerFrame(0x00, Text("cd"))})).empty());
    // This read opens with a continuation, so "abcd" must have been kept since the read before.
    // After that message ends, "z" has to start afresh and not be appended.
    messages = Feed(socket, Join({PeerFrame(0x80, Text("e")), PeerFrame(0x82, Text("z"))}));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], Text("abcde"));
    EXPECT_EQ(messages[1], Text("z"));
}

// Covers splits inside the length, inside the key and inside the payload, for short and 16-bit
// lengths, masked and not. A frame that is not complete must give nothing, even when one byte is
// missing.
TEST_F(WebSocketTest, AFrameSplitAnywhereIsDeliveredOnceAfterItsLastByte) {
    const uint8_t key[4] = {5, 6, 7, 8};
    Bytes big(300);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i);
    for (const Bytes& frame : {PeerFrame(0x82, Text("Hello"), key), PeerFrame(0x82, big, key), PeerFrame(0x82, big)}) {
        for (size_t split = 1; split < frame.size(); ++split) {
            // A fresh socket for each split keeps bytes held from one round out of the next.
            znSocket socket(kSocketWebSocket);
            EXPECT_TRUE(Feed(socket, Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(split))).empty())
                << split;
            // The rest of the frame arrives together with a whole second one, so the reader must
            // take just the missing bytes and then go on in the same read.
            std::vector<Bytes> messages =
                Feed(socket, Join({Bytes(frame.begin() + static_cast<std::ptrdiff_t>(split), frame.end()),
                                     PeerFrame(0x82, Text("next"))}));
            ASSERT_EQ(messages.size(), 2u) << split;
            // Only the masked "Hello" frame is 11 bytes long (2 of header, 4 of key, 5 of
            // payload); the two big ones are 308 and 304.
            EXPECT_EQ(messages[0].size(), frame.size() == 11 ? 5u : 300u) << split;
            EXPECT_EQ(messages[1], Text("next")) << split;
        }
    }
}

// Frames are read only on a WebSocket connection that is past its upgrade. On the TCP socket the
// same bytes come back with their frame header still in front.
TEST_F(WebSocketTest, OtherKindsAndClientsAwaitingTheUpgradeTakeEveryByteAsOneMessage) {
    znSocket tcp(kSocketTcp);
    const Bytes frame = PeerFrame(0x82, Text("abc"));
    std::vector<Bytes> messages = Feed(tcp, frame);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], frame);
    znSocket awaiting(kSocketWebSocket);
    // In this state the peer's bytes are still the HTTP request, which must not be taken for a
    // frame.
    awaiting.clientState = kClientAwaitUpgrade;
    messages = Feed(awaiting, Text("GET / HTTP/1.1\r\n"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Text("GET / HTTP/1.1\r\n"));
    // An empty read must return false and not an empty message, or the loop in Feed would run on
    // to its guard.
    EXPECT_TRUE(Feed(awaiting, {}).empty());
}

TEST_F(WebSocketTest, UnknownOpcodesDropTheConnection) {
    // The first and last opcode of the two reserved ranges, 3 to 7 for data and 11 to 15 for
    // control frames.
    for (uint8_t opcode : {3, 7, 11, 15}) {
        znSocket socket(kSocketWebSocket);
        socket.id = 4;
        g_console.clear();
        // The bad frame stands between two good ones: what came before it is still delivered, what
        // follows it is not.
        const Bytes read = Join({PeerFrame(0x82, Text("ok")), PeerFrame(static_cast<uint8_t>(0x80 | opcode), Text("x")),
                                   PeerFrame(0x82, Text("lost"))});
        std::vector<Bytes> messages = Feed(socket, read);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], Text("ok"));
        EXPECT_TRUE(socket.dropConnection);
        char line[96];
        // The length counts all that is left of the read from the bad frame on: 2 + 1 bytes for it
        // and 2 + 4 for "lost", which makes 9.
        std::snprintf(line, sizeof(line), "Socket(4): Unknown WebSocket opcode %d (header is 0x%x, length is 9)\n", opcode,
                      0x80 | opcode);
        EXPECT_EQ(g_console, line);
        // The bytes behind the bad frame are thrown away, not kept for a later read.
        EXPECT_EQ(socket.wsPending.length, 0);
    }
}

TEST_F(WebSocketTest, PeerLengthsOverTheMaximumDropTheConnection) {
    NetworkSettings settings;
    // A small maximum keeps the cases short; it also sets the number printed in each expected
    // line.
    settings.maxPacketBytes = 200;
    Network_SetSettings(&settings);
    struct Case {
        const char* name;
        Bytes read;
        const char* line;
    };
    // The length is 2^63, one more than a signed 64-bit number can hold. The expected line prints
    // it as a positive number, so it has to be compared as unsigned.
    Bytes huge{0x82, 0x7F, 0x80, 0, 0, 0, 0, 0, 0, 0};  // top bit of the 64-bit length set
    Bytes justOver = PeerFrame(0x82, Bytes(201));
    // The frame would be 4 + 201 = 205 bytes; with 20 of them, a reader that waited for the whole
    // payload before checking would report nothing.
    justOver.resize(20);  // the header alone is enough to refuse it
    // The first two cases fail on the length that one frame announces. In the third both frames
    // are within the limit and only their sum, 150 + 51 = 201, is over it, so the line speaks of a
    // message and not of a frame.
    const Case cases[] = {
        {"64-bit", huge, "Socket(2): WebSocket frame of 9223372036854775808 bytes is over the maximum packet size (200)"},
        {"16-bit", justOver, "Socket(2): WebSocket frame of 201 bytes is over the maximum packet size (200)"},
        {"fragments", Join({PeerFrame(0x02, Bytes(150)), PeerFrame(0x80, Bytes(51))}),
         "Socket(2): WebSocket message of 201 bytes is over the maximum packet size (200)"},
    };
    for (const Case& c : cases) {
        znSocket socket(kSocketWebSocket);
        socket.id = 2;
        g_console.clear();
        EXPECT_TRUE(Feed(socket, c.read).empty()) << c.name;
        EXPECT_TRUE(socket.dropConnection) << c.name;
        EXPECT_NE(g_console.find(c.line), std::string::npos) << c.name << ": " << g_console;
    }
    // Exactly the maximum is fine, whole or in pieces.
    znSocket socket(kSocketWebSocket);
    // One whole message of 200 bytes, then 150 + 50. The second passes only if the count starts
    // again from zero after the first.
    std::vector<Bytes> messages =
        Feed(socket, Join({PeerFrame(0x82, Bytes(200)), PeerFrame(0x02, Bytes(150)), PeerFrame(0x80, Bytes(50))}));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].size(), 200u);
    EXPECT_EQ(messages[1].size(), 200u);
    EXPECT_FALSE(socket.dropConnection);
}

// ---------------------------------------------------------------------------
// Over loopback sockets.

struct SeenEvent {
    int type = 0;
    int id = 0;
    int socket = 0;
    int succeeded = 0;
    Bytes bytes;  // data events: the buffer's bytes
};
// Events in the order they were dispatched since the last clear; both the fixture and the tests
// with several rounds rely on clearing it.
std::vector<SeenEvent> g_events;

// Takes what the tests need out of the map while the dispatch runs, so they never look at the map
// or its buffer afterwards.
void RecordEvent(int32_t mapId) {
    CDS_HashMap* map = DsMap_Get(mapId);
    if (!map) return;
    SeenEvent event;
    event.type = static_cast<int>(MapReal(map, "type"));
    event.id = static_cast<int>(MapReal(map, "id"));
    event.socket = static_cast<int>(MapReal(map, "socket"));
    event.succeeded = static_cast<int>(MapReal(map, "succeeded"));
    if (event.type == kNetworkEventData) {
        const IBuffer* buffer = Buffer_Get(static_cast<int32_t>(MapReal(map, "buffer")));
        const int size = static_cast<int>(MapReal(map, "size"));
        // The size comes from the event and is checked against the buffer before the copy. If the
        // two do not agree, the bytes stay empty and the test's comparison fails, rather than this
        // reading past the buffer.
        if (buffer && size > 0 && size <= buffer->size) event.bytes.assign(buffer->data, buffer->data + size);
    }
    g_events.push_back(event);
}

// Returns copies, so a list taken earlier does not change when further polling records more
// events.
std::vector<SeenEvent> EventsOfType(int type) {
    std::vector<SeenEvent> out;
    for (const SeenEvent& event : g_events)
        if (event.type == type) out.push_back(event);
    return out;
}

// Reads what the peer end has, polling `step` between tries, until `count`
// bytes came or the stream ended.
Bytes ReadBytes(int fd, size_t count, const std::function<void()>& step = [] {}) {
    Bytes got;
    bool ended = false;
    // The engine gets its turn only when `step` runs, so this side must not block: the poll has a
    // time-out of 0 and recv does not wait.
    Until(step, [&] {
        pollfd entry{fd, POLLIN, 0};
        while (!ended && got.size() < count && ::poll(&entry, 1, 0) == 1) {
            uint8_t bytes[4096];
            // Never asks for more than `count` bytes in all, so a frame that follows the wanted
            // one stays in the socket for the next read.
            const ssize_t n = recv(fd, bytes, std::min(sizeof bytes, count - got.size()), MSG_DONTWAIT);
            // Zero is the peer's close and a negative value an error; both end the read. The
            // caller then gets fewer bytes than it asked for, which its size check or DecodeFrame
            // notices.
            if (n <= 0) {
                ended = true;
                break;
            }
            got.insert(got.end(), bytes, bytes + n);
        }
        return ended || got.size() >= count;
    });
    return got;
}

// Reads until the peer closes (or the bound runs out); the bytes before it.
Bytes ReadToEnd(int fd, const std::function<void()>& step, bool* ended) {
    Bytes got;
    *ended = false;
    // Ends at the close or when the bound of Until runs out; only `ended` tells the two apart, so
    // callers check it along with the bytes.
    Until(step, [&] {
        pollfd entry{fd, POLLIN, 0};
        while (!*ended && ::poll(&entry, 1, 0) == 1) {
            uint8_t bytes[4096];
            const ssize_t n = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
            // A reset connection counts as an end just as an orderly close does.
            if (n <= 0) {
                *ended = true;
                break;
            }
            got.insert(got.end(), bytes, bytes + n);
        }
        return *ended;
    });
    return got;
}

// Low byte first, whatever the byte order of the host: 0x01020304 becomes 04 03 02 01.
Bytes Word(uint32_t value) {
    return Bytes{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                 static_cast<uint8_t>(value >> 24)};
}
// Three words, 12 bytes in all, with the header's own size as the second; `length` counts only the
// payload behind it.
Bytes PacketHeader(uint32_t length) { return Join({Word(kPacketMarker), Word(kPacketHeaderSize), Word(length)}); }
// Four words, so 16 bytes; this is where the 22-byte client frame in the tests below comes from,
// with 2 bytes of header and 4 of key.
Bytes GoodReply() { return Join({Word(kReplyWord1), Word(kReplyWord2), Word(kReplySize), Word(0)}); }
Bytes Answer() { return Join({Word(kAnswerWord1), Word(kAnswerWord2), Word(kAnswerSize)}); }
Bytes Greeting() { return Bytes(kGreeting, kGreeting + kGreetingSize); }

// Reads an upgrade request off the peer end, through its blank line.
std::string ReadRequest(int fd) {
    // Takes one byte at a time, so nothing behind the blank line is read by accident.
    std::string got;
    // The size test has to come before the compare: with fewer than 4 bytes, size() - 4 would wrap
    // and compare would throw. The 8192 bound ends the loop when no blank line comes.
    while (got.size() < 8192 && (got.size() < 4 || got.compare(got.size() - 4, 4, "\r\n\r\n") != 0)) {
        const Bytes one = ReadBytes(fd, 1);
        if (one.empty()) break;
        got += static_cast<char>(one[0]);
    }
    return got;
}

// Uses the engine's own accept function, so it shows only that both ends agree; the sample key
// test above ties that function to a known value.
std::string UpgradeResponse(const std::string& key) {
    char accept[29];
    WebSocket_AcceptValue(key.data(), key.size(), accept);
    return std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Accept: ") +
           accept + "\r\n\r\n";
}

// Adds what the socket tests share: recorded events, loopback settings, peer descriptors closed at
// the end, and table entries holding the engine's sockets and servers. A test that swaps the clock
// or the host calls sets a flag, and TearDown puts the originals back even when an assertion left
// the test early.
class WebSocketNetTest : public WebSocketTest {
protected:
    void SetUp() override {
        WebSocketTest::SetUp();
        g_events.clear();
        previousDispatch_ = Network_SetEventDispatch(RecordEvent);
        NetworkSettings settings;
        // INADDR_LOOPBACK is in host byte order, while socket addresses use network order.
        settings.listenAddress = htonl(INADDR_LOOPBACK);
        Network_SetSettings(&settings);
        // This is process-wide state, so it is set here and again in TearDown, whatever the test
        // did in between.
        Socket_State().nonBlockingConnect = false;
    }
    void TearDown() override {
        if (fakeClock_) {
            Timing_SetClockSource(nullptr);
            Timing_Init();
        }
        // Asks the flag and not previousOps_, whose null could mean that nothing was replaced or
        // that null was handed back. This comes before Network_DestroyAll, so the connections are
        // torn down through the former calls.
        if (opsReplaced_) NetHost_SetOps(previousOps_);
        for (int fd : fds_) close(fd);
        // The tests create sockets and servers with new and never delete them. Only the table
        // entries hold them, so their end is left to this call.
        Network_DestroyAll();
        Socket_State().nonBlockingConnect = false;
        Network_SetEventDispatch(previousDispatch_);
        WebSocketTest::TearDown();
    }

    // Returns the descriptor so that a call can be wrapped in place. Failed ones are not recorded,
    // since TearDown closes whatever is in the list.
    int Keep(int fd) {
        if (fd >= 0) fds_.push_back(fd);
        return fd;
    }

    // An engine socket of kind 6 on one end of a loopback connection (in a
    // table entry, as the built-ins make it), the plain peer on the other.
    znSocket* SocketWithPeer(int* peer, bool acceptedByServer) {
        int port = 0;
        const int listener = Keep(RawListen(&port));
        const int client = RawConnect(port);
        // The connect above completes before this accept because the kernel queues the connection
        // on the listener. The accepted end always goes to the engine; whether it acts as client
        // or server socket is decided by the fields set below.
        const int accepted = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        EXPECT_GE(client, 0);
        EXPECT_GE(accepted, 0);
        *peer = Keep(client);
        // The table index is also the socket's id, so the ids in events and console lines lead
        // back to this entry.
        const int32_t index = Socket_AllocSlot();
        EXPECT_GE(index, 0);
        auto* socket = new znSocket(accepted, kSocketWebSocket, true);
        socket->id = index;
        std::snprintf(socket->ip, sizeof socket->ip, "127.0.0.1");  // as a connect leaves them
        // The upgrade request names address and port in its Host line, so a client-side test
        // depends on both being filled in.
        socket->port = port;
        if (acceptedByServer) {
            // These two fields are what set an accepted socket apart here. Left alone, the socket
            // behaves as a client and masks what it sends.
            socket->ownerServer = &ownerStandIn_;
            socket->clientState = kClientConnected;
        }
        Network_Table()[index].socket = socket;
        return socket;
    }

    // A kind-6 server in a table entry, open on a port the system picks.
    znServer* MakeServer(bool raw) {
        // A raw server reports the connect as soon as the upgrade is done; otherwise greeting,
        // reply and answer must pass first.
        const int32_t index = Socket_AllocSlot();
        EXPECT_GE(index, 0);
        auto* server = new znServer(raw);
        Network_Table()[index].server = server;
        // Port 0 lets the system choose a free port, which the tests then read from the server's
        // listener.
        EXPECT_EQ(server->Open(kSocketWebSocket, 0, kServerMaxClients, false), 0);
        server->SetId(index);
        return server;
    }

    // A client socket as network_create_socket(6) makes it.
    znSocket* MakeClient() {
        // Unlike SocketWithPeer, this gives a socket that is not connected yet; the test has to
        // call ConnectSync on it.
        const int32_t index = Socket_AllocSlot();
        EXPECT_GE(index, 0);
        auto* socket = new znSocket(kSocketWebSocket);
        socket->AllocReceiveBuffer(kScriptRecvSize);
        socket->id = index;
        Network_Table()[index].socket = socket;
        return socket;
    }

    // Matches on the owner, so the clients of another server in the table are passed over. Null
    // means that none is left, which is how the tests see that a refused client was freed. The
    // pointer is good only as long as that client lives.
    znSocket* FirstClientOf(const znServer& server) {
        for (int32_t i = 0; i < kSocketTableSize; ++i) {
            const SocketTableEntry& entry = Network_Table()[i];
            if (entry.inUse && entry.ownedByServer && entry.socket && entry.socket->ownerServer == &server)
                return entry.socket;
        }
        return nullptr;
    }

    // Holds the peer ends and listeners only. The engine's end belongs to its znSocket and must
    // not be added, or it would be closed twice.
    std::vector<int> fds_;
    bool fakeClock_ = false;
    bool opsReplaced_ = false;
    const NetHostOps* previousOps_ = nullptr;
    // Never opened and in no table entry; it only gives ownerServer something to point at. As a
    // member it outlives TearDown, and so the sockets that refer to it.
    znServer ownerStandIn_{true};
    NetworkEventDispatch previousDispatch_ = nullptr;
};

TEST_F(WebSocketNetTest, SendWritesOneFrameWhoseHeaderFitsTheLength) {
    struct Case {
        int32_t length;
        bool withHeader;
        size_t header;  // before the mask key
    };
    // The packet header counts toward the frame's length: 113 + 12 = 125 still fits the short
    // form, while 114 + 12 = 126 needs the 16-bit one.
    const Case cases[] = {{125, false, 2}, {126, false, 4}, {65536, false, 10}, {113, true, 2}, {114, true, 4}, {0, false, 2}};
    for (bool fromServer : {true, false}) {
        int peer = -1;
        znSocket* socket = SocketWithPeer(&peer, fromServer);
        for (const Case& c : cases) {
            Bytes payload(static_cast<size_t>(c.length));
            for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 13 + 1);
            const size_t expectedHeader = c.header + (fromServer ? 0 : 4);
            const size_t frameSize = expectedHeader + payload.size() + (c.withHeader ? 12 : 0);
            // Send returns the size of the whole frame, not of the payload: 114 bytes with packet
            // header from a client give 4 + 4 + 12 + 114 = 134.
            EXPECT_EQ(socket->Send(payload.data(), c.length, c.withHeader), static_cast<long>(frameSize));
            // The largest frame may not fit the socket's buffers at once. Flushing between reads
            // sends what is left as the peer makes room, though Send has already reported the full
            // size.
            const Bytes got = ReadBytes(peer, frameSize, [&] { socket->FlushSends(); });
            SentFrame frame;
            ASSERT_TRUE(DecodeFrame(got, &frame)) << c.length;
            EXPECT_EQ(frame.byte0, 0x82);
            EXPECT_EQ(frame.masked, !fromServer);  // clients mask, a server's sockets never do
            EXPECT_EQ(frame.headerSize, expectedHeader);
            // Packet header and payload have to arrive in one frame; DecodeFrame would refuse two.
            EXPECT_EQ(frame.payload, c.withHeader ? Join({PacketHeader(static_cast<uint32_t>(c.length)), payload}) : payload);
        }
    }
}

TEST_F(WebSocketNetTest, ASocketAServerAcceptedNeverMasksEvenOnceTheServerIsGone) {
    int peer = -1;
    znSocket* socket = SocketWithPeer(&peer, true);
    // The second round clears the owner on the same socket. If masking were decided by the owner
    // pointer alone, this frame would suddenly be masked and 9 bytes long instead of 5.
    for (znServer* owner : {&ownerStandIn_, static_cast<znServer*>(nullptr)}) {
        socket->ownerServer = owner;
        EXPECT_EQ(socket->Send("abc", 3, false), 5);
        SentFrame frame;
        ASSERT_TRUE(DecodeFrame(ReadBytes(peer, 5), &frame));
        EXPECT_FALSE(frame.masked);
        EXPECT_EQ(frame.payload, Text("abc"));
    }
}

TEST_F(WebSocketNetTest, WithNetworkDebugASendDumpsThePacketBytes) {
    int peer = -1;
    znSocket* socket = SocketWithPeer(&peer, true);
    Bytes payload(20);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>('A' + i);
    // The expected text comes from the dump function itself, so the test does not fix its layout.
    // It has to be taken before the switch is turned on, and cleared from the console.
    Socket_HexDump(payload.data(), 20);
    const std::string dump = g_console;
    ASSERT_FALSE(dump.empty());
    g_console.clear();
    Socket_State().networkDebug = true;
    socket->Send(payload.data(), 20, true);
    Socket_State().networkDebug = false;
    // The packet was sent with a header, yet the dump covers just the 20 payload bytes, not the
    // packet or frame header.
    EXPECT_EQ(g_console, "WRI : " + dump);
    g_console.clear();
    socket->Send(payload.data(), 20, true);
    EXPECT_EQ(g_console, "");
}

TEST_F(WebSocketNetTest, AClientsHandshakeReplyIsA22ByteFrameWithAFreshMask) {
    int peer = -1;
    znSocket* socket = SocketWithPeer(&peer, false);
    const Bytes reply = GoodReply();
    Bytes keys[2];
    for (Bytes& key : keys) {
        EXPECT_EQ(socket->Send(reply.data(), kReplySize, false), 22);
        const Bytes got = ReadBytes(peer, 22);
        ASSERT_EQ(got.size(), 22u);
        // Mask bit and length share this byte: 0x80 | 16 is 0x90.
        EXPECT_EQ(got[1], 0x80 | 16);
        SentFrame frame;
        ASSERT_TRUE(DecodeFrame(got, &frame));
        EXPECT_EQ(frame.payload, reply);
        // With the short length form the key takes bytes 2 to 5, right behind the two header
        // bytes.
        key.assign(got.begin() + 2, got.begin() + 6);
    }
    // Keys that are drawn anew could be equal only by chance, about one in 2^32 for random ones; a
    // fixed or reused key fails here.
    EXPECT_NE(keys[0], keys[1]);
}

TEST_F(WebSocketNetTest, APingBetweenDataFramesIsAnsweredAndTheDataStaysInOrder) {
    for (bool fromServer : {true, false}) {
        int peer = -1;
        znSocket* socket = SocketWithPeer(&peer, fromServer);
        const uint8_t key[4] = {3, 1, 4, 1};
        // The ping and the pong stand between two data frames; neither may show up as a message or
        // disturb the order.
        std::vector<Bytes> messages = Feed(
            *socket, Join({PeerFrame(0x82, Text("first"), key), PeerFrame(0x89, Text("are you there"), key),
                             PeerFrame(0x8A, Text("unasked pong"), key), PeerFrame(0x82, Text("second"), key)}));
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0], Text("first"));
        EXPECT_EQ(messages[1], Text("second"));
        // The pong carries the ping's 13 bytes back: 15 bytes from a server's socket, 19 from a
        // client, whose pong has a mask key like any other frame it sends.
        const size_t pongSize = 2 + (fromServer ? 0 : 4) + 13;
        SentFrame pong;
        ASSERT_TRUE(DecodeFrame(ReadBytes(peer, pongSize), &pong));
        EXPECT_EQ(pong.byte0, 0x8A);
        EXPECT_EQ(pong.masked, !fromServer);
        EXPECT_EQ(pong.payload, Text("are you there"));
        EXPECT_FALSE(socket->dropConnection);
    }
}

TEST_F(WebSocketNetTest, ACloseFrameIsAnsweredWithACloseAndDropsTheConnection) {
    struct Case {
        Bytes payload;
        const char* line;
        Bytes answer;
    };
    // 0x03E8 is 1000, high byte first. The answer repeats the two-byte code but not the text
    // "bye"; a close without a code is answered with an empty one.
    const Case cases[] = {
        {Bytes{0x03, 0xE8, 'b', 'y', 'e'}, "Connection closed, error code 1000.\n", Bytes{0x03, 0xE8}},
        {Bytes{}, "Connection closed, no error.\n", Bytes{}},
    };
    for (const Case& c : cases) {
        int peer = -1;
        znSocket* socket = SocketWithPeer(&peer, true);
        g_console.clear();
        std::vector<Bytes> messages =
            Feed(*socket, Join({PeerFrame(0x82, Text("last")), PeerFrame(0x88, c.payload), PeerFrame(0x82, Text("gone"))}));
        // "last" came before the close and is delivered; "gone" came after it and is not, although
        // it was in the same read.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], Text("last"));
        EXPECT_TRUE(socket->dropConnection);
        EXPECT_EQ(g_console, "Socket(" + std::to_string(socket->id) + "): " + c.line);
        SentFrame answer;
        ASSERT_TRUE(DecodeFrame(ReadBytes(peer, 2 + c.answer.size()), &answer));
        EXPECT_EQ(answer.byte0, 0x88);
        EXPECT_EQ(answer.payload, c.answer);
    }
}

TEST_F(WebSocketNetTest, TheUpgradeRequestCarriesAFreshKeyOf16Bytes) {
    int peer = -1;
    znSocket* socket = SocketWithPeer(&peer, false);
    std::string keys[2];
    for (std::string& key : keys) {
        // Each call makes a new key and leaves it in wsKey, where the check of the response looks
        // for it later. The key has to be read after the call.
        const long sent = socket->SendUpgradeRequest();
        key = socket->wsKey;
        const std::string expected = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(socket->port) +
                                     "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                                     "\r\nSec-WebSocket-Version: 13\r\n\r\n";
        EXPECT_EQ(sent, static_cast<long>(expected.size()));
        EXPECT_EQ(AsText(ReadBytes(peer, expected.size())), expected);
        // 16 bytes make 24 Base64 characters, padding included.
        EXPECT_EQ(key.size(), 24u);
        EXPECT_EQ(Base64_DecodedLength(key.c_str()), 16u);
    }
    EXPECT_NE(keys[0], keys[1]);
}

TEST_F(WebSocketNetTest, TheUpgradeResponseIsCheckedAgainstTheKey) {
    struct Case {
        const char* name;
        // A function and not a fixed text, because the key is known only once the request has gone
        // out.
        std::function<std::string(const std::string& key)> response;
        int result;
        const char* line;  // "" for none
    };
    const Case cases[] = {
        {"accepted", [](const std::string& key) { return UpgradeResponse(key); }, 1, ""},
        {"lower-case name",
         [](const std::string& key) {
             std::string r = UpgradeResponse(key);
             // 20 is the length of the header name; its value stays as it was, so only the case of
             // the name is tested.
             r.replace(r.find("Sec-WebSocket-Accept"), 20, "sec-websocket-accept");
             return r;
         },
         1, ""},
        {"other key", [](const std::string&) { return UpgradeResponse("dGhlIHNhbXBsZSBub25jZQ=="); }, 0,
         "WebSocket handshake failed (Sec-WebSocket-Accept does not match)"},
        {"no accept", [](const std::string&) { return std::string("HTTP/1.1 101 Switching Protocols\r\n\r\n"); }, 0,
         "WebSocket handshake failed (Sec-WebSocket-Accept does not match)"},
        {"refused", [](const std::string&) { return std::string("HTTP/1.1 400 Bad Request\r\n\r\n"); }, 0, ""},
        {"short", [](const std::string&) { return std::string("HTTP/1.1\r\n\r\n"); }, 0, ""},
        {"no blank line", [](const std::string& key) {
             std::string r = UpgradeResponse(key);
             // Dropping the last two bytes leaves the accept line complete but takes away the
             // blank line, so the response never ends and the attempt runs into its time-out.
             return r.substr(0, r.size() - 2);
         },
         0, ""},
    };
    for (const Case& c : cases) {
        int peer = -1;
        znSocket* socket = SocketWithPeer(&peer, false);
        // The request must go out first: it sets the key that the response is built from and
        // checked against.
        socket->SendUpgradeRequest();
        ReadRequest(peer);
        const std::string response = c.response(socket->wsKey);
        SendAll(peer, Bytes(response.begin(), response.end()));
        g_console.clear();
        // A short time-out: every response is written before the read.
        EXPECT_EQ(socket->ReadUpgradeResponse(200, false), c.result) << c.name;
        EXPECT_EQ(socket->handle >= 0, c.result > 0) << c.name;  // a failed upgrade closes the socket
        if (*c.line) {
            EXPECT_NE(g_console.find(c.line), std::string::npos) << c.name << ": " << g_console;
        }
    }
}

// The rest of a response, written by the peer the first time the engine
// waits for bytes: the first part is then certainly read on its own.
int g_lateFd = -1;
// Used only while g_lateFd is not -1; the test sets both after it has sent the first part.
std::string g_lateBytes;
int PollThenWriteLate(NetPollEntry* entries, int count, int timeoutMs) {
    if (g_lateFd >= 0) {
        SendAll(g_lateFd, Bytes(g_lateBytes.begin(), g_lateBytes.end()));
        // Disarmed after one use, so later polls do not send the rest again. The real poll below
        // then finds the bytes waiting.
        g_lateFd = -1;
    }
    return NetHost_Posix().poll(entries, count, timeoutMs);
}

// A clock that moves 50 ms each time it is read, so time-outs end at once.
uint64_t g_fakeNow = 0;
// A million counts per second, so the counter is in microseconds: each step of 50000 is 50 ms, and
// a 5000 ms time-out is over after about 100 readings.
bool FakeFrequency(uint64_t* frequency) {
    *frequency = 1000000;
    return true;
}
uint64_t FakeCounter() { return g_fakeNow += 50000; }
// The same time in milliseconds. It does not move the clock; only reading the counter does.
uint64_t FakeTick() { return g_fakeNow / 1000; }
const TimingClockSource kFakeClock{FakeFrequency, FakeCounter, FakeTick};

TEST_F(WebSocketNetTest, AResponseInTwoPartsIsGatheredWhileTheTimeOutAllowsOrOverTwoTries) {
    // Static because NetHost_SetOps takes its address and TearDown swaps it out only after the
    // test body has returned. It is a copy of the normal calls with one entry replaced.
    static NetHostOps ops = NetHost_Posix();
    ops.poll = PollThenWriteLate;
    previousOps_ = NetHost_SetOps(&ops);
    opsReplaced_ = true;
    for (int32_t timeoutMs : {5000, 0}) {
        int peer = -1;
        znSocket* socket = SocketWithPeer(&peer, false);
        socket->SendUpgradeRequest();
        ReadRequest(peer);
        const std::string response = UpgradeResponse(socket->wsKey);
        // Cuts in the middle of a header name, after "Sec-WebS", so the first part cannot be
        // judged by itself.
        const size_t half = response.find("Sec-WebSocket-Accept") + 8;
        SendAll(peer, Bytes(response.begin(), response.begin() + static_cast<std::ptrdiff_t>(half)));
        g_lateFd = peer;
        g_lateBytes = response.substr(half);
        const int first = socket->ReadUpgradeResponse(timeoutMs, false);
        // With the time-out 0 the late part may not have been written yet. Without this line a
        // later poll could send it on top of the copy sent below.
        g_lateFd = -1;
        if (timeoutMs > 0) {
            EXPECT_EQ(first, 1);
            continue;
        }
        // Once: the time-out 0 reads what is there, keeps it and says the
        // response is not complete; a later try with the rest completes it.
        EXPECT_EQ(first, kUpgradeIncomplete);
        // Incomplete is not a failure: a failed upgrade closes the socket, while this one stays
        // open for the next try.
        EXPECT_NE(socket->handle, -1);
        EXPECT_EQ(socket->wsPending.length, static_cast<int32_t>(half));
        SendAll(peer, Text(response.substr(half).c_str()));
        // A try with time-out 0 does not wait, so all of the rest must be there first. The wait is
        // bounded at 2000 rounds of 1 ms.
        for (int i = 0; i < 2000 && socket->BytesAvailable() < static_cast<int>(response.size() - half); ++i)
            usleep(1000);
        EXPECT_EQ(socket->ReadUpgradeResponse(0, false), 1);
        // Once accepted, the response is gone from the held bytes, so frame reading does not start
        // in the middle of HTTP text.
        EXPECT_EQ(socket->wsPending.length, 0);
    }
}

TEST_F(WebSocketNetTest, AResponseThatNeverEndsTimesOut) {
    // The source is set before Timing_Init, and TearDown keeps the same order when it goes back.
    // The flag makes TearDown do so even if an assertion ends the test early.
    Timing_SetClockSource(&kFakeClock);
    Timing_Init();
    fakeClock_ = true;
    // One peer stays silent and the other stops before the blank line; having read something must
    // not keep the attempt alive.
    for (const char* sent : {"", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"}) {
        int peer = -1;
        znSocket* socket = SocketWithPeer(&peer, false);
        socket->SendUpgradeRequest();
        ReadRequest(peer);
        SendAll(peer, Text(sent));
        g_console.clear();
        EXPECT_EQ(socket->ReadUpgradeResponse(5000, false), 0) << sent;
        EXPECT_EQ(socket->handle, -1) << sent;
        EXPECT_NE(g_console.find("Synchronous read timed out"), std::string::npos) << g_console;
    }
}

TEST_F(WebSocketNetTest, AGreetingBehindTheResponseIsAnsweredAtOnce) {
    int peer = -1;
    znSocket* socket = SocketWithPeer(&peer, false);
    socket->SendUpgradeRequest();
    ReadRequest(peer);
    const std::string response = UpgradeResponse(socket->wsKey);
    // The peer writes the greeting straight behind the response, so both may arrive in one read.
    // What follows the blank line must then be treated as a frame, not dropped with the HTTP text.
    SendAll(peer, Join({Bytes(response.begin(), response.end()), PeerFrame(0x82, Greeting())}));
    // With the handshake asked for, 2 says that the greeting was answered as well; 1 would mean
    // that only the upgrade is done.
    EXPECT_EQ(socket->ReadUpgradeResponse(0, true), 2);
    SentFrame reply;
    ASSERT_TRUE(DecodeFrame(ReadBytes(peer, 22), &reply));
    EXPECT_TRUE(reply.masked);
    EXPECT_EQ(reply.payload, GoodReply());
}

TEST_F(WebSocketNetTest, WithoutTheHandshakeFramesBehindTheResponseAreDelivered) {
    int peer = -1;
    znSocket* socket = SocketWithPeer(&peer, false);
    socket->SendUpgradeRequest();
    ReadRequest(peer);
    const std::string response = UpgradeResponse(socket->wsKey);
    SendAll(peer, Join({Bytes(response.begin(), response.end()), PeerFrame(0x82, Text("one")),
                          PeerFrame(0x82, Join({PacketHeader(3), Text("two")}))}));
    // Nothing is polled between this call and the check of the events, so the call itself has to
    // deliver the frames behind the response.
    EXPECT_EQ(socket->ReadUpgradeResponse(0, false), 1);
    const std::vector<SeenEvent> data = EventsOfType(kNetworkEventData);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].bytes, Text("one"));
    // The second frame held a packet header as well; its 12 bytes are taken off, while the first
    // frame is passed on as it came.
    EXPECT_EQ(data[1].bytes, Text("two"));
    EXPECT_EQ(data[0].id, socket->id);
}

// ---------------------------------------------------------------------------
// A kind-6 server and plain peers.

const char kSampleKey[] = "dGhlIHNhbXBsZSBub25jZQ==";

// Each line in `headers` must bring its own line end; the one added here is the blank line that
// closes the request.
std::string Request(const std::string& headers) { return "GET /chat HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n"; }

std::string GoodHeaders(const std::string& key = kSampleKey) {
    return "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key + "\r\nSec-WebSocket-Version: 13\r\n";
}

// Passed as the step of a read or wait, since the servers accept and read only when they are
// polled.
const std::function<void()> kPollServers = [] { Network_PollServers(); };

TEST_F(WebSocketNetTest, ARawServerUpgradesAndPostsTheConnectThenReadsMaskedFrames) {
    znServer* server = MakeServer(true);
    const int peer = Keep(RawConnect(server->listener->port));
    const std::string request = Request(GoodHeaders());
    SendAll(peer, Bytes(request.begin(), request.end()));
    const std::string response = UpgradeResponse(kSampleKey);
    // Reads just the length of the response, so whatever the server sends next is left for the
    // following read.
    EXPECT_EQ(AsText(ReadBytes(peer, response.size(), kPollServers)), response);
    ASSERT_TRUE(Until(kPollServers, [] { return !EventsOfType(kNetworkEventConnect).empty(); }));
    const SeenEvent connect = EventsOfType(kNetworkEventConnect)[0];
    EXPECT_EQ(connect.id, server->id);
    znSocket* client = FirstClientOf(*server);
    ASSERT_NE(client, nullptr);
    // A connect event has the server's id in "id" and the new client's in "socket"; data events
    // carry the client's in "id".
    EXPECT_EQ(connect.socket, client->id);
    EXPECT_EQ(client->clientState, kClientConnected);
    EXPECT_NE(g_console.find("Socket(" + std::to_string(client->id) +
                             "): WebSocket handshake completed, switching to WS protocol.\n"),
              std::string::npos);

    const uint8_t key[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    // Even a raw server takes the packet header off when a frame has one, so the second message
    // arrives as just "pack".
    SendAll(peer, Join({PeerFrame(0x82, Text("raw bytes"), key), PeerFrame(0x82, Join({PacketHeader(4), Text("pack")}), key)}));
    ASSERT_TRUE(Until(kPollServers, [] { return EventsOfType(kNetworkEventData).size() >= 2; }));
    const std::vector<SeenEvent> data = EventsOfType(kNetworkEventData);
    EXPECT_EQ(data[0].bytes, Text("raw bytes"));
    EXPECT_EQ(data[1].bytes, Text("pack"));
    EXPECT_EQ(data[0].id, client->id);
}

TEST_F(WebSocketNetTest, AServerSendsTheGreetingInAFrameAndAnswersAMaskedReply) {
    znServer* server = MakeServer(false);
    const int peer = Keep(RawConnect(server->listener->port));
    const std::string request = Request(GoodHeaders());
    SendAll(peer, Bytes(request.begin(), request.end()));
    const std::string response = UpgradeResponse(kSampleKey);
    EXPECT_EQ(AsText(ReadBytes(peer, response.size(), kPollServers)), response);
    SentFrame greeting;
    // The greeting follows the response in a frame of its own, unmasked because it comes from a
    // server, and short enough for the two-byte header.
    ASSERT_TRUE(DecodeFrame(ReadBytes(peer, 2 + kGreetingSize, kPollServers), &greeting));
    EXPECT_FALSE(greeting.masked);
    EXPECT_EQ(greeting.payload, Greeting());
    EXPECT_TRUE(EventsOfType(kNetworkEventConnect).empty());  // only after the reply

    const uint8_t key[4] = {7, 7, 7, 7};
    SendAll(peer, PeerFrame(0x82, GoodReply(), key));
    SentFrame answer;
    ASSERT_TRUE(DecodeFrame(ReadBytes(peer, 2 + kAnswerSize, kPollServers), &answer));
    EXPECT_EQ(answer.payload, Answer());
    ASSERT_TRUE(Until(kPollServers, [] { return !EventsOfType(kNetworkEventConnect).empty(); }));
    znSocket* client = FirstClientOf(*server);
    ASSERT_NE(client, nullptr);
    // The id is kept because the client is freed when it leaves; `client` must not be used after
    // that.
    const int clientId = client->id;

    // A packet, then the peer says goodbye: answered with a close, and the
    // client leaves with a disconnect event.
    SendAll(peer, Join({PeerFrame(0x82, Join({PacketHeader(5), Text("hello")}), key), PeerFrame(0x88, Bytes{0x03, 0xE9}, key)}));
    bool ended = false;
    const Bytes rest = ReadToEnd(peer, kPollServers, &ended);
    EXPECT_TRUE(ended);
    SentFrame close;
    // Everything up to the end of the stream has to be one close frame. More bytes before or
    // behind it would make the decoding fail.
    ASSERT_TRUE(DecodeFrame(rest, &close));
    EXPECT_EQ(close.byte0, 0x88);
    // The extra parentheses keep the macro from taking the comma inside the braces for one between
    // its arguments. 0x03E9 is 1001, the code in the console line below.
    EXPECT_EQ(close.payload, (Bytes{0x03, 0xE9}));
    const std::vector<SeenEvent> data = EventsOfType(kNetworkEventData);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].bytes, Text("hello"));
    ASSERT_TRUE(Until(kPollServers, [] { return !EventsOfType(kNetworkEventDisconnect).empty(); }));
    EXPECT_EQ(EventsOfType(kNetworkEventDisconnect)[0].socket, clientId);
    EXPECT_NE(g_console.find("Socket(" + std::to_string(clientId) + "): Connection closed, error code 1001.\n"),
              std::string::npos);
    EXPECT_EQ(server->clientCount, 0);
}

TEST_F(WebSocketNetTest, BadRequestsAreRefusedWithTheirReasonAndTheClientDropped) {
    struct Case {
        std::string request;
        const char* reason;
        const char* extra;  // a further console line, or ""
    };
    // The first case is refused on four bytes, without waiting for a blank line. The key is looked
    // for first: a request with none of the headers is refused for the key. The last one has no
    // blank line and is stopped by its size.
    const Case cases[] = {
        {"PUT\x01", "first packet isn't a HTTP request", "Request data: P U T 01\n"},
        {Request("Upgrade: h2c\r\nConnection: Upgrade\r\nSec-WebSocket-Key: abc\r\n"), "'Upgrade' is not 'websocket'", ""},
        {Request("Upgrade: websocket\r\nConnection: close\r\nSec-WebSocket-Key: abc\r\n"),
         "'Connection' does not contain 'Upgrade'", ""},
        {Request(""), "'Sec-WebSocket-Key' was not sent", ""},
        {Request("Upgrade: websocket\r\nConnection: Upgrade\r\n"), "'Sec-WebSocket-Key' was not sent", ""},
        {Request("Upgrade: websocket\r\nSec-WebSocket-Key: abc\r\n"), "'Connection' was not sent", ""},
        {Request("Connection: Upgrade\r\nSec-WebSocket-Key: abc\r\n"), "'Upgrade' was not sent", ""},
        {"GET / HTTP/1.1\r\nX-Filler: " + std::string(9000, 'a') + "\r\n", "request is longer than 8192 bytes", ""},
    };
    for (bool raw : {false, true}) {
        znServer* server = MakeServer(raw);
        // One server takes all the bad requests in turn, so each refusal also has to leave it able
        // to accept the next client.
        for (const Case& c : cases) {
            g_console.clear();
            const int peer = Keep(RawConnect(server->listener->port));
            SendAll(peer, Bytes(c.request.begin(), c.request.end()));
            bool ended = false;
            const Bytes answer = ReadToEnd(peer, kPollServers, &ended);
            EXPECT_TRUE(ended) << c.reason;
            // The peer gets no HTTP error, just the close; the reason goes only to the console.
            EXPECT_TRUE(answer.empty()) << c.reason;
            // The search starts behind the socket's id, which this test does not know.
            EXPECT_NE(g_console.find(std::string("): WS handshake failed (") + c.reason + ").\n"), std::string::npos)
                << c.reason << ": " << g_console;
            if (*c.extra) {
                EXPECT_NE(g_console.find(c.extra), std::string::npos) << g_console;
            }
            EXPECT_EQ(server->clientCount, 0) << c.reason;
            EXPECT_EQ(FirstClientOf(*server), nullptr) << c.reason;
        }
        // A client that never got through the upgrade causes neither a connect nor a disconnect
        // event.
        EXPECT_TRUE(g_events.empty());
    }
}

TEST_F(WebSocketNetTest, ARequestOverTwoReadsWithLowerCaseNamesIsAccepted) {
    znServer* server = MakeServer(true);
    const int peer = Keep(RawConnect(server->listener->port));
    const std::string key = "AQIDBAUGBwgJCgsMDQ4PEA==";
    // The value "WebSocket" differs in case, "upgrade" is second in a list, no space follows the
    // key's colon, and there is no version header; the request is still accepted.
    const std::string request =
        Request("upgrade: WebSocket\r\nconnection: keep-alive, upgrade\r\nsec-websocket-key:" + key + "\r\n");
    const size_t half = request.find("connection") + 4;
    SendAll(peer, Bytes(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(half)));
    // Waits until the server holds exactly the first half. Sent back to back, both halves could
    // arrive in one read and the test would show nothing.
    ASSERT_TRUE(Until(kPollServers, [&] {
        const znSocket* client = FirstClientOf(*server);
        return client && client->wsPending.length == static_cast<int32_t>(half);
    }));
    EXPECT_TRUE(g_events.empty());
    SendAll(peer, Bytes(request.begin() + static_cast<std::ptrdiff_t>(half), request.end()));
    const std::string response = UpgradeResponse(key);
    EXPECT_EQ(AsText(ReadBytes(peer, response.size(), kPollServers)), response);
    ASSERT_TRUE(Until(kPollServers, [] { return !EventsOfType(kNetworkEventConnect).empty(); }));
}

// The greeting frame fails to go out: the connection is broken.
long SendFailingGreeting(int fd, const void* bytes, size_t size) {
    // Picks out the greeting by its size and first byte. The upgrade response begins with 'H', so
    // it goes to the real send and the connection gets as far as the greeting.
    if (size == 2 + static_cast<size_t>(kGreetingSize) && static_cast<const uint8_t*>(bytes)[0] == 0x82) {
        // The caller learns from the error code whether a failed send can be tried again; this one
        // stands for a broken connection.
        NetHost_SetLastError(kNetErrorRefused);
        return -1;
    }
    return NetHost_Posix().send(fd, bytes, size);
}

TEST_F(WebSocketNetTest, AGreetingThatCannotBeSentFreesTheClient) {
    static NetHostOps ops = NetHost_Posix();
    ops.send = SendFailingGreeting;
    previousOps_ = NetHost_SetOps(&ops);
    opsReplaced_ = true;
    znServer* server = MakeServer(false);
    const int peer = Keep(RawConnect(server->listener->port));
    const std::string request = Request(GoodHeaders());
    SendAll(peer, Bytes(request.begin(), request.end()));
    const std::string response = UpgradeResponse(kSampleKey);
    EXPECT_EQ(AsText(ReadBytes(peer, response.size(), kPollServers)), response);
    bool ended = false;
    // Nothing may arrive after the upgrade response but the close, as the greeting never left.
    EXPECT_TRUE(ReadToEnd(peer, kPollServers, &ended).empty());
    EXPECT_TRUE(ended);
    EXPECT_EQ(server->clientCount, 0);
    EXPECT_EQ(FirstClientOf(*server), nullptr);
    // The connect was never reported, so the loss of this client is not reported either.
    EXPECT_TRUE(g_events.empty());
}

// ---------------------------------------------------------------------------
// An engine client and an engine server.

TEST_F(WebSocketNetTest, EngineClientAndServerShakeHandsAndTradePackets) {
    for (bool nonBlocking : {false, true}) {
        g_events.clear();
        znServer* server = MakeServer(false);
        znSocket* client = MakeClient();
        Socket_State().nonBlockingConnect = nonBlocking;
        // Returns 0 in both modes. In the non-blocking one that only means the attempt has begun,
        // and the outcome comes as an event.
        ASSERT_EQ(client->ConnectSync("127.0.0.1", server->listener->port, true), 0) << g_console;
        if (nonBlocking) {
            ASSERT_TRUE(Until([] { Network_Poll(); },
                              [] { return !EventsOfType(kNetworkEventNonBlockingConnect).empty(); }))
                << g_console;
            EXPECT_EQ(EventsOfType(kNetworkEventNonBlockingConnect)[0].succeeded, 1) << g_console;
        }
        // The server reports the connect only after the reply to its greeting, so both ends have
        // to be polled until then; Network_Poll drives both.
        ASSERT_TRUE(Until([] { Network_Poll(); }, [] { return !EventsOfType(kNetworkEventConnect).empty(); }));
        znSocket* accepted = FirstClientOf(*server);
        ASSERT_NE(accepted, nullptr);

        // Over 65535 bytes, so the frame needs the 64-bit length and is likely to arrive in
        // several reads.
        const Bytes big(70000, 0x5A);
        EXPECT_GT(client->Send("to server", 9, true), 0);
        EXPECT_GT(client->Send(big.data(), static_cast<int32_t>(big.size()), true), 0);
        EXPECT_GT(accepted->Send("to client", 9, true), 0);
        ASSERT_TRUE(Until([] { Network_Poll(); }, [] { return EventsOfType(kNetworkEventData).size() >= 3; }));
        std::vector<SeenEvent> data = EventsOfType(kNetworkEventData);
        int toServer = 0;
        for (const SeenEvent& event : data) {
            // The order between the two directions is not fixed, so events are sorted by the id of
            // the receiving socket. Within one direction the order is fixed: the short packet
            // comes before the big one.
            if (event.id == accepted->id) {
                EXPECT_EQ(event.bytes, toServer == 0 ? Text("to server") : big);
                ++toServer;
            } else {
                EXPECT_EQ(event.id, client->id);
                EXPECT_EQ(event.bytes, Text("to client"));
            }
        }
        EXPECT_EQ(toServer, 2);
        // Ends both sides before the next round, which then starts with a new server and client;
        // the pointers of this round are not used after it.
        Network_DestroyAll();
    }
}

}  // namespace test_websocket
