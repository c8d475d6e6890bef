// The operating system's sockets as the network module sees them: IPv4 only,
// non-blocking, results shaped like the engine expects (-1 on failure, with
// the failure's code in the engine's error numbering through NetHost_LastError).
// The calls go through one replaceable table, so tests can stand in for name
// lookup and broadcasts. POSIX sockets are this platform's own interface, not
// a stand-in for another one, so the layer is the network module's own code
// (PosixSockets.cpp) rather than a host back-end the program installs.
#pragma once

#include <cstddef>
#include <cstdint>

// An IPv4 address and port. `ip` in network byte order, `port` in host order.
struct NetAddress {
    uint32_t ip = 0;
    uint16_t port = 0;
};

// The error numbering the engine's texts use (the table of the socket layer);
// errno values are mapped onto it, anything without a place is kNetErrorOther.
enum NetError : int32_t {
    kNetErrorNone = 0,
    kNetErrorInterrupted = 10004,
    kNetErrorBadFile = 10009,
    kNetErrorAccess = 10013,
    kNetErrorFault = 10014,
    kNetErrorInvalid = 10022,
    kNetErrorTooManyFiles = 10024,
    kNetErrorWouldBlock = 10035,  // also a non-blocking connect under way
    kNetErrorInProgress = 10036,
    kNetErrorAlready = 10037,
    kNetErrorNotSocket = 10038,
    kNetErrorNoDestination = 10039,
    kNetErrorMessageSize = 10040,
    kNetErrorWrongType = 10041,
    kNetErrorNoOption = 10042,
    kNetErrorNoProtocol = 10043,
    kNetErrorNotSupported = 10045,
    kNetErrorTimedOut = 10060,
    kNetErrorRefused = 10061,
    kNetErrorServiceNotFound = 10108,
    kNetErrorOther = 10100,  // no text is printed for it
};

// Socket options the engine sets.
enum class NetOption : int32_t {
    NoDelay,         // TCP_NODELAY = value
    Linger,          // SO_LINGER on = value, 0 seconds
    ReuseAddress,    // SO_REUSEADDR = value
    Broadcast,       // SO_BROADCAST = value
    RecvTimeoutMs,   // SO_RCVTIMEO
    SendTimeoutMs,   // SO_SNDTIMEO
};

// One entry of NetHostOps::poll: the caller fills fd and what to wait for;
// the call fills the outcome.
struct NetPollEntry {
    int fd = -1;
    bool wantRead = false;
    bool wantWrite = false;
    bool readable = false;  // also set on hang-up and error, so a read notices them
    bool writable = false;
};

// Every call: -1 (or a negative count) on failure with NetHost_LastError set.
struct NetHostOps {
    int (*open)(bool datagram);  // a new non-blocking socket, close-on-exec
    int (*close)(int fd);
    int (*shutdownBoth)(int fd);
    // A non-blocking connect under way fails with kNetErrorWouldBlock.
    int (*connect)(int fd, const NetAddress& to);
    int (*bind)(int fd, const NetAddress& at);
    int (*listen)(int fd, int backlog);
    int (*accept)(int fd, NetAddress* peer);  // the new socket is non-blocking
    long (*recv)(int fd, void* bytes, size_t size);
    long (*send)(int fd, const void* bytes, size_t size);  // never raises SIGPIPE
    long (*recvFrom)(int fd, void* bytes, size_t size, NetAddress* from);
    long (*sendTo)(int fd, const void* bytes, size_t size, const NetAddress& to);
    int (*setOption)(int fd, NetOption option, int value);
    int (*setNonBlocking)(int fd, bool on);
    // The socket's pending error (SO_ERROR) as an errno-mapped code, 0 when none.
    int (*pendingError)(int fd);
    int (*bytesAvailable)(int fd);  // FIONREAD; -1 on failure
    int (*peerAddress)(int fd, NetAddress* peer);
    int (*localAddress)(int fd, NetAddress* local);
    // Waits up to timeoutMs (0: not at all); the number of entries ready.
    int (*poll)(NetPollEntry* entries, int count, int timeoutMs);
    // Name lookup for IPv4 only: 0 and the address, else the lookup's error code.
    int (*resolve)(const char* host, uint32_t* ip);
};

// The table in use, and the plain POSIX one.
const NetHostOps& NetHost();
const NetHostOps& NetHost_Posix();
// Test seam: replaces the table (null: the POSIX one again); returns the old one.
const NetHostOps* NetHost_SetOps(const NetHostOps* ops);

// The code of the last failing call on this thread, in the numbering above.
int32_t NetHost_LastError();
void NetHost_SetLastError(int32_t code);
// errno to the numbering above.
int32_t NetHost_MapErrno(int error);

// Parses dotted IPv4 text ("a.b.c.d" only); false when it is not one.
bool NetHost_ParseDotted(const char* text, uint32_t* ip);
// "%d.%d.%d.%d" of an address in network order into 16 bytes.
void NetHost_FormatDotted(uint32_t ip, char out[16]);
