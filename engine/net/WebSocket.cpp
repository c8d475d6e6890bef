// WebSocket: the upgrade on both sides, frames, masking, messages in several
// frames and control frames. Frames are read only when they are complete, so
// a frame split between reads waits in wsPending; every length the peer
// states is checked against the maximum packet size before it is used.
#include "engine/net/WebSocket.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/io/Base64.h"
#include "engine/io/Checksums.h"
#include "engine/net/Network.h"
#include "engine/net/Server.h"
#include "engine/net/WireBytes.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr uint8_t kOpContinuation = 0;
constexpr uint8_t kOpClose = 8;
constexpr uint8_t kOpPing = 9;
constexpr uint8_t kOpPong = 10;
constexpr uint8_t kFinalBinary = 0x82;
constexpr uint8_t kFinalClose = 0x88;
constexpr int32_t kUpgradeReadSize = 65536;

// Random bytes for keys and masks. Read from the kernel a block at a time so
// a frame costs no system call; the pool is per thread.
thread_local uint8_t t_randomPool[256];
thread_local size_t t_randomLeft = 0;

void FillRandomPool() {
    size_t got = 0;
    while (got < sizeof(t_randomPool)) {
        ssize_t n = getrandom(t_randomPool + got, sizeof(t_randomPool) - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    // Without the kernel's source (never on a current Linux) the clock still
    // makes the masks differ from frame to frame.
    uint64_t state = static_cast<uint64_t>(Socket_Now()) ^ 0x9E3779B97F4A7C15ull;
    for (size_t i = got; i < sizeof(t_randomPool); ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        t_randomPool[i] = static_cast<uint8_t>(state >> 56);
    }
    t_randomLeft = sizeof(t_randomPool);
}

void RandomBytes(uint8_t* out, size_t count) {
    while (count > 0) {
        if (t_randomLeft == 0) FillRandomPool();
        size_t take = count < t_randomLeft ? count : t_randomLeft;
        t_randomLeft -= take;
        std::memcpy(out, t_randomPool + t_randomLeft, take);
        out += take;
        count -= take;
    }
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(const char* a, size_t aLength, const char* b) {
    size_t bLength = std::strlen(b);
    if (aLength != bLength) return false;
    for (size_t i = 0; i < aLength; ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// True when the comma-separated list holds the token (case-insensitive).
bool HasToken(const char* value, size_t length, const char* token) {
    size_t start = 0;
    while (start <= length) {
        size_t stop = start;
        while (stop < length && value[stop] != ',') ++stop;
        size_t a = start;
        size_t b = stop;
        while (a < b && IsSpace(value[a])) ++a;
        while (b > a && IsSpace(value[b - 1])) --b;
        if (EqualsNoCase(value + a, b - a, token)) return true;
        start = stop + 1;
    }
    return false;
}

// One header line of an HTTP head: the name before the first colon and the
// value after it, trimmed; both bounded by the line.
struct HeaderLine {
    const char* name = nullptr;
    size_t nameLength = 0;
    const char* value = nullptr;
    size_t valueLength = 0;
};

// Lines end at a line feed (a carriage return before it is dropped). Walks
// from `cursor` to `end`; false when no whole line is left.
bool NextLine(const char** cursor, const char* end, const char** line, size_t* lineLength) {
    const char* start = *cursor;
    if (start >= end) return false;
    const void* found = std::memchr(start, '\n', static_cast<size_t>(end - start));
    if (!found) return false;
    const char* feed = static_cast<const char*>(found);
    const char* stop = feed;
    if (stop > start && stop[-1] == '\r') --stop;
    *line = start;
    *lineLength = static_cast<size_t>(stop - start);
    *cursor = feed + 1;
    return true;
}

HeaderLine SplitHeader(const char* line, size_t length) {
    HeaderLine header;
    const void* colon = std::memchr(line, ':', length);
    if (!colon) return header;
    const char* c = static_cast<const char*>(colon);
    header.name = line;
    header.nameLength = static_cast<size_t>(c - line);
    const char* v = c + 1;
    const char* e = line + length;
    while (v < e && IsSpace(*v)) ++v;
    while (e > v && IsSpace(e[-1])) --e;
    header.value = v;
    header.valueLength = static_cast<size_t>(e - v);
    return header;
}

// The length of the HTTP head (through its blank line), or 0 when the blank
// line has not arrived yet.
size_t HeadLength(const uint8_t* bytes, size_t length) {
    const char* text = reinterpret_cast<const char*>(bytes);
    const char* cursor = text;
    const char* end = text + length;
    const char* line;
    size_t lineLength;
    bool first = true;
    while (NextLine(&cursor, end, &line, &lineLength)) {
        if (lineLength == 0 && !first) return static_cast<size_t>(cursor - text);
        first = false;
    }
    return 0;
}

// Writes one frame into the socket's send buffer: byte 0, the length, the
// mask key when masking, then the optional packet header and the bytes
// (masked). The frame's size, or -1 when it cannot be built.
int64_t BuildFrame(znSocket* socket, uint8_t byte0, bool withHeader, const void* bytes, int32_t length,
                   bool masked) {
    if (length < 0) return -1;
    int64_t payload = static_cast<int64_t>(length) + (withHeader ? kPacketHeaderSize : 0);
    int32_t headerSize = WebSocket_FrameHeaderSize(payload, masked);
    int64_t total = payload + headerSize;
    if (!Net_GrowBlock(&socket->sendBuffer, &socket->sendCapacity, total)) return -1;
    uint8_t* out = socket->sendBuffer;
    out[0] = byte0;
    const uint8_t maskBit = masked ? 0x80 : 0;
    size_t at = 2;
    if (payload <= 125) {
        out[1] = static_cast<uint8_t>(maskBit | payload);
    } else if (payload <= 65535) {
        out[1] = static_cast<uint8_t>(maskBit | 126);
        out[2] = static_cast<uint8_t>(payload >> 8);
        out[3] = static_cast<uint8_t>(payload);
        at = 4;
    } else {
        out[1] = static_cast<uint8_t>(maskBit | 127);
        for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<uint8_t>(static_cast<uint64_t>(payload) >> (56 - 8 * i));
        at = 10;
    }
    uint8_t key[4] = {};
    if (masked) {
        RandomBytes(key, sizeof(key));
        std::memcpy(out + at, key, sizeof(key));
        at += sizeof(key);
    }
    uint8_t* body = out + at;
    if (withHeader) {
        Wire_Put32(body, kPacketMarker);
        Wire_Put32(body + 4, kPacketHeaderSize);
        Wire_Put32(body + 8, static_cast<uint32_t>(length));
    }
    if (length > 0) std::memcpy(body + (withHeader ? kPacketHeaderSize : 0), bytes, static_cast<size_t>(length));
    if (masked) {
        for (int64_t i = 0; i < payload; ++i) body[i] ^= key[i & 3];
    }
    return total;
}

// Frames from the side that opened the connection are masked; a server's
// sockets never mask, also once their server is gone (it clears ownerServer,
// but their clientState still tells they were accepted).
bool MasksFrames(const znSocket* socket) { return socket->ownerServer == nullptr && socket->clientState == kClientNew; }

// Sends a control frame (pong, close) carrying these bytes.
void SendControl(znSocket* socket, uint8_t byte0, const uint8_t* bytes, int32_t length) {
    int64_t size = BuildFrame(socket, byte0, false, bytes, length, MasksFrames(socket));
    if (size > 0) socket->SendBytes(socket->sendBuffer, static_cast<int32_t>(size));
}

// A server drops a client whose upgrade failed: out of its set, its table
// entry freed; no event.
void DropClient(znServer* server, znSocket* client) {
    server->RemoveClient(client);
    Network_ReleaseSocket(client);
}

void UpgradeFailed(const znSocket* client, const char* reason) {
    DebugConsole_Output("Socket(%d): WS handshake failed (%s).\n", client->id, reason);
}

enum class FrameScan { Complete, Incomplete, TooLong };

struct FrameInfo {
    int64_t headerSize = 0;     // length bytes and mask key included
    int64_t payloadLength = 0;
    uint64_t statedLength = 0;  // as the frame states it
    bool masked = false;
};

// Reads a frame's header from the `left` bytes at `frame`: complete only when
// the header and the whole payload are there.
FrameScan ScanFrame(const uint8_t* frame, int64_t left, int64_t maxBytes, FrameInfo* info) {
    if (left < 2) return FrameScan::Incomplete;
    info->masked = (frame[1] & 0x80) != 0;
    const uint8_t code = frame[1] & 0x7F;
    int64_t headerSize = 2 + (code == 126 ? 2 : (code == 127 ? 8 : 0));
    if (left < headerSize) return FrameScan::Incomplete;
    uint64_t length = code;
    if (code == 126) {
        length = (static_cast<uint64_t>(frame[2]) << 8) | frame[3];
    } else if (code == 127) {
        length = 0;
        for (int i = 0; i < 8; ++i) length = (length << 8) | frame[2 + i];
    }
    info->statedLength = length;
    if (length > static_cast<uint64_t>(maxBytes)) return FrameScan::TooLong;
    if (info->masked) headerSize += 4;
    info->headerSize = headerSize;
    info->payloadLength = static_cast<int64_t>(length);
    if (left < headerSize || left - headerSize < info->payloadLength) return FrameScan::Incomplete;
    return FrameScan::Complete;
}

// The growable byte store of the client's upgrade read: the response is
// gathered here until its blank line.
// The response gathered so far; freed with the reader.
struct ByteStore : PendingBytes {
    ~ByteStore() { Free(); }
    bool Add(const uint8_t* more, int32_t count) { return Append(more, count); }
};

}  // namespace

void WebSocket_AcceptValue(const char* key, size_t keyLength, char out[29]) {
    SHA1Context context;
    Sha1_Reset(&context);
    Sha1_AddBytes(&context, key, keyLength);
    Sha1_AddBytes(&context, kAcceptGuid, sizeof(kAcceptGuid) - 1);
    uint8_t digest[20] = {};
    if (Sha1_Finish(&context)) {
        for (int i = 0; i < 5; ++i) {
            uint32_t word = context.intermediateHash[i];
            digest[4 * i] = static_cast<uint8_t>(word >> 24);
            digest[4 * i + 1] = static_cast<uint8_t>(word >> 16);
            digest[4 * i + 2] = static_cast<uint8_t>(word >> 8);
            digest[4 * i + 3] = static_cast<uint8_t>(word);
        }
    }
    Base64_Encode(digest, sizeof(digest), out);
}

int32_t WebSocket_FrameHeaderSize(int64_t payloadLength, bool masked) {
    int32_t size = payloadLength <= 125 ? 2 : (payloadLength <= 65535 ? 4 : 10);
    return size + (masked ? 4 : 0);
}

// ---------------------------------------------------------------------------
// Client upgrade.

long znSocket::SendUpgradeRequest() {
    // A new connection: nothing of an earlier one's frames belongs to it.
    wsPending.length = 0;
    wsMessageLength = 0;
    uint8_t raw[16];
    RandomBytes(raw, sizeof(raw));
    Base64_Encode(raw, sizeof(raw), wsKey);
    // HTTP/1.1 servers refuse a request without Host: name the peer we connected to.
    char request[256];
    int length = std::snprintf(request, sizeof(request),
                               "GET / HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n",
                               ip, static_cast<int>(port), wsKey);
    return SendBytes(request, length);
}

int znSocket::ReadUpgradeResponse(int32_t timeoutMs, bool greetingWanted) {
    // The response is plain text: read it unframed, gathering reads until its
    // blank line (only as long as the time-out allows; 0 reads once).
    ByteStore response;
    // A response begun in an earlier frame's read (non-blocking connects).
    if (wsPending.length > 0) {
        if (!response.Add(wsPending.bytes, wsPending.length)) {
            Close();
            return 0;
        }
        wsPending.length = 0;
    }
    size_t headLength = 0;
    const int64_t start = Socket_Now();
    bool failed = false;
    bool incomplete = false;
    for (;;) {
        int64_t elapsedMs = (Socket_Now() - start) / 1000;
        int32_t leftMs = timeoutMs > elapsedMs ? static_cast<int32_t>(timeoutMs - elapsedMs) : 0;
        const int32_t savedState = handshakeState;
        handshakeState = 4;
        uint8_t* bytes = nullptr;
        int32_t count = ReadSync(leftMs, kUpgradeReadSize, &bytes);
        handshakeState = savedState;
        if (count > 0 && !response.Add(bytes, count)) {
            failed = true;
            break;
        }
        const size_t statusLength = response.length < 12 ? static_cast<size_t>(response.length) : 12;
        if (statusLength > 0 && std::memcmp(response.bytes, "HTTP/1.1 101", statusLength) != 0) {
            failed = true;
            break;
        }
        headLength = HeadLength(response.bytes, static_cast<size_t>(response.length));
        if (headLength > 0) break;
        if (response.length > kWebSocketMaxRequestBytes) {
            failed = true;
            break;
        }
        if (count <= 0 || leftMs <= 0) {
            // A single try (the per-frame handshake) keeps what came for the
            // next frame; a wait that ran out has failed.
            incomplete = timeoutMs == 0 && response.length > 0;
            failed = !incomplete;
            break;
        }
    }
    if (incomplete) {
        wsPending.Keep(response.bytes, response.length);
        if (wsPending.length == response.length) return kUpgradeIncomplete;
        failed = true;
    }
    if (failed || response.length < 12) {
        Close();
        return 0;
    }

    // The server proves it read our key.
    char expected[29];
    WebSocket_AcceptValue(wsKey, std::strlen(wsKey), expected);
    bool accepted = false;
    const char* cursor = reinterpret_cast<const char*>(response.bytes);
    const char* headEnd = cursor + headLength;
    const char* line;
    size_t lineLength;
    NextLine(&cursor, headEnd, &line, &lineLength);  // the status line
    while (NextLine(&cursor, headEnd, &line, &lineLength)) {
        HeaderLine header = SplitHeader(line, lineLength);
        if (header.name && EqualsNoCase(header.name, header.nameLength, "Sec-WebSocket-Accept")) {
            accepted = header.valueLength == 28 && std::memcmp(header.value, expected, 28) == 0;
        }
    }
    if (!accepted) {
        DebugConsole_Output("Socket(%d): WebSocket handshake failed (Sec-WebSocket-Accept does not match).\n", id);
        Close();
        return 0;
    }

    // Frames the server sent right behind its response.
    const uint8_t* frames = response.bytes + headLength;
    const uint8_t* end = response.bytes + response.length;
    if (frames == end) return 1;
    const uint8_t* message = nullptr;
    int32_t messageLength = 0;
    if (greetingWanted) {
        const bool greeted =
            NextMessage(&frames, &end, &message, &messageLength) && AnswerGreeting(0, message, messageLength);
        // Anything behind the greeting waits for the frame reader.
        if (frames < end) wsPending.Keep(frames, static_cast<int32_t>(end - frames));
        return greeted ? 2 : 1;
    }
    while (!released && NextMessage(&frames, &end, &message, &messageLength)) {
        DeliverPacket(messageLength, message);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Frames.

long znSocket::Send(const void* bytes, int32_t length, bool withHeader) {
    if (length < 0 || (length > 0 && !bytes)) return -1;
    if (Socket_State().networkDebug) {
        DebugConsole_Output("WRI : ");
        Socket_HexDump(static_cast<const uint8_t*>(bytes), length);
    }
    int64_t size = BuildFrame(this, kFinalBinary, withHeader, bytes, length, MasksFrames(this));
    if (size < 0 || size > INT32_MAX) return -1;
    return SendBytes(sendBuffer, static_cast<int32_t>(size));
}

bool znSocket::NextMessage(const uint8_t** cursor, const uint8_t** end, const uint8_t** outMessage,
                           int32_t* outLength) {
    *outMessage = nullptr;
    *outLength = 0;
    if (kind != kSocketWebSocket || clientState == kClientAwaitUpgrade) {
        if (*cursor >= *end) return false;
        *outMessage = *cursor;
        *outLength = static_cast<int32_t>(*end - *cursor);
        *cursor = *end;
        return true;
    }

    const int32_t pendingBefore = wsPending.length;
    const int32_t newLength = static_cast<int32_t>(*end - *cursor);
    int32_t total = 0;
    uint8_t* bytes = wsPending.Prepend(*cursor, newLength, &total);
    if (!bytes || total <= 0) {
        // Out of memory with bytes waiting: the stream cannot be followed any more.
        if (pendingBefore + newLength > 0) {
            DebugConsole_Output("Socket(%d): Out of memory reading WebSocket frames.\n", id);
            dropConnection = true;
            wsPending.length = 0;
        }
        *cursor = *end;
        return false;
    }
    const uint8_t* stop = bytes + total;
    *end = stop;
    // Lengths are held in int32 further on.
    const int64_t maxBytes = Network_Settings().maxPacketBytes < INT32_MAX - 64 ? Network_Settings().maxPacketBytes
                                                                                 : INT32_MAX - 64;
    uint8_t* frame = bytes;

    while (frame < stop) {
        const int64_t left = stop - frame;
        const uint8_t byte0 = frame[0];
        const uint8_t opcode = byte0 & 0x0F;
        if ((opcode >= 3 && opcode <= 7) || opcode > kOpPong) {
            DebugConsole_Output("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", id, opcode,
                                byte0, static_cast<int32_t>(left));
            break;  // dropped below
        }
        FrameInfo info;
        const FrameScan scan = ScanFrame(frame, left, maxBytes, &info);
        if (scan == FrameScan::Incomplete) {
            wsPending.Keep(frame, static_cast<int32_t>(left));
            *cursor = stop;
            return false;
        }
        if (scan == FrameScan::TooLong) {
            DebugConsole_Output(
                "Socket(%d): WebSocket frame of %llu bytes is over the maximum packet size (%lld); closing the "
                "connection.\n",
                id, static_cast<unsigned long long>(info.statedLength), static_cast<long long>(maxBytes));
            break;
        }

        uint8_t* payload = frame + info.headerSize;
        if (info.masked) {
            const uint8_t* key = payload - 4;
            for (int64_t i = 0; i < info.payloadLength; ++i) payload[i] ^= key[i & 3];
        }
        uint8_t* next = payload + info.payloadLength;
        const int32_t size = static_cast<int32_t>(info.payloadLength);

        if (opcode == kOpClose) {
            if (size >= 2) {
                DebugConsole_Output("Socket(%d): Connection closed, error code %d.\n", id, (payload[0] << 8) | payload[1]);
            } else {
                DebugConsole_Output("Socket(%d): Connection closed, no error.\n", id);
            }
            // Answer with the peer's status code, then close our side.
            SendControl(this, kFinalClose, payload, size >= 2 ? 2 : 0);
            break;
        }
        if (opcode == kOpPing) {
            SendControl(this, static_cast<uint8_t>((byte0 & 0xF0) | kOpPong), payload, size);
            frame = next;
            continue;
        }
        if (opcode == kOpPong) {
            frame = next;
            continue;
        }

        const bool final = (byte0 & 0x80) != 0;
        if (final && opcode != kOpContinuation) {
            wsMessageLength = 0;
            *outMessage = payload;
            *outLength = size;
        } else {
            // A message in several frames: a data opcode starts it, continuations add to it.
            if (opcode != kOpContinuation) wsMessageLength = 0;
            const int64_t collected = static_cast<int64_t>(wsMessageLength) + info.payloadLength;
            if (collected > maxBytes) {
                DebugConsole_Output(
                    "Socket(%d): WebSocket message of %lld bytes is over the maximum packet size (%lld); closing "
                    "the connection.\n",
                    id, static_cast<long long>(collected), static_cast<long long>(maxBytes));
                break;
            }
            if (!Net_GrowBlock(&wsMessage, &wsMessageCapacity, collected)) {
                DebugConsole_Output("Socket(%d): Out of memory reading WebSocket frames.\n", id);
                break;
            }
            if (size > 0) std::memcpy(wsMessage + wsMessageLength, payload, static_cast<size_t>(size));
            wsMessageLength = static_cast<int32_t>(collected);
            if (!final) {
                frame = next;
                continue;
            }
            *outMessage = wsMessage;
            *outLength = wsMessageLength;
            wsMessageLength = 0;
        }
        *cursor = next;
        return true;
    }

    if (frame < stop) {
        // A broken or closing stream: the rest of this read is dropped and the
        // connection goes.
        dropConnection = true;
        wsPending.length = 0;
        wsMessageLength = 0;
    }
    *cursor = stop;
    return false;
}

// ---------------------------------------------------------------------------
// Server upgrade.

void znServer::AcceptUpgrade(znSocket* client, const uint8_t* bytes, int32_t length) {
    // The request may come in several reads: gather it in the client's
    // wsPending up to its blank line.
    if (length > 0 && !client->wsPending.Append(bytes, length)) {
        UpgradeFailed(client, "out of memory");
        DropClient(this, client);
        return;
    }
    const uint8_t* request = client->wsPending.bytes;
    const int32_t have = client->wsPending.length;
    const int32_t prefix = have < 3 ? have : 3;
    if (have > 0 && std::memcmp(request, "GET", static_cast<size_t>(prefix)) != 0) {
        UpgradeFailed(client, "first packet isn't a HTTP request");
        std::string dump = "Request data:";
        char piece[8];
        for (int32_t i = 0; i < have; ++i) {
            std::snprintf(piece, sizeof(piece), request[i] < 32 ? " %02x" : " %c", request[i]);
            dump += piece;
        }
        dump += "\n";
        DebugConsole_Output("%s", dump.c_str());
        DropClient(this, client);
        return;
    }
    const size_t head = HeadLength(request, static_cast<size_t>(have));
    if (head == 0) {
        if (have > kWebSocketMaxRequestBytes) {
            UpgradeFailed(client, "request is longer than 8192 bytes");
            DropClient(this, client);
        }
        return;
    }
    if (head > static_cast<size_t>(kWebSocketMaxRequestBytes)) {
        UpgradeFailed(client, "request is longer than 8192 bytes");
        DropClient(this, client);
        return;
    }

    const char* cursor = reinterpret_cast<const char*>(request);
    const char* headEnd = cursor + head;
    const char* line;
    size_t lineLength;
    NextLine(&cursor, headEnd, &line, &lineLength);  // the request line
    bool upgradeOk = false;
    bool connectionOk = false;
    std::string key;
    while (NextLine(&cursor, headEnd, &line, &lineLength)) {
        HeaderLine header = SplitHeader(line, lineLength);
        if (!header.name) continue;
        if (EqualsNoCase(header.name, header.nameLength, "Upgrade")) {
            if (!HasToken(header.value, header.valueLength, "websocket")) {
                UpgradeFailed(client, "'Upgrade' is not 'websocket'");
                DropClient(this, client);
                return;
            }
            upgradeOk = true;
        } else if (EqualsNoCase(header.name, header.nameLength, "Connection")) {
            if (!HasToken(header.value, header.valueLength, "Upgrade")) {
                UpgradeFailed(client, "'Connection' does not contain 'Upgrade'");
                DropClient(this, client);
                return;
            }
            connectionOk = true;
        } else if (EqualsNoCase(header.name, header.nameLength, "Sec-WebSocket-Key")) {
            key.assign(header.value, header.valueLength);
        }
    }
    const char* missing = nullptr;
    if (key.empty()) {
        missing = "'Sec-WebSocket-Key' was not sent";
    } else if (!connectionOk) {
        missing = "'Connection' was not sent";
    } else if (!upgradeOk) {
        missing = "'Upgrade' was not sent";
    }
    if (missing) {
        UpgradeFailed(client, missing);
        DropClient(this, client);
        return;
    }

    char accept[29];
    WebSocket_AcceptValue(key.data(), key.size(), accept);
    char response[160];
    int responseLength = std::snprintf(response, sizeof(response),
                                       "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                       "Connection: Upgrade\r\nSec-WebSocket-Accept: %s\r\n\r\n",
                                       accept);
    // Bytes behind the request are frames: they wait for the frame reader.
    client->wsPending.Consume(static_cast<int32_t>(head));
    if (client->SendBytes(response, responseLength) < 0) {
        DropClient(this, client);
        return;
    }
    DebugConsole_Output("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", client->id);
    if (raw) {
        client->clientState = kClientConnected;
        Network_PostEvent(id, client->id, client->port, client->remotePort, client->ip, true);
        return;
    }
    client->clientState = kClientGreeted;
    if (client->Send(kGreeting, kGreetingSize, false) < 0) {
        DebugConsole_Output("send error\n");
        DropClient(this, client);
    }
}
