// Reliable delivery over UDP: every reliable datagram carries a 12-byte header
// (checksum, type, sequence number); a copy is kept until the peer
// acknowledges it and sent again every 3 seconds, a bounded number of times.
// Received numbers are kept per peer in a ring of 255 to drop repeats and are
// acknowledged in batches once a second. Acknowledgements are numbered and
// acknowledged in turn, as peers of this protocol expect.
//
// Peer bytes are untrusted: nothing is read before the length is checked,
// acknowledgement lists are read in whole 4-byte numbers only, and an
// acknowledgement cancels only packets sent to the peer it came from.
#include "engine/net/Reliable.h"

#include <cstdio>
#include <cstring>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/io/Checksums.h"
#include "engine/net/Network.h"
#include "engine/net/Socket.h"
#include "engine/net/WireBytes.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace {

struct RelyPeer {
    char* address;  // own copy, stored behind the record
    int32_t port;
    int32_t socketId;
    uint32_t received[kRelyRingSize];
    uint8_t acked;      // oldest unacknowledged ring place
    uint8_t next;       // next free ring place
    int32_t unacked;    // numbers from `acked` up to `next` (0..255: 255 when the ring is full)
    int32_t filled;     // ring places holding a number: a fresh ring's zeros are no numbers
    int64_t ackTime;    // acknowledgements last sent (creation at first)
    int64_t heardTime;  // last datagram from the peer
    RelyPeer* prev;
    RelyPeer* nextPeer;
};

struct RelyPending {
    uint32_t sequence;
    uint8_t* bytes;  // the whole datagram, header included; stored behind the record
    int32_t size;
    char* host;  // the host text the script gave, for resends; behind the bytes
    // The dotted address acknowledgements for it come from; empty when the
    // host did not resolve (then nothing can acknowledge it).
    char matchAddress[16];
    int32_t port;
    int32_t socketId;
    int64_t sentTime;
    int32_t resends;
    RelyPending* prev;
    RelyPending* next;
};

struct RelyState {
    uint32_t nextSequence = 1;
    RelyPeer* peerHead = nullptr;
    RelyPeer* peerTail = nullptr;
    int32_t peerCount = 0;
    RelyPending* pendingHead = nullptr;
    RelyPending* pendingTail = nullptr;
    int32_t pendingCount = 0;
    RelySendRaw send = nullptr;
};
RelyState g_rely;

int64_t Now() { return Socket_Now(); }

// Seconds since `then`, compared in single precision like the intervals.
float SecondsSince(int64_t now, int64_t then) {
    return static_cast<float>(static_cast<double>(now - then) / 1000000.0);
}

uint32_t TakeSequence() {
    const uint32_t sequence = g_rely.nextSequence++;
    if (g_rely.nextSequence == 0) g_rely.nextSequence = 1;
    return sequence;
}

// Header with type and number, then the checksum over everything after it.
void WriteHeader(uint8_t* datagram, int32_t size, uint8_t type, uint32_t sequence) {
    Wire_Put32(datagram, 0);
    datagram[4] = type;
    datagram[5] = datagram[6] = datagram[7] = 0;
    Wire_Put32(datagram + 8, sequence);
    Wire_Put32(datagram, CRC32_Bytes(datagram + 4, static_cast<size_t>(size) - 4));
}

const char* Text(const char* address) { return address ? address : ""; }

// The routine of network_send_udp_raw with these arguments. The datagram lives
// in the layer's own memory; a buffer over it exists only for the send, so no
// script can delete or reuse the bytes a pending packet holds.
int32_t Rely_SendRaw(int32_t socketId, const char* host, int32_t port, const uint8_t* bytes, int32_t size) {
    const int32_t bufferId = Buffer_CreateFromData(const_cast<uint8_t*>(bytes), size, false);
    if (bufferId < 0) return -1;
    const int32_t result = g_rely.send ? g_rely.send(socketId, host, port, bufferId, size)
                                       : Network_SendUDP(socketId, host, port, bufferId, size, false);
    Buffer_Free(bufferId);
    return result;
}

// The dotted text acknowledgements from the host will carry.
void MatchAddressOf(const char* host, char out[16]) {
    out[0] = 0;
    uint32_t ip = 0;
    if (NetHost_ParseDotted(host, &ip)) {
        NetHost_FormatDotted(ip, out);
        return;
    }
    if (!Socket_ResolveToText(host, out)) out[0] = 0;
}

void LinkPending(RelyPending* entry) {
    entry->prev = g_rely.pendingTail;
    entry->next = nullptr;
    if (g_rely.pendingTail)
        g_rely.pendingTail->next = entry;
    else
        g_rely.pendingHead = entry;
    g_rely.pendingTail = entry;
    ++g_rely.pendingCount;
}

void UnlinkPending(RelyPending* entry) {
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        g_rely.pendingHead = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        g_rely.pendingTail = entry->prev;
    entry->prev = entry->next = nullptr;
    --g_rely.pendingCount;
}

// A pending entry owning room for the datagram (a copy of `datagram` when
// given) and a copy of the host text, or null when memory runs out.
RelyPending* MakePending(uint32_t sequence, const uint8_t* datagram, int32_t size, const char* host,
                         const char* matchAddress, int32_t port, int32_t socketId) {
    const size_t hostLength = std::strlen(host);
    auto* entry = static_cast<RelyPending*>(
        MM_ALLOC(sizeof(RelyPending) + static_cast<size_t>(size) + hostLength + 1, true));
    if (!entry) return nullptr;
    entry->sequence = sequence;
    entry->bytes = reinterpret_cast<uint8_t*>(entry + 1);
    if (datagram) std::memcpy(entry->bytes, datagram, static_cast<size_t>(size));
    entry->size = size;
    entry->host = reinterpret_cast<char*>(entry->bytes + size);
    std::memcpy(entry->host, host, hostLength + 1);
    std::snprintf(entry->matchAddress, sizeof entry->matchAddress, "%s", matchAddress);
    entry->port = port;
    entry->socketId = socketId;
    entry->sentTime = Now();
    entry->resends = 0;
    return entry;
}

// Queues the datagram (already sent) for resending until acknowledged.
void Rely_QueuePending(uint32_t sequence, const uint8_t* datagram, int32_t size, const char* host,
                       const char* matchAddress, int32_t port, int32_t socketId) {
    RelyPending* entry = MakePending(sequence, datagram, size, host, matchAddress, port, socketId);
    if (entry) LinkPending(entry);
}

void Rely_FreePending(RelyPending* entry) { MM_FREE(entry); }

// Drops the first packet with the number that was sent to this peer.
void Rely_Acknowledge(uint32_t sequence, const char* address, int32_t port, int32_t socketId) {
    for (RelyPending* entry = g_rely.pendingHead; entry; entry = entry->next) {
        if (entry->sequence != sequence || entry->port != port || entry->socketId != socketId) continue;
        if (std::strcmp(entry->matchAddress, address) != 0) continue;
        UnlinkPending(entry);
        Rely_FreePending(entry);
        return;
    }
}

RelyPeer* Rely_FindPeer(const char* address, int32_t port, int32_t socketId) {
    for (RelyPeer* peer = g_rely.peerHead; peer; peer = peer->nextPeer)
        if (peer->port == port && peer->socketId == socketId && std::strcmp(peer->address, address) == 0) return peer;
    return nullptr;
}

// A type 2 datagram with a fresh number and the list, sent and queued.
void Rely_SendAcks(RelyPeer* peer, const uint32_t* numbers, int32_t count) {
    uint8_t datagram[kRelyHeaderSize + 4 * kRelyRingSize];
    const int32_t size = kRelyHeaderSize + 4 * count;
    for (int32_t i = 0; i < count; ++i) Wire_Put32(datagram + kRelyHeaderSize + 4 * i, numbers[i]);
    const uint32_t sequence = TakeSequence();
    WriteHeader(datagram, size, kRelyAck, sequence);
    Rely_SendRaw(peer->socketId, peer->address, peer->port, datagram, size);
    Rely_QueuePending(sequence, datagram, size, peer->address, peer->address, peer->port, peer->socketId);
}

// The unacknowledged numbers in ring order, from `acked` on, wrapping.
int32_t Rely_BuildAckList(const RelyPeer* peer, uint32_t out[kRelyRingSize]) {
    int32_t place = peer->acked;
    for (int32_t i = 0; i < peer->unacked; ++i) {
        out[i] = peer->received[place];
        place = (place + 1) % kRelyRingSize;
    }
    return peer->unacked;
}

void Rely_FlushAcks(RelyPeer* peer) {
    if (peer->unacked == 0) return;
    uint32_t numbers[kRelyRingSize];
    const int32_t count = Rely_BuildAckList(peer, numbers);
    Rely_SendAcks(peer, numbers, count);
    peer->acked = peer->next;
    peer->unacked = 0;
    peer->ackTime = Now();
}

void UnlinkPeer(RelyPeer* peer) {
    if (peer->prev)
        peer->prev->nextPeer = peer->nextPeer;
    else
        g_rely.peerHead = peer->nextPeer;
    if (peer->nextPeer)
        peer->nextPeer->prev = peer->prev;
    else
        g_rely.peerTail = peer->prev;
    --g_rely.peerCount;
}

void ForgetPeer(RelyPeer* peer) {
    UnlinkPeer(peer);
    MM_FREE(peer);
}

// Makes room for a new peer: the one heard from least recently goes, after
// its owed acknowledgements.
void EvictQuietestPeer() {
    RelyPeer* quietest = g_rely.peerHead;
    for (RelyPeer* peer = g_rely.peerHead; peer; peer = peer->nextPeer)
        if (peer->heardTime < quietest->heardTime) quietest = peer;
    if (!quietest) return;
    Rely_FlushAcks(quietest);
    ForgetPeer(quietest);
}

RelyPeer* MakePeer(const char* address, int32_t port, int32_t socketId, int64_t now) {
    const size_t addressLength = std::strlen(address);
    auto* peer = static_cast<RelyPeer*>(MM_ALLOC(sizeof(RelyPeer) + addressLength + 1, true));
    if (!peer) return nullptr;
    peer->address = reinterpret_cast<char*>(peer + 1);
    std::memcpy(peer->address, address, addressLength + 1);
    peer->port = port;
    peer->socketId = socketId;
    peer->acked = peer->next = 0;
    peer->unacked = peer->filled = 0;
    peer->ackTime = peer->heardTime = now;
    peer->prev = g_rely.peerTail;
    peer->nextPeer = nullptr;
    if (g_rely.peerTail)
        g_rely.peerTail->nextPeer = peer;
    else
        g_rely.peerHead = peer;
    g_rely.peerTail = peer;
    ++g_rely.peerCount;
    return peer;
}

// False when the number was received from the peer already (or no record can
// be had for a new peer).
bool Rely_RecordReceived(int32_t socketId, const char* address, int32_t port, uint32_t sequence) {
    const int64_t now = Now();
    RelyPeer* peer = Rely_FindPeer(address, port, socketId);
    if (peer) {
        peer->heardTime = now;
        for (int32_t i = 0; i < peer->filled; ++i) {
            if (peer->received[i] == sequence) {
                DebugConsole_Output("Already received packet %d from %s:%d\n", static_cast<int32_t>(sequence), address,
                                    port);
                return false;
            }
        }
    } else {
        if (g_rely.peerCount >= kRelyMaxPeers) EvictQuietestPeer();
        peer = MakePeer(address, port, socketId, now);
        if (!peer) return false;
    }
    peer->received[peer->next] = sequence;
    peer->next = static_cast<uint8_t>((peer->next + 1) % kRelyRingSize);
    if (peer->filled < kRelyRingSize) ++peer->filled;
    ++peer->unacked;
    // The ring is full: the next free place is the oldest unacknowledged one.
    if (peer->unacked == kRelyRingSize) Rely_FlushAcks(peer);
    return true;
}

}  // namespace

int32_t Rely_SendReliable(int32_t socketId, const char* host, int32_t port, int32_t bufferId, int32_t size) {
    IBuffer* buffer = Buffer_Get(bufferId);
    if (!buffer || !host) return -1;
    if (size < 0) size = 0;
    if (size > buffer->size) size = buffer->size;
    const int64_t total = static_cast<int64_t>(size) + kRelyHeaderSize;
    if (total > INT32_MAX) return -1;
    const int32_t datagramSize = static_cast<int32_t>(total);

    char matchAddress[16];
    MatchAddressOf(host, matchAddress);
    // The datagram is built in its queue entry, which keeps it from now on.
    RelyPending* entry = MakePending(TakeSequence(), nullptr, datagramSize, host, matchAddress, port, socketId);
    if (!entry) return -1;
    if (size > 0) std::memcpy(entry->bytes + kRelyHeaderSize, buffer->data, static_cast<size_t>(size));
    WriteHeader(entry->bytes, datagramSize, kRelyData, entry->sequence);
    const int32_t sent = Rely_SendRaw(socketId, host, port, entry->bytes, datagramSize);
    entry->sentTime = Now();
    LinkPending(entry);

    // An empty payload is a whole datagram too: 12 bytes sent give 0.
    if (sent >= kRelyHeaderSize) return sent - kRelyHeaderSize;
    if (sent >= 0) return -4;
    return sent;
}

const uint8_t* Rely_Unwrap(int32_t socketId, const uint8_t* bytes, int32_t length, const char* address, int32_t port,
                           int32_t* outLength) {
    *outLength = 0;
    address = Text(address);
    if (!bytes || length < kRelyHeaderSize) {
        DebugConsole_Output("RELY: malformed packet from %s:%d (too short).  discarding!\n", address, port);
        return nullptr;
    }
    if (CRC32_Bytes(bytes + 4, static_cast<size_t>(length) - 4) != Wire_Get32(bytes)) {
        DebugConsole_Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address, port);
        return nullptr;
    }
    const uint8_t type = bytes[4];
    const uint32_t sequence = Wire_Get32(bytes + 8);
    switch (type) {
        case kRelyPlain:
            *outLength = length - 8;
            return bytes + 8;
        case kRelyData:
            if (!Rely_RecordReceived(socketId, address, port, sequence)) return nullptr;
            *outLength = length - kRelyHeaderSize;
            return bytes + kRelyHeaderSize;
        case kRelyAck: {
            if (!Rely_RecordReceived(socketId, address, port, sequence)) return nullptr;
            // Whole numbers only: a tail of 1-3 bytes is ignored.
            const int32_t count = (length - kRelyHeaderSize) / 4;
            for (int32_t i = 0; i < count; ++i)
                Rely_Acknowledge(Wire_Get32(bytes + kRelyHeaderSize + 4 * i), address, port, socketId);
            return nullptr;
        }
        default:
            DebugConsole_Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address, port);
            return nullptr;
    }
}

void Rely_Tick() {
    const int64_t now = Now();
    for (RelyPeer* peer = g_rely.peerHead; peer; peer = peer->nextPeer)
        if (peer->unacked > 0 && SecondsSince(now, peer->ackTime) > kRelyAckIntervalSeconds) Rely_FlushAcks(peer);

    for (RelyPeer* peer = g_rely.peerHead; peer;) {
        RelyPeer* following = peer->nextPeer;
        if (peer->unacked == 0 && SecondsSince(now, peer->heardTime) > kRelyPeerIdleSeconds) ForgetPeer(peer);
        peer = following;
    }

    // The queue is in order of sending: the first young entry ends the pass.
    // Each entry is looked at once at most, whatever the clock does.
    for (int32_t budget = g_rely.pendingCount; budget > 0 && g_rely.pendingHead; --budget) {
        RelyPending* entry = g_rely.pendingHead;
        if (!(SecondsSince(now, entry->sentTime) > kRelyResendIntervalSeconds)) break;
        UnlinkPending(entry);
        if (entry->resends >= kRelyMaxResends) {
            DebugConsole_Output("RELY: packet %d to %s:%d not acknowledged after %d resends, giving up\n",
                                static_cast<int32_t>(entry->sequence), entry->host, entry->port, entry->resends);
            Rely_FreePending(entry);
            continue;
        }
        if (Rely_SendRaw(entry->socketId, entry->host, entry->port, entry->bytes, entry->size) < 0) {
            Rely_FreePending(entry);
            continue;
        }
        ++entry->resends;
        entry->sentTime = Now();
        LinkPending(entry);
    }
}

void Rely_ForgetSocket(int32_t socketId) {
    for (RelyPeer* peer = g_rely.peerHead; peer;) {
        RelyPeer* following = peer->nextPeer;
        if (peer->socketId == socketId) ForgetPeer(peer);
        peer = following;
    }
    for (RelyPending* entry = g_rely.pendingHead; entry;) {
        RelyPending* following = entry->next;
        if (entry->socketId == socketId) {
            UnlinkPending(entry);
            Rely_FreePending(entry);
        }
        entry = following;
    }
}

void Rely_Reset() {
    while (g_rely.peerHead) ForgetPeer(g_rely.peerHead);
    while (g_rely.pendingHead) {
        RelyPending* entry = g_rely.pendingHead;
        UnlinkPending(entry);
        Rely_FreePending(entry);
    }
    g_rely.nextSequence = 1;
}

int32_t Rely_PeerCount() { return g_rely.peerCount; }
int32_t Rely_PendingCount() { return g_rely.pendingCount; }

RelySendRaw Rely_SetSendRaw(RelySendRaw send) {
    const RelySendRaw old = g_rely.send;
    g_rely.send = send;
    return old;
}
