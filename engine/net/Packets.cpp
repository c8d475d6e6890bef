// The engine's packet protocol: the handshake, packet headers, the cutting of
// a stream into packets and their delivery to scripts.
#include <climits>
#include <cstring>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/net/Network.h"
#include "engine/net/Server.h"
#include "engine/net/Socket.h"
#include "engine/net/WireBytes.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace {

// A tail shorter than a header that may be the start of one: its bytes agree
// with a marker and, where present, with the header-length word after it.
bool StartsLikeHeader(const uint8_t* bytes, int64_t length, uint32_t marker, uint32_t word) {
    uint8_t header[8];
    Wire_Put32(header, marker);
    Wire_Put32(header + 4, word);
    const int64_t compared = length < 8 ? length : 8;
    return std::memcmp(bytes, header, static_cast<size_t>(compared)) == 0;
}

// The sockets whose received bytes are being cut and delivered on this thread.
// An event performed during that may poll servers (a blocking connect); a
// nested read of the same socket would overwrite the bytes the outer loop
// still walks, so it is left for the next poll.
struct ActiveRead {
    const znSocket* socket;
    ActiveRead* next;
};
thread_local ActiveRead* t_activeReads = nullptr;

bool IsReading(const znSocket* socket) {
    for (const ActiveRead* r = t_activeReads; r; r = r->next)
        if (r->socket == socket) return true;
    return false;
}

class ActiveReadScope {
public:
    explicit ActiveReadScope(const znSocket* socket) : node_{socket, t_activeReads} { t_activeReads = &node_; }
    ~ActiveReadScope() { t_activeReads = node_.next; }
    ActiveReadScope(const ActiveReadScope&) = delete;
    ActiveReadScope& operator=(const ActiveReadScope&) = delete;

private:
    ActiveRead node_;
};

// The frame header a server puts in front of `payload` bytes.
int32_t FrameHeaderSize(int32_t payload) {
    if (payload <= 125) return 2;
    if (payload <= 65535) return 4;
    return 10;
}

// The buffer a packet reaches scripts in: a fixed buffer of alignment 1, as
// buffer_create makes it, that says when it is deleted, so the one freed
// after the event is never a buffer the script made under the same id.
class PacketBuffer final : public Buffer_Standard {
public:
    PacketBuffer(int32_t size, bool* deletedFlag) : Buffer_Standard(size, kBufferFixed, 1), deleted(deletedFlag) {}
    ~PacketBuffer() override {
        if (deleted) *deleted = true;
    }
    PacketBuffer(const PacketBuffer&) = delete;
    PacketBuffer& operator=(const PacketBuffer&) = delete;

    bool* deleted;
};

}  // namespace

// ---------------------------------------------------------------------------
// PendingBytes

uint8_t* PendingBytes::Prepend(const uint8_t* newBytes, int32_t newLength, int32_t* outLength) {
    if (newLength < 0) newLength = 0;
    if (length <= 0) {
        *outLength = newLength;
        return const_cast<uint8_t*>(newBytes);
    }
    if (!Append(newBytes, newLength)) {
        *outLength = 0;
        return nullptr;
    }
    *outLength = length;
    length = 0;
    return bytes;
}

void PendingBytes::Keep(const uint8_t* keepBytes, int32_t keepLength) {
    if (keepLength <= 0 || !keepBytes) {
        length = 0;
        return;
    }
    const bool inside = bytes && keepBytes >= bytes && keepBytes < bytes + capacity;
    if (inside) {
        // Already ours (the tail of what Prepend combined): slide it down.
        if (keepBytes != bytes) std::memmove(bytes, keepBytes, static_cast<size_t>(keepLength));
        length = keepLength;
        return;
    }
    if (!Net_GrowBlock(&bytes, &capacity, keepLength)) {
        length = 0;
        return;
    }
    std::memcpy(bytes, keepBytes, static_cast<size_t>(keepLength));
    length = keepLength;
}

bool PendingBytes::Append(const uint8_t* moreBytes, int32_t moreLength) {
    if (moreLength <= 0) return true;
    if (!moreBytes) return false;
    const int64_t needed = static_cast<int64_t>(length) + moreLength;
    if (needed > INT32_MAX) return false;
    if (needed > capacity) {
        // Doubling keeps a queue that is appended to often from copying itself each time.
        int64_t grown = static_cast<int64_t>(capacity) * 2;
        if (grown < needed) grown = needed;
        if (grown > INT32_MAX) grown = INT32_MAX;
        // The new bytes may lie in our own storage, which a grow moves.
        const bool inside = bytes && moreBytes >= bytes && moreBytes < bytes + capacity;
        const ptrdiff_t offset = inside ? moreBytes - bytes : 0;
        if (!Net_GrowBlock(&bytes, &capacity, grown)) return false;
        if (inside) moreBytes = bytes + offset;
    }
    std::memmove(bytes + length, moreBytes, static_cast<size_t>(moreLength));
    length = static_cast<int32_t>(needed);
    return true;
}

void PendingBytes::Consume(int32_t n) {
    if (n <= 0) return;
    if (n >= length) {
        length = 0;
        return;
    }
    std::memmove(bytes, bytes + n, static_cast<size_t>(length - n));
    length -= n;
}

void PendingBytes::Free() {
    if (bytes) MM_FREE(bytes);
    bytes = nullptr;
    length = 0;
    capacity = 0;
}

// ---------------------------------------------------------------------------
// Handshake

int znSocket::ConnectSync(const char* host, int32_t connectPort, bool handshake) {
    const int result = Connect(host, connectPort);
    if (result != 0) return result;
    // A new connection: nothing of an earlier one's unfinished packet belongs to it.
    streamPending.length = 0;
    headerStream = handshake;
    if (Socket_State().nonBlockingConnect) {
        handshakeWanted = handshake;
        handshakeAfterConnect = true;
        return 0;
    }
    // A state left by an earlier attempt must not change how the replies are read.
    handshakeState = 0;
    bool stepOneNeeded = true;
    if (kind == kSocketWebSocket) {
        SendUpgradeRequest();
        const int upgraded = ReadUpgradeResponse(5000, handshake);
        if (upgraded == 0) {
            DebugConsole_Output("Socket(%d): synchronous WebSocket handshake failed.\n", id);
            return -1;
        }
        DebugConsole_Output("Socket(%d): synchronous WebSocket handshake completed.\n", id);
        stepOneNeeded = upgraded != 2;
    }
    if (!handshake) return 0;
    if (stepOneNeeded && !AnswerGreeting(5000, nullptr, 0)) {
        DebugConsole_Output("Socket(%d): synchronous handshake step 1 failed.\n", id);
        Close();
        return -1;
    }
    DebugConsole_Output("Socket(%d): synchronous handshake step 1 completed.\n", id);
    if (CheckWelcome(5000)) {
        DebugConsole_Output("Socket(%d): synchronous handshake step 2 completed.\n", id);
        return 0;
    }
    DebugConsole_Output("Socket(%d): synchronous handshake step 2 failed.\n", id);
    Close();
    return -1;
}

namespace {
// The start of a frame kept from an earlier read (the upgrade response may
// bring part of the greeting's frame): it counts towards what has arrived.
int FramedPending(const znSocket* socket) { return socket->kind == kSocketWebSocket ? socket->wsPending.length : 0; }
}  // namespace

int znSocket::HandshakeStep() {
    const int64_t now = Socket_Now();
    const int64_t limit = static_cast<int64_t>(Socket_State().connectTimeoutMs) * 1000;
    const bool timedOut = now - handshakeStart > limit;
    switch (handshakeState) {
        case 0:
            handshakeStart = now;
            if (kind == kSocketWebSocket) {
                DebugConsole_Output("Starting WebSocket handshake for socket(%d) at t=%lld\n", id,
                                    static_cast<long long>(now));
                SendUpgradeRequest();
                handshakeState = 4;
                return 1;
            }
            if (!handshakeWanted) return 2;
            DebugConsole_Output("Starting TKS handshake for socket(%d) at t=%lld\n", id, static_cast<long long>(now));
            handshakeState = 1;
            return 1;
        case 1: {
            const int have = BytesAvailable() + FramedPending(this);
            DebugConsole_Output("Socket(%d): Waiting for handshake step 1 (have %d, need %d)\n", id, have,
                                kGreetingSize);
            if (have < kGreetingSize) {
                if (!timedOut) return 1;
                DebugConsole_Output("Socket(%d): Handshake step 1 timed out (start=%lld, now=%lld).\n", id,
                                    static_cast<long long>(handshakeStart), static_cast<long long>(now));
                Close();
                return 0;
            }
            if (!AnswerGreeting(0, nullptr, 0)) {
                DebugConsole_Output("Socket(%d): Handshake step 1 failed (format mismatch).\n", id);
                Close();
                return 0;
            }
            DebugConsole_Output("Socket(%d): Handshake step 1 completed.\n", id);
            handshakeStart = Socket_Now();
            handshakeState = 3;
            return 1;
        }
        case 3: {
            const int have = BytesAvailable() + FramedPending(this);
            DebugConsole_Output("Socket(%d): Waiting for handshake step 2 (have %d, need %d)\n", id, have,
                                kAnswerSize);
            if (have < kAnswerSize) {
                if (!timedOut) return 1;
                DebugConsole_Output("Socket(%d): Handshake step 2 timed out (start=%lld, now=%lld).\n", id,
                                    static_cast<long long>(handshakeStart), static_cast<long long>(now));
                Close();
                return 0;
            }
            if (!CheckWelcome(0)) {
                DebugConsole_Output("Socket(%d): Handshake step 2 failed (format mismatch).\n", id);
                Close();
                return 0;
            }
            DebugConsole_Output("Socket(%d): Handshake completed.\n", id);
            return 2;
        }
        case 4: {
            // The start of a response read in an earlier frame waits in wsPending.
            const int have = BytesAvailable() + wsPending.length;
            DebugConsole_Output("Socket(%d): Waiting for websocket handshake (have %d, need %d)\n", id, have, 13);
            const int upgraded = have < 13 ? kUpgradeIncomplete : ReadUpgradeResponse(0, handshakeWanted);
            if (upgraded == kUpgradeIncomplete) {
                if (!timedOut) return 1;
                DebugConsole_Output("Socket(%d): WebSocket handshake expired (start=%lld, now=%lld).\n", id,
                                    static_cast<long long>(handshakeStart), static_cast<long long>(now));
                Close();
                return 0;
            }
            if (upgraded < 1) return 0;
            DebugConsole_Output("Socket(%d): WebSocket handshake completed.\n", id);
            if (!handshakeWanted) return 2;
            handshakeStart = Socket_Now();
            if (upgraded == 2) {
                DebugConsole_Output("Socket(%d): Handshake step 1 completed (was after WS handshake).\n", id);
                handshakeState = 3;
            } else {
                handshakeState = 1;
            }
            return 1;
        }
        default:
            return 1;
    }
}

bool znSocket::AnswerGreeting(int32_t timeoutMs, const uint8_t* bytes, int32_t length) {
    if (!bytes) {
        uint8_t* read = nullptr;
        length = ReadSync(timeoutMs, kGreetingSize, &read);
        bytes = read;
    }
    if (length != kGreetingSize || !bytes) return false;
    if (std::memcmp(bytes, kGreeting, kGreetingSize) != 0) return false;
    uint8_t reply[kReplySize];
    Wire_Put32(reply, kReplyWord1);
    Wire_Put32(reply + 4, kReplyWord2);
    Wire_Put32(reply + 8, kReplySize);
    Wire_Put32(reply + 12, 0);
    const long sent = kind == kSocketWebSocket ? Send(reply, kReplySize, false) : SendBytes(reply, kReplySize);
    return sent >= 0;
}

bool znSocket::CheckWelcome(int32_t timeoutMs) {
    uint8_t* bytes = nullptr;
    const int32_t n = ReadSync(timeoutMs, kAnswerSize, &bytes);
    if (n != kAnswerSize || !bytes) return false;
    return Wire_Get32(bytes) == kAnswerWord1 && Wire_Get32(bytes + 4) == kAnswerWord2 &&
           Wire_Get32(bytes + 8) == static_cast<uint32_t>(kAnswerSize);
}

int32_t znSocket::ReadSync(int32_t timeoutMs, int32_t wanted, uint8_t** outBytes) {
    *outBytes = nullptr;
    if (handle < 0 || wanted <= 0 || IsReading(this)) return 0;
    const int64_t start = Socket_Now();
    const int64_t limit = static_cast<int64_t>(timeoutMs) * 1000;
    const bool framing = kind == kSocketWebSocket && handshakeState != 4;
    int64_t perCall = wanted;
    if (framing) perCall += FrameHeaderSize(wanted);
    if (perCall > INT32_MAX) perCall = INT32_MAX;
    for (;;) {
        const int32_t got = ReadAvailable(static_cast<int32_t>(perCall));
        int32_t taken = 0;
        if (got > 0) {
            if (framing) {
                const uint8_t* cursor = recvBuffer;
                const uint8_t* end = recvBuffer + got;
                const uint8_t* message = nullptr;
                int32_t messageLength = 0;
                if (NextMessage(&cursor, &end, &message, &messageLength) && messageLength > 0) {
                    *outBytes = const_cast<uint8_t*>(message);
                    taken = messageLength;
                }
            } else {
                *outBytes = recvBuffer;
                taken = got;
            }
        } else {
            // A server of this program may be the peer: let it answer.
            Network_PollServers();
        }
        if (taken > 0) return taken;
        // Closed, or the peer ended the WebSocket: nothing more will come.
        if (handle < 0 || dropConnection) return 0;
        const int64_t elapsed = Socket_Now() - start;
        if (timeoutMs <= 0) return 0;
        if (elapsed > limit) {
            DebugConsole_Output("Socket(%d): Synchronous read timed out.\n", id);
            return 0;
        }
        // Wait briefly for bytes rather than spin; short, so servers of this
        // program still get polled often.
        NetPollEntry entry;
        entry.fd = handle;
        entry.wantRead = true;
        NetHost().poll(&entry, 1, 1);
    }
}

// ---------------------------------------------------------------------------
// Sending

long znSocket::SendPacket(const void* bytes, int32_t length) {
    if (length < 0 || (length > 0 && !bytes)) return -1;
    const int64_t total = static_cast<int64_t>(length) + kPacketHeaderSize;
    if (!Net_GrowBlock(&sendBuffer, &sendCapacity, total)) return -1;
    Wire_Put32(sendBuffer, kPacketMarker);
    Wire_Put32(sendBuffer + 4, kPacketHeaderSize);
    Wire_Put32(sendBuffer + 8, static_cast<uint32_t>(length));
    if (length > 0) std::memcpy(sendBuffer + kPacketHeaderSize, bytes, static_cast<size_t>(length));
    if (Socket_State().networkDebug) {
        DebugConsole_Output("WRI : ");
        Socket_HexDump(sendBuffer, static_cast<int32_t>(total));
    }
    return SendBytes(sendBuffer, static_cast<int32_t>(total));
}

int znSocket::FramePacket(const char* host, int32_t toPort, const void* bytes, int32_t length, bool withHeader) {
    if (length < 0 || (length > 0 && !bytes)) return -1;
    if (!withHeader) {
        const int result = SendTo(host, toPort, bytes, length);
        return result < 0 ? result : length;
    }
    const int64_t total = static_cast<int64_t>(length) + kPacketHeaderSize;
    if (!Net_GrowBlock(&sendBuffer, &sendCapacity, total)) return -1;
    Wire_Put32(sendBuffer, kPacketMarker);
    Wire_Put32(sendBuffer + 4, kPacketHeaderSize);
    Wire_Put32(sendBuffer + 8, static_cast<uint32_t>(length));
    if (length > 0) std::memcpy(sendBuffer + kPacketHeaderSize, bytes, static_cast<size_t>(length));
    const int result = SendTo(host, toPort, sendBuffer, static_cast<int32_t>(total));
    return result < 0 ? result : static_cast<int>(total);
}

// ---------------------------------------------------------------------------
// Receiving

bool znSocket::ReceiveStream(znServer* server) {
    // A nested poll of this socket (from an event performed below) leaves the
    // bytes in the kernel for the next poll.
    if (IsReading(this)) return true;
    const int32_t got = ReadAvailable(0);
    if (got <= 0) return false;
    ActiveReadScope scope(this);

    const uint8_t* readCursor = recvBuffer;
    const uint8_t* readEnd = recvBuffer + got;
    bool more = true;
    while (more) {
        const uint8_t* message = nullptr;
        int32_t messageLength = 0;
        if (kind == kSocketWebSocket) {
            if (!NextMessage(&readCursor, &readEnd, &message, &messageLength)) break;
        } else {
            message = readCursor;
            messageLength = static_cast<int32_t>(readEnd - readCursor);
            readCursor = readEnd;
            more = false;
        }
        const uint8_t* cursor = message;
        const uint8_t* end = message + messageLength;
        const uint8_t* packet = nullptr;
        int32_t packetLength = 0;
        while (NextPacket(&cursor, &end, &packet, &packetLength)) {
            if (server)
                server->HandleData(this, packet, packetLength);
            else
                DeliverPacket(packetLength, packet);
            // A script may have destroyed this socket or its server in the event.
            if (released || (server && server->released)) return true;
            if (dropConnection) break;  // the server refused the client's reply
        }
        if (dropConnection) break;
    }
    return !dropConnection;
}

bool znSocket::NextPacket(const uint8_t** cursor, const uint8_t** end, const uint8_t** outPacket,
                          int32_t* outLength) {
    *outPacket = nullptr;
    *outLength = 0;
    if (streamPending.length > 0) {
        int32_t combinedLength = 0;
        uint8_t* combined =
            streamPending.Prepend(*cursor, static_cast<int32_t>(*end - *cursor), &combinedLength);
        if (!combined) {
            DebugConsole_Output("Socket(%d): out of memory joining a packet, closing the connection.\n", id);
            dropConnection = true;
            streamPending.length = 0;
            *cursor = *end;
            return false;
        }
        *cursor = combined;
        *end = combined + combinedLength;
    }
    const uint8_t* p = *cursor;
    const int64_t left = *end - p;
    if (left <= 0) return false;

    int64_t packet = left;
    int64_t needed = 0;  // a header's full length, when it is one
    const int64_t maxBytes = Network_Settings().maxPacketBytes;
    if (left >= kPacketHeaderSize) {
        const uint32_t marker = Wire_Get32(p);
        const uint32_t word = Wire_Get32(p + 4);
        if (marker == kPacketMarker && word == kPacketHeaderSize) {
            const int64_t payload = Wire_Get32(p + 8);
            if (payload > maxBytes) {
                DebugConsole_Output("Socket(%d): packet length %lld is over the maximum of %lld, closing the "
                                    "connection.\n",
                                    id, static_cast<long long>(payload), static_cast<long long>(maxBytes));
                dropConnection = true;
                *cursor = *end;
                return false;
            }
            needed = kPacketHeaderSize + payload;
        } else if (marker == kDebugPacketMarker && word == kDebugPacketWord) {
            const int64_t total = Wire_Get32(p + 8);
            // A debugger request holds its command word too: anything shorter
            // would be cut again and again from the same bytes.
            if (total < kPacketHeaderSize + 4 || total > maxBytes) {
                DebugConsole_Output("Socket(%d): debugger packet length %lld is invalid, closing the connection.\n",
                                    id, static_cast<long long>(total));
                dropConnection = true;
                *cursor = *end;
                return false;
            }
            needed = total;
        }
    } else if (headerStream && kind != kSocketWebSocket &&
               (StartsLikeHeader(p, left, kPacketMarker, kPacketHeaderSize) ||
                StartsLikeHeader(p, left, kDebugPacketMarker, kDebugPacketWord))) {
        // The start of a header cut by the read: wait for the rest. A
        // WebSocket message is whole already, so a short one is a packet.
        needed = kPacketHeaderSize;
    }
    if (needed > 0) {
        if (needed > left) {
            streamPending.Keep(p, static_cast<int32_t>(left));
            *cursor = *end;
            if (streamPending.length != left) {
                DebugConsole_Output("Socket(%d): out of memory keeping a packet, closing the connection.\n", id);
                dropConnection = true;
                streamPending.length = 0;
            }
            return false;
        }
        packet = needed;
    }
    *outPacket = p;
    *outLength = static_cast<int32_t>(packet);
    *cursor = p + packet;
    return true;
}

void znSocket::DeliverPacket(int32_t length, const uint8_t* bytes) {
    if (!bytes) {
        bytes = recvBuffer;
        if (length > recvCapacity) length = recvCapacity;
    }
    if (length < 0) length = 0;
    if (length > 0 && !bytes) return;
    if (Socket_State().networkDebug) {
        DebugConsole_Output("RCV : ");
        Socket_HexDump(bytes, length);
    }
    if (!Net_GrowBlock(&packetCopy, &packetCopyCapacity, length)) return;
    if (length > 0) std::memcpy(packetCopy, bytes, static_cast<size_t>(length));

    const uint8_t* payload = packetCopy;
    int32_t payloadLength = length;
    if (length >= static_cast<int32_t>(kPacketHeaderSize) && Wire_Get32(packetCopy) == kPacketMarker &&
        Wire_Get32(packetCopy + 4) == kPacketHeaderSize) {
        const int64_t claimed = Wire_Get32(packetCopy + 8);
        // A datagram claiming more than it holds is handed over whole.
        if (claimed <= static_cast<int64_t>(length) - kPacketHeaderSize) {
            payload = packetCopy + kPacketHeaderSize;
            payloadLength = static_cast<int32_t>(claimed);
        }
    }

    bool deleted = false;
    auto* buffer = new PacketBuffer(payloadLength, &deleted);
    if (!buffer) return;
    if (buffer->size < payloadLength || (payloadLength > 0 && !buffer->data)) {
        delete buffer;
        return;
    }
    if (payloadLength > 0) std::memcpy(buffer->data, payload, static_cast<size_t>(payloadLength));
    buffer->usedSize = payloadLength;
    const int32_t bufferId = Buffer_Add(buffer);
    if (bufferId < 0) return;
    Network_PostDataEvent(id, bufferId, payloadLength);
    // The buffer lives for the event only. The script may have deleted it
    // already (its id may even name a buffer of the script's now), or kept it
    // in use: then it stays, as buffer_delete would leave it.
    if (deleted) return;
    if (buffer->useCount < 1 && Buffer_Get(bufferId) == buffer) {
        Buffer_Free(bufferId);
        return;
    }
    buffer->deleted = nullptr;
}
