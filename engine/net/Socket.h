// One network socket of the engine: client and server-side operations over
// the socket layer (NetHost.h), the engine's packet protocol and handshake, and
// WebSocket framing. Sockets are non-blocking and polled once a frame from
// the main thread; results reach scripts as networking events (Network.h).
// Peer bytes are untrusted: every length read from them is checked against
// the end of what arrived and against the maximum packet size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/net/NetHost.h"

class IBuffer;
class znServer;

// Socket kinds (the script's choice).
inline constexpr int32_t kSocketTcp = 0;
inline constexpr int32_t kSocketUdp = 1;
inline constexpr int32_t kSocketBluetooth = 2;
inline constexpr int32_t kSocketWebSocket = 6;

// clientState of sockets a server accepted.
inline constexpr int32_t kClientNew = 0;
inline constexpr int32_t kClientGreeted = 1;
inline constexpr int32_t kClientConnected = 2;
inline constexpr int32_t kClientClosed = 3;
inline constexpr int32_t kClientAwaitUpgrade = 4;

// Wire words of the engine protocol.
inline constexpr uint32_t kPacketMarker = 0xDEADC0DEu;
inline constexpr uint32_t kPacketHeaderSize = 12;
inline constexpr uint32_t kDebugPacketMarker = 0xBE11C0DEu;
inline constexpr uint32_t kDebugPacketWord = 44;
inline constexpr char kGreeting[] = "TK:Tessic-Connect";  // sent with its zero: 18 bytes
inline constexpr int32_t kGreetingSize = 18;
inline constexpr char kFarewell[] = "TK:BYE";  // sent without its zero: 6 bytes
inline constexpr int32_t kFarewellSize = 6;
inline constexpr uint32_t kReplyWord1 = 0xCAFEBABEu;
inline constexpr uint32_t kReplyWord2 = 0xDEAFBEADu;
inline constexpr int32_t kReplySize = 16;
inline constexpr uint32_t kAnswerWord1 = 0xBEEFCAFEu;
inline constexpr uint32_t kAnswerWord2 = 0x0000F00Du;
inline constexpr int32_t kAnswerSize = 12;

inline constexpr int kUpgradeIncomplete = -1;

// Receive-buffer sizes.
inline constexpr int32_t kAcceptedRecvSize = 4096;
inline constexpr int32_t kScriptRecvSize = 65536;
inline constexpr int32_t kDebugBufferSize = 131072;

// Bytes kept between reads: the unread start of an incomplete packet or frame,
// or (sendQueue) the unsent tail of what was handed to SendBytes.
struct PendingBytes {
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    int32_t capacity = 0;

    // The pending bytes followed by the new ones (the pending length goes back
    // to 0); the new bytes themselves when nothing is pending. outLength: the
    // combined length. Null with outLength 0 when memory runs out.
    uint8_t* Prepend(const uint8_t* newBytes, int32_t newLength, int32_t* outLength);
    // Keeps these bytes (they may lie inside the own storage already).
    void Keep(const uint8_t* keepBytes, int32_t keepLength);
    // Adds bytes behind the pending ones.
    bool Append(const uint8_t* moreBytes, int32_t moreLength);
    // Drops the first n bytes.
    void Consume(int32_t n);
    void Free();
};

class znSocket {
public:
    explicit znSocket(int32_t kind);
    znSocket(int handle, int32_t kind, bool withBuffer);
    ~znSocket();
    znSocket(const znSocket&) = delete;
    znSocket& operator=(const znSocket&) = delete;

    void Reset();
    bool AllocReceiveBuffer(int32_t size);
    int Create();
    int NoOp() { return 0; }
    void Close();

    // Client side.
    int Connect(const char* host, int32_t port);
    void Step();

    // Server side.
    int OpenForServer();
    int Bind(const NetAddress& address);
    int Listen(int backlog);
    int Accept();
    void FetchPeerAddress();

    // Input and output. SendBytes hands over every byte: what the kernel does
    // not take at once waits in sendQueue and goes out from FlushSends (every
    // poll), so no packet is ever half sent. Its result is the length given,
    // or -1 when the connection failed.
    int BytesAvailable();
    long Recv(void* buffer, int32_t size);
    long SendBytes(const void* bytes, int32_t length);
    // Sends what waits in sendQueue; false when the connection failed.
    bool FlushSends();
    long RecvFrom(void* buffer, int32_t size, char outAddress[16], int32_t* outPort);
    int32_t ReadAvailable(int32_t maxPerCall);
    void ReceiveDatagrams();
    int SendTo(const char* host, int32_t port, const void* bytes, int32_t length);
    int SendBroadcast(int32_t port, const void* bytes, int32_t length);
    int SetTimeouts(int32_t receiveMs, int32_t sendMs);
    int SetHardClose();

    // The engine protocol and handshake.
    int ConnectSync(const char* host, int32_t port, bool handshake);
    int HandshakeStep();
    bool AnswerGreeting(int32_t timeoutMs, const uint8_t* bytes, int32_t length);
    bool CheckWelcome(int32_t timeoutMs);
    int32_t ReadSync(int32_t timeoutMs, int32_t wanted, uint8_t** outBytes);
    long SendPacket(const void* bytes, int32_t length);
    int FramePacket(const char* host, int32_t port, const void* bytes, int32_t length, bool withHeader);
    // False when nothing was read, or when the connection must be dropped
    // (dropConnection set: a peer length over the maximum packet size).
    bool ReceiveStream(znServer* server);
    bool NextPacket(const uint8_t** cursor, const uint8_t** end, const uint8_t** outPacket, int32_t* outLength);
    void DeliverPacket(int32_t length, const uint8_t* bytes = nullptr);

    // WebSocket.
    long SendUpgradeRequest();
    // 0 failed (closed), 1 upgraded, 2 upgraded with the greeting behind the
    // response answered; kUpgradeIncomplete: a single try (time-out 0) found
    // only the start of the response, kept for the next try.
    int ReadUpgradeResponse(int32_t timeoutMs, bool handshakeWanted);
    long Send(const void* bytes, int32_t length, bool withHeader);
    bool NextMessage(const uint8_t** cursor, const uint8_t** end, const uint8_t** outMessage, int32_t* outLength);

    int handle = -1;
    int broadcastHandle = -1;
    int32_t kind = 0;
    int32_t ioFlags = 0;
    int32_t peerAddressLength = 0;
    NetAddress peerAddress;
    int32_t clientState = kClientNew;
    bool isDebugger = false;
    bool connecting = false;
    bool handshakeAfterConnect = false;
    bool handshakeWanted = false;
    bool handshakeRunning = false;
    bool reliable = false;
    // The stream carries engine packet headers (a handshake connect, or a
    // client of a server that is not raw): a short tail that starts like a
    // header waits for the rest instead of being delivered.
    bool headerStream = false;
    // Set when the peer broke the protocol (a length over the maximum packet
    // size, an unknown WebSocket opcode, a close frame): the poll closes the
    // connection as a disconnect.
    bool dropConnection = false;
    // Destroyed by a script inside a networking event: every loop that
    // delivers stops at once; the socket is freed after the pass.
    bool released = false;
    int32_t handshakeState = 0;
    int64_t handshakeStart = 0;
    int64_t connectStart = 0;
    IBuffer* debugBuffer = nullptr;
    uint8_t* recvBuffer = nullptr;
    int32_t recvCapacity = 0;
    uint8_t* sendBuffer = nullptr;
    int32_t sendCapacity = 0;
    uint8_t* packetCopy = nullptr;
    int32_t packetCopyCapacity = 0;
    PendingBytes streamPending;
    PendingBytes wsPending;
    PendingBytes sendQueue;
    int32_t id = -1;
    char ip[64] = {};
    int32_t port = 0;
    int32_t remotePort = 0;
    int32_t recvTimeoutMs = 120;
    int32_t sendTimeoutMs = 120;
    znServer* ownerServer = nullptr;
    uint8_t* wsMessage = nullptr;
    int32_t wsMessageCapacity = 0;
    int32_t wsMessageLength = 0;
    // The Sec-WebSocket-Key this client sent, for checking the server's accept value.
    char wsKey[32] = {};
};

// ---------------------------------------------------------------------------
// Module state (main thread).

struct SocketModuleState {
    bool winsockReady = false;
    bool nonBlockingConnect = false;
    int32_t connectTimeoutMs = 50000;
    int32_t lastResult = 0;
    bool networkDebug = false;  // -networkdebug: hex dumps of what is sent and received
};
SocketModuleState& Socket_State();

// Settings read once from the environment: ENGINE_NET_LISTEN_ADDRESS (the
// address servers bind to, dotted IPv4) and ENGINE_NET_MAX_PACKET_BYTES.
struct NetworkSettings {
    uint32_t listenAddress = 0;          // network order; 0.0.0.0
    int64_t maxPacketBytes = 16777216;  // a peer length over it closes the connection
};
const NetworkSettings& Network_Settings();
// Test seam: replaces the settings (null: read the environment again).
void Network_SetSettings(const NetworkSettings* settings);

// ---------------------------------------------------------------------------
// Free functions.

int Winsock_Init();
// Starts the socket layer once (the creating built-ins call it first).
void Socket_EnsureStarted();
// "localhost" -> 127.0.0.1, dotted text, else an IPv4 name lookup (its result
// in lastResult). False when nothing resolves.
bool Socket_ResolveAddress(const char* host, NetAddress* out);
// The dotted text of the host's address, false when it does not resolve.
bool Socket_ResolveToText(const char* host, char out[16]);
// Prints the text of NetHost_LastError on the debug console.
void Socket_ReportLastError();
void Socket_ReportError(int32_t code);
// The -networkdebug dump: 16 bytes a line.
void Socket_HexDump(const uint8_t* bytes, int32_t length);
// Microseconds on the engine clock.
int64_t Socket_Now();
