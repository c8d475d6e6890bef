// The socket class: life, connects, server-side set-up, reads and sends, and
// the module's free functions (start-up, name resolution, error texts, dumps).
#include "engine/net/Socket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/buffer/Buffer.h"
#include "engine/net/Network.h"
#include "engine/net/Reliable.h"
#include "engine/net/WireBytes.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"

namespace {

// What one ReceiveDatagrams call reads at most, so a flood cannot hold the frame.
constexpr int32_t kDatagramsPerCall = 256;
// The byte budget is tested before each read, so the datagram that crosses it is still received
// and delivered; the next pass then stops.
constexpr int64_t kDatagramBytesPerCall = 4 * 1024 * 1024;
// Spare room added on top of the kernel's count when ReadAvailable finds its buffer full.
constexpr int32_t kStreamGrowth = 16384;
// What one stream read takes at most, so a peer sending faster than the
// frame reads cannot hold the frame; the rest waits for the next poll.
constexpr int32_t kStreamBytesPerCall = 4 * 1024 * 1024;
// Datagram buffers grow in multiples of this, so slightly larger datagrams arriving one after
// another do not each cause a reallocation.
constexpr int32_t kDatagramGrowth = 32768;
constexpr uint32_t kBroadcastAddress = 0xFFFFFFFFu;

// Takes the pointer by reference so the owner's field ends up null and a second call does nothing.
void FreeBlock(uint8_t*& block) {
    if (block) MM_FREE(block);
    block = nullptr;
}

// Shuts a handle down both ways and closes it, then marks it as none.
void CloseHandle(int& handle) {
    if (handle == -1) return;
    NetHost().shutdownBoth(handle);
    NetHost().close(handle);
    handle = -1;
}

}  // namespace

// Here needed is the total size wanted, not the extra. Growth is exact, so callers add their own
// slack. On failure the caller's pointer and capacity are unchanged; on success the block may have
// moved, so pointers into it must be computed again.
bool Net_GrowBlock(uint8_t** block, int32_t* capacity, int64_t needed) {
    if (needed <= *capacity) return true;
    // The 64-bit parameter lets callers add sizes without overflow: 2147483647 passes, 2147483648
    // is refused before it could wrap in the 32-bit capacity.
    if (needed > INT32_MAX) return false;
    void* grown = MM_REALLOC(*block, static_cast<size_t>(needed));
    if (!grown) return false;
    *block = static_cast<uint8_t*>(grown);
    *capacity = static_cast<int32_t>(needed);
    return true;
}

// ---------------------------------------------------------------------------
// Life

znSocket::znSocket(int32_t newKind) {
    // Reset must come first, because it sets kind back to 0.
    Reset();
    kind = newKind;
}

// The socket takes over newHandle: Close or the destructor closes it. If the buffer allocation
// fails, recvBuffer stays null and ReadAvailable reads nothing.
znSocket::znSocket(int newHandle, int32_t newKind, bool withBuffer) {
    Reset();
    handle = newHandle;
    kind = newKind;
    if (withBuffer) AllocReceiveBuffer(kAcceptedRecvSize);
}

// Releases the buffers, both handles, the three queues and debugBuffer, which the socket owns.
// ownerServer is only a reference back and is left alone.
znSocket::~znSocket() {
    FreeBlock(recvBuffer);
    FreeBlock(packetCopy);
    FreeBlock(sendBuffer);
    FreeBlock(wsMessage);
    CloseHandle(handle);
    CloseHandle(broadcastHandle);
    streamPending.Free();
    wsPending.Free();
    sendQueue.Free();
    delete debugBuffer;
    debugBuffer = nullptr;
}

// Initial values only: the constructors run it before anything is owned.
void znSocket::Reset() {
    // -1 is the mark for "no handle" throughout the class; 0 would be a valid descriptor, which
    // CloseHandle would then shut down and close.
    handle = -1;
    broadcastHandle = -1;
    kind = 0;
    ioFlags = 0;
    peerAddressLength = 0;
    peerAddress = NetAddress{};
    clientState = kClientNew;
    isDebugger = false;
    connecting = false;
    handshakeAfterConnect = false;
    handshakeWanted = false;
    handshakeRunning = false;
    reliable = false;
    headerStream = false;
    dropConnection = false;
    released = false;
    handshakeState = 0;
    handshakeStart = 0;
    connectStart = 0;
    debugBuffer = nullptr;
    recvBuffer = nullptr;
    recvCapacity = 0;
    sendBuffer = nullptr;
    sendCapacity = 0;
    packetCopy = nullptr;
    packetCopyCapacity = 0;
    streamPending = PendingBytes{};
    wsPending = PendingBytes{};
    sendQueue = PendingBytes{};
    id = -1;
    std::memset(ip, 0, sizeof ip);
    port = 0;
    remotePort = 0;
    recvTimeoutMs = 120;
    sendTimeoutMs = 120;
    ownerServer = nullptr;
    wsMessage = nullptr;
    wsMessageCapacity = 0;
    wsMessageLength = 0;
    std::memset(wsKey, 0, sizeof wsKey);
}

// The new block is obtained before the old one is freed, so a failed call keeps the previous
// buffer and capacity. Unlike Net_GrowBlock, it does not carry over the old contents.
bool znSocket::AllocReceiveBuffer(int32_t size) {
    if (size <= 0) return false;
    void* block = MM_ALLOC(static_cast<size_t>(size), false);
    if (!block) return false;
    FreeBlock(recvBuffer);
    recvBuffer = static_cast<uint8_t*>(block);
    recvCapacity = size;
    return true;
}

// Can be called repeatedly: an open handle is returned as it is. Any kind other than kSocketUdp
// gets a stream handle.
int znSocket::Create() {
    if (handle != -1) return handle;
    handle = NetHost().open(kind == kSocketUdp);
    return handle;
}

// Ends the connection but not the object: the receive buffers and the broadcast handle stay, so
// Connect can be called again. Half-read input is cleared there, not here.
void znSocket::Close() {
    CloseHandle(handle);
    // Bytes meant for the closed connection must not reach a later one.
    sendQueue.length = 0;
}

// ---------------------------------------------------------------------------
// Client side

int znSocket::Connect(const char* host, int32_t toPort) {
    // A negative return means failure. With nonBlockingConnect set, 0 means only that the attempt
    // has begun, and Step posts the outcome later; otherwise the outcome is known on return and
    // nothing is posted.
    SocketModuleState& state = Socket_State();
    NetAddress address;
    // Resolution comes before any change to the connection fields, so an unknown host leaves the
    // queues and flags of this socket as they were.
    if (!Socket_ResolveAddress(host, &address)) return -1;
    address.port = static_cast<uint16_t>(toPort);
    NetHost_FormatDotted(address.ip, ip);
    port = toPort;
    dropConnection = false;
    sendQueue.length = 0;
    // A new connection: nothing an earlier one left half read belongs to it.
    streamPending.length = 0;
    wsPending.length = 0;
    wsMessageLength = 0;
    headerStream = false;

    // A handle already opened by Create is reused; false asks for a stream socket.
    if (handle == -1) handle = NetHost().open(false);
    if (handle == -1) {
        state.lastResult = -1;
        Socket_ReportLastError();
        return -1;
    }
    // Turns off the delay that gathers small writes, so short packets leave at once.
    NetHost().setOption(handle, NetOption::NoDelay, 1);
    if (NetHost().setNonBlocking(handle, true) != 0)
        DebugConsole_Output("ioctlsocket failed with error: %ld\n", static_cast<long>(NetHost_LastError()));

    int result = NetHost().connect(handle, address);
    if (result < 0) {
        const int32_t error = NetHost_LastError();
        // On a non-blocking socket, would-block means the connect is under way. It is turned into
        // result 0 below; every other error closes the handle and ends the attempt.
        if (error != kNetErrorWouldBlock) {
            DebugConsole_Output("Error (0x%8x): Could not set socket option\n", static_cast<unsigned>(error));
            CloseHandle(handle);
            state.lastResult = result;
            return result;
        }
        result = 0;
    }
    state.lastResult = result;

    // From here Step owns the attempt: it polls for the outcome and measures the timeout from
    // connectStart, so Step has to keep being called.
    if (state.nonBlockingConnect) {
        connecting = true;
        connectStart = Socket_Now();
        return state.lastResult;
    }

    // Blocking connect: wait for the outcome, but the socket stays
    // non-blocking afterwards (the poll must never block on it).
    NetPollEntry entry;
    // A finished connect shows up as the socket becoming writable, and so can a failed one, which
    // is why the pending error is read after the poll.
    entry.fd = handle;
    entry.wantWrite = true;
    const int ready = NetHost().poll(&entry, 1, state.connectTimeoutMs);
    if (ready == 1 && entry.writable) {
        // Linux clears the pending error once read: a refused connect has to
        // fail now, later it would look connected.
        const int error = NetHost().pendingError(handle);
        if (error != 0) {
            Socket_ReportError(error);
            CloseHandle(handle);
            state.lastResult = -1;
        }
    } else {
        // A poll error lands here as well as a real timeout, since both leave ready different from
        // 1.
        DebugConsole_Output("Socket timeout connecting\n");
        CloseHandle(handle);
        state.lastResult = -1;
    }
    return state.lastResult;
}

// Moves the socket on without blocking, in order: a pending connect, then the handshake, then
// queued sends. A connect that completes can go into its first handshake step in the same call.
void znSocket::Step() {
    if (connecting) {
        NetPollEntry entry;
        entry.fd = handle;
        entry.wantWrite = true;
        // A handle closed while connecting counts as a poll error, so the attempt fails now
        // instead of waiting for the timeout. The zero timeout makes the poll return at once.
        const int ready = handle == -1 ? -1 : NetHost().poll(&entry, 1, 0);
        bool failed = false;
        if (ready == 1 && entry.writable) {
            if (NetHost().pendingError(handle) == 0) {
                connectStart = 0;
                connecting = false;
                // With a handshake to follow, success is not posted yet: the owner hears a single
                // result, once the handshake has ended.
                if (handshakeAfterConnect) {
                    handshakeState = 0;
                    handshakeRunning = true;
                } else {
                    Network_PostConnectResult(id, true);
                    // Posting the result can lead to this socket being released, so nothing
                    // further may run on it in that case.
                    if (released) return;
                }
            } else {
                // Refused or unreachable: fails at once, the error is gone once read.
                failed = true;
            }
        } else if (ready < 0 ||
                   Socket_Now() - connectStart > static_cast<int64_t>(Socket_State().connectTimeoutMs) * 1000) {
            // Socket_Now counts microseconds, hence the factor 1000: a timeout of 4000 ms is
            // exceeded once more than 4000000 have passed. The multiplication is done in 64 bits
            // so long timeouts do not overflow.
            failed = true;
        }
        if (failed) {
            // The state is reset and the handle closed before the result is posted, so whoever
            // receives it sees a finished attempt and may start a new one. The return afterwards
            // keeps this call from touching that new state.
            connectStart = 0;
            connecting = false;
            Close();
            Network_PostConnectResult(id, false);
            return;
        }
    }
    if (handshakeRunning) {
        // 0 means the handshake failed and 2 that it completed; any other value leaves
        // handshakeRunning set, so the next Step continues it.
        const int outcome = HandshakeStep();
        if (outcome == 0) {
            connectStart = 0;
            connecting = false;
            Close();
            handshakeRunning = false;
            Network_PostConnectResult(id, false);
            return;
        }
        if (outcome == 2) {
            handshakeRunning = false;
            Network_PostConnectResult(id, true);
            if (released) return;
        }
    }
    // Bytes wait in the queue until the connect is over. They are also flushed during the
    // handshake. A hard failure needs no check here because FlushSends records it in
    // dropConnection.
    if (!connecting && sendQueue.length > 0) FlushSends();
}

// ---------------------------------------------------------------------------
// Server side

int znSocket::OpenForServer() {
    // Prepares the handle of a stream or datagram socket and gives -1 for any other kind. When a
    // later option fails, the handle stays open and still belongs to this object.
    bool datagram;
    if (kind == kSocketTcp || kind == kSocketWebSocket) {
        datagram = false;
    } else if (kind == kSocketUdp) {
        datagram = true;
    } else {
        return -1;
    }
    if (handle == -1) {
        handle = NetHost().open(datagram);
        if (handle == -1) {
            DebugConsole_Output("Error: Can't create socket\n");
            return -1;
        }
    }
    if (!datagram) {
        int result = NetHost().setOption(handle, NetOption::NoDelay, 1);
        if (result < 0) {
            DebugConsole_Output("Error (0x%8x): Could not set socket option\n",
                                static_cast<unsigned>(NetHost_LastError()));
            return result;
        }
        // isDebugger has to be set before this call to have an effect; 1 is the same linger value
        // that SetHardClose applies.
        result = NetHost().setOption(handle, NetOption::Linger, isDebugger ? 1 : 0);
        if (result < 0) {
            DebugConsole_Output("Error (0x%08x): Could not set socket option\n",
                                static_cast<unsigned>(NetHost_LastError()));
            return result;
        }
    }
    if (NetHost().setNonBlocking(handle, true) != 0) DebugConsole_Output("Error: Can't put socket into ASYNC mode\n");
    // The result is that of the timeout options, so a socket that refuses them is reported as
    // failed although it is open.
    return SetTimeouts(recvTimeoutMs, sendTimeoutMs);
}

// The address is tried first without address reuse, which is switched on only after a failure and
// followed by one more attempt. The option then stays set on the handle.
int znSocket::Bind(const NetAddress& address) {
    int result = NetHost().bind(handle, address);
    if (result < 0) {
        DebugConsole_Output("Error (0x%8x): Can't bind port\n", static_cast<unsigned>(NetHost_LastError()));
        DebugConsole_Output("Setting SO_REUSEADDR and retrying...\n");
        NetHost().setOption(handle, NetOption::ReuseAddress, 1);
        result = NetHost().bind(handle, address);
        if (result < 0)
            DebugConsole_Output("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n",
                                static_cast<unsigned>(NetHost_LastError()));
    }
    return result;
}

int znSocket::Listen(int backlog) {
    const int result = NetHost().listen(handle, backlog);
    if (result < 0) DebugConsole_Output("Error: Can't listen to socket\n");
    return result;
}

// Returns the bare handle of the new client, which the caller must wrap or close. The client's
// address goes into this listening socket's peerAddress and is overwritten by the next accept, so
// it must be used before then.
int znSocket::Accept() {
    NetAddress peer;
    const int accepted = NetHost().accept(handle, &peer);
    if (accepted < 0) {
        Socket_ReportLastError();
        return -1;
    }
    peerAddress = peer;
    peerAddressLength = 16;
    return accepted;
}

// On failure the earlier address is kept. The peer's port goes to remotePort, leaving port
// untouched.
void znSocket::FetchPeerAddress() {
    NetAddress peer;
    if (NetHost().peerAddress(handle, &peer) != 0) return;
    peerAddress = peer;
    NetHost_FormatDotted(peer.ip, ip);
    remotePort = peer.port;
}

// ---------------------------------------------------------------------------
// Input and output

int znSocket::BytesAvailable() {
    // Errors are reported as 0, so a caller cannot tell a broken socket from one with nothing
    // waiting.
    if (handle == -1) return 0;
    const int count = NetHost().bytesAvailable(handle);
    return count < 0 ? 0 : count;
}

// A null buffer is accepted only with size 0. Bad arguments set the error code and return -1, so
// callers handle them like any failed receive.
long znSocket::Recv(void* buffer, int32_t size) {
    if (size < 0 || (!buffer && size > 0)) {
        NetHost_SetLastError(kNetErrorInvalid);
        return -1;
    }
    return NetHost().recv(handle, buffer, static_cast<size_t>(size));
}

// Returning length means the bytes were accepted, not that they were sent. If 600 of 1000 bytes go
// out, the other 400 are queued for FlushSends and the result is 1000; -1 is a failure.
long znSocket::SendBytes(const void* bytes, int32_t length) {
    if (length < 0 || (!bytes && length > 0) || handle == -1) {
        NetHost_SetLastError(handle == -1 ? kNetErrorNotSocket : kNetErrorInvalid);
        return -1;
    }
    if (length == 0) return 0;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // Order matters: with bytes still queued, new ones go behind them.
    if (sendQueue.length > 0) {
        // FlushSends also returns true when the kernel takes no more for now, so the queue length
        // has to be tested again before sending directly.
        if (!FlushSends()) return -1;
        if (sendQueue.length > 0) return sendQueue.Append(data, length) ? length : -1;
    }
    long sent = NetHost().send(handle, data, static_cast<size_t>(length));
    if (sent < 0) {
        // Would-block counts as zero bytes sent, which puts the whole block in the queue below.
        if (NetHost_LastError() != kNetErrorWouldBlock) return -1;
        sent = 0;
    }
    if (sent < length) {
        if (!sendQueue.Append(data + sent, static_cast<int32_t>(length - sent))) return -1;
    }
    return length;
}

// True means the connection is still usable, not that the queue is empty. False means the queued
// bytes were discarded.
bool znSocket::FlushSends() {
    if (sendQueue.length == 0) return true;
    if (handle == -1) {
        sendQueue.length = 0;
        return false;
    }
    while (sendQueue.length > 0) {
        const long sent = NetHost().send(handle, sendQueue.bytes, static_cast<size_t>(sendQueue.length));
        if (sent < 0) {
            if (NetHost_LastError() == kNetErrorWouldBlock) return true;
            // Nobody waits on this send any more: the poll drops the connection.
            sendQueue.length = 0;
            dropConnection = true;
            return false;
        }
        // A send that takes nothing ends the loop, which would otherwise spin on the same bytes.
        if (sent == 0) return true;
        sendQueue.Consume(static_cast<int32_t>(sent));
    }
    return true;
}

// The sender is written only on success, and either output may be null. For datagrams a result of
// 0 is an empty message, not a closed connection.
long znSocket::RecvFrom(void* buffer, int32_t size, char outAddress[16], int32_t* outPort) {
    if (size < 0 || (!buffer && size > 0)) {
        NetHost_SetLastError(kNetErrorInvalid);
        return -1;
    }
    NetAddress from;
    const long n = NetHost().recvFrom(handle, buffer, static_cast<size_t>(size), &from);
    if (n >= 0) {
        if (outAddress) NetHost_FormatDotted(from.ip, outAddress);
        if (outPort) *outPort = from.port;
    }
    return n;
}

// Fills recvBuffer from its start, overwriting what the previous call left, and returns the number
// of bytes. 0 can mean nothing waiting, a closed peer or an error, so disconnects must be noticed
// elsewhere.
int32_t znSocket::ReadAvailable(int32_t maxPerCall) {
    if (!recvBuffer) return 0;
    // Receive first and ask the kernel for its count only when the buffer is
    // full: a short receive already says the socket is drained, and the count
    // is a system call per read on the hot path.
    int32_t position = 0;
    while (position < kStreamBytesPerCall) {
        int32_t room = recvCapacity - position;
        if (room <= 0) {
            const int available = BytesAvailable();
            if (available <= 0) break;
            // For a full buffer of 65536 with 10000 bytes waiting, the new size is 65536 + 10000 +
            // 16384 = 91920. The spare part lets the next receive come back short, which ends the
            // loop without another count.
            const int64_t grown = static_cast<int64_t>(recvCapacity) + available + kStreamGrowth;
            // If growing fails, the bytes read so far are still returned and the rest stays in the
            // kernel for a later call.
            if (!Net_GrowBlock(&recvBuffer, &recvCapacity, grown)) break;
            room = recvCapacity - position;
        }
        int32_t chunk = room;
        // A maxPerCall of 0 or less means no cap.
        if (maxPerCall > 0 && maxPerCall < chunk) chunk = maxPerCall;
        const long n = Recv(recvBuffer + position, chunk);
        // A close or an error after some data is not lost: the data is returned now and the next
        // call meets the condition again.
        if (n <= 0) break;
        position += static_cast<int32_t>(n);
        // A read that reaches the cap ends the call, as does a short one. With a cap of 4096, a
        // full 4096 stops here; with no cap, only a read that fills all the room goes round again.
        if (n == maxPerCall || n < chunk) break;
    }
    return position;
}

void znSocket::ReceiveDatagrams() {
    // Read until the socket has nothing left: the count the kernel reports is
    // only the next datagram's, and an empty datagram reports 0 with more behind it.
    int64_t bytesRead = 0;
    for (int32_t count = 0; count < kDatagramsPerCall && bytesRead < kDatagramBytesPerCall; ++count) {
        // Checked on every pass because delivering the previous packet may have closed or released
        // this socket.
        if (handle == -1 || released) return;
        const int next = BytesAvailable();
        if (next > recvCapacity) {
            // Grows in whole steps so the datagram fits; a cut datagram is lost.
            const int64_t steps = (static_cast<int64_t>(next) - recvCapacity + kDatagramGrowth - 1) / kDatagramGrowth;
            if (!Net_GrowBlock(&recvBuffer, &recvCapacity, recvCapacity + steps * kDatagramGrowth)) return;
        }
        char from[16];
        int32_t fromPort = 0;
        const long n = RecvFrom(recvBuffer, recvCapacity, from, &fromPort);
        if (n < 0) return;  // nothing left (or an error, retried next poll)
        bytesRead += n;
        // Empty datagrams add nothing to bytesRead but still use up the count, so a stream of them
        // also ends after 256.
        if (n == 0) continue;  // an empty datagram carries nothing to deliver
        // ip and port are set to the sender before delivery and change with each datagram, so they
        // describe only the packet being handled.
        std::memcpy(ip, from, sizeof from);
        port = fromPort;
        const int32_t length = static_cast<int32_t>(n);
        if (reliable) {
            int32_t payloadLength = 0;
            const uint8_t* payload = Rely_Unwrap(id, recvBuffer, length, ip, port, &payloadLength);
            // No payload means there is nothing to deliver from this datagram; reading goes on
            // with the next.
            if (!payload) continue;
            // The payload must lie inside the received datagram. A pointer exactly at its end is
            // allowed and gives an empty tail.
            if (payload < recvBuffer || payload > recvBuffer + length) continue;
            const int32_t tail = static_cast<int32_t>(recvBuffer + length - payload);
            // An impossible length is replaced by what is really there: in a 100-byte datagram
            // with the payload at offset 12, both 200 and -1 become 88.
            if (payloadLength < 0 || payloadLength > tail) payloadLength = tail;
            DeliverPacket(payloadLength, payload);
        } else {
            DeliverPacket(length, recvBuffer);
        }
    }
}

// Returns 0 when sent, -1 when the host cannot be resolved, -2 for bad arguments or a failed send,
// and -3 for a short one. Nothing is queued here, so a send that would block is a -2.
int znSocket::SendTo(const char* host, int32_t toPort, const void* bytes, int32_t length) {
    NetAddress address;
    if (!Socket_ResolveAddress(host, &address)) return -1;
    address.port = static_cast<uint16_t>(toPort);
    if (length < 0 || (!bytes && length > 0)) return -2;
    const long sent = NetHost().sendTo(handle, bytes, static_cast<size_t>(length), address);
    if (sent < 0) return -2;
    if (sent < length) return -3;
    return 0;
}

int znSocket::SendBroadcast(int32_t toPort, const void* bytes, int32_t length) {
    // Broadcasts use a datagram handle of their own, opened on first use and kept until the
    // destructor. They therefore work on stream sockets too, and Close does not end them.
    if (broadcastHandle == -1) {
        broadcastHandle = NetHost().open(true);
        if (broadcastHandle == -1) return -1;
        NetHost().setOption(broadcastHandle, NetOption::Broadcast, 1);
    }
    if (length < 0 || (!bytes && length > 0)) return -2;
    NetAddress address;
    address.ip = kBroadcastAddress;
    address.port = static_cast<uint16_t>(toPort);
    const long sent = NetHost().sendTo(broadcastHandle, bytes, static_cast<size_t>(length), address);
    if (sent < 0) return -2;
    if (sent < length) return -3;
    return 0;
}

// Both options are attempted even if the first fails, and the receive error takes precedence in
// the result. The fields keep the requested values either way.
int znSocket::SetTimeouts(int32_t receiveMs, int32_t sendMs) {
    recvTimeoutMs = receiveMs;
    sendTimeoutMs = sendMs;
    const int first = NetHost().setOption(handle, NetOption::RecvTimeoutMs, receiveMs);
    const int second = NetHost().setOption(handle, NetOption::SendTimeoutMs, sendMs);
    return first != 0 ? first : second;
}

int znSocket::SetHardClose() {
    const int result = NetHost().setOption(handle, NetOption::Linger, 1);
    if (result < 0)
        DebugConsole_Output("Error (0x%08x): Could not set socket option\n",
                            static_cast<unsigned>(NetHost_LastError()));
    return result;
}

// ---------------------------------------------------------------------------
// Module state and settings

SocketModuleState& Socket_State() {
    // Created on first use and then shared by all sockets; callers get a reference and change it
    // in place.
    static SocketModuleState state;
    return state;
}

namespace {

// Starts from the defaults; an unset or empty variable, or one that does not parse, leaves its
// default in place, the last with a console message.
NetworkSettings ReadSettingsFromEnvironment() {
    NetworkSettings settings;
    if (const char* text = std::getenv("ENGINE_NET_LISTEN_ADDRESS"); text && *text) {
        uint32_t address = 0;
        if (NetHost_ParseDotted(text, &address))
            settings.listenAddress = address;
        else
            DebugConsole_Output("ENGINE_NET_LISTEN_ADDRESS: not a dotted IPv4 address: %s\n", text);
    }
    if (const char* text = std::getenv("ENGINE_NET_MAX_PACKET_BYTES"); text && *text) {
        char* end = nullptr;
        // strtoll stops at the first non-digit, so "64k" leaves end on the k and is refused.
        // Values too large for it are clamped to its limits and then fail the INT32_MAX test.
        const long long value = std::strtoll(text, &end, 10);
        // Below a header's size nothing could be received at all.
        if (end && *end == 0 && value >= static_cast<long long>(kPacketHeaderSize) && value <= INT32_MAX)
            settings.maxPacketBytes = value;
        else
            DebugConsole_Output("ENGINE_NET_MAX_PACKET_BYTES: not a size from 12 to 2147483647: %s\n", text);
    }
    return settings;
}

NetworkSettings& SettingsStore() {
    // The environment is read once, at first use. Later changes to it take effect only through
    // Network_SetSettings with null.
    static NetworkSettings settings = ReadSettingsFromEnvironment();
    return settings;
}

}  // namespace

// The reference is to the live store, so its contents change with the next Network_SetSettings.
const NetworkSettings& Network_Settings() { return SettingsStore(); }

void Network_SetSettings(const NetworkSettings* settings) {
    SettingsStore() = settings ? *settings : ReadSettingsFromEnvironment();
}

// ---------------------------------------------------------------------------
// Free functions

int Winsock_Init() {
    // POSIX sockets need no start-up; SIGPIPE is kept away by every send's flags.
    return 0;
}

void Socket_EnsureStarted() {
    SocketModuleState& state = Socket_State();
    if (!state.winsockReady) Winsock_Init();
    state.winsockReady = true;
}

// Tries "localhost", then dotted text, and asks the resolver only for other names. The result's
// port is 0, so callers set it afterwards; a failed lookup leaves the output cleared.
bool Socket_ResolveAddress(const char* host, NetAddress* out) {
    if (!host || !out) return false;
    *out = NetAddress{};
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    uint32_t address = 0;
    if (NetHost_ParseDotted(host, &address)) {
        out->ip = address;
        return true;
    }
    const int code = NetHost().resolve(host, &address);
    // Only a resolver lookup updates lastResult; dotted addresses leave the earlier value.
    Socket_State().lastResult = code;
    if (code != 0) return false;
    out->ip = address;
    return true;
}

bool Socket_ResolveToText(const char* host, char out[16]) {
    NetAddress address;
    if (!Socket_ResolveAddress(host, &address)) {
        out[0] = 0;
        return false;
    }
    NetHost_FormatDotted(address.ip, out);
    return true;
}

void Socket_ReportLastError() { Socket_ReportError(NetHost_LastError()); }

// The table uses Winsock numbers, so codes must already be in that form. One that is not listed
// prints nothing.
void Socket_ReportError(int32_t code) {
    struct ErrorText {
        int32_t code;
        const char* name;
        const char* description;
    };
    static constexpr ErrorText kTexts[] = {
        {10004, "WSAEINTR", "interrupted system call"},
        {10009, "WSAEBADF", "bad file number"},
        {10013, "WSAEACCES", "permission denied"},
        {10014, "WSAEFAULT", "bad address"},
        {10022, "WSAEINVAL", "invalid argument"},
        {10024, "WSAEMFILE", "too many open files"},
        {10035, "WSAEWOULDBLOCK", "operation would block"},
        {10036, "WSAEINPROGRESS", "operation now in progress"},
        {10037, "WSAEALREADY", "operation already in progress"},
        {10038, "WSAENOTSOCK", "socket operation on non-socket"},
        {10039, "WSAEDESTADDRREQ", "destination address required"},
        {10040, "WSAEMSGSIZE", "message too long"},
        {10041, "WSAEPROTOTYPE", "protocol wrong type for socket"},
        {10042, "WSAENOPROTOOPT", "bad protocol option / protocol not available"},
        {10043, "WSAEPROTONOSUPPORT", "protocol not suppported"},
        {10045, "WSAEOPNOTSUPP", "operation not supported on socket"},
        {10060, "WSAETIMEDOUT", "Connection timed out."},
        {10061, "WSAECONNREFUSED", "Connection refused."},
        {10108, "WSASERVICE_NOT_FOUND", "(Winsock2)"},
    };
    for (const ErrorText& text : kTexts) {
        if (text.code == code) {
            DebugConsole_Output("Error (%s): %s\n", text.name, text.description);
            return;
        }
    }
}

// Prints one line per 16 bytes: 20 bytes give a full line at 00000000 and one of 4 bytes at
// 00000010. The short line is not padded, so its text column starts further left.
void Socket_HexDump(const uint8_t* bytes, int32_t length) {
    if (!bytes || length <= 0) return;
    for (int32_t offset = 0; offset < length; offset += 16) {
        const int32_t count = length - offset < 16 ? length - offset : 16;
        // "%08x :: " + 16 x " %02x" + tab + 16 x " %c" + line end.
        char line[8 + 4 + 16 * 3 + 1 + 16 * 2 + 2 + 1];
        int used = std::snprintf(line, sizeof line, "%08x :: ", static_cast<unsigned>(offset));
        for (int32_t i = 0; i < count; ++i)
            used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), " %02x", bytes[offset + i]);
        line[used++] = '\t';
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t c = bytes[offset + i];
            // Only ASCII letters and digits are shown as themselves; spaces, punctuation and
            // control bytes become dots, whatever the locale.
            const bool shown = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            line[used++] = ' ';
            line[used++] = shown ? static_cast<char>(c) : '.';
        }
        line[used++] = '\n';
        line[used] = 0;
        DebugConsole_Output("%s", line);
    }
}

// The count is in microseconds, as the timeout test in Step relies on.
int64_t Socket_Now() { return static_cast<int64_t>(Timing_Time()); }
