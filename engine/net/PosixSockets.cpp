// The socket layer over POSIX sockets: every socket non-blocking and
// close-on-exec from the start, sends that never raise SIGPIPE, errno mapped
// onto the engine's error numbering.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/net/NetHost.h"

namespace {

// Kept per thread, so a failure on one thread never overwrites the code another is about to read.
// A successful call doesn't clear it, which means it tells something only right after a call that
// reported failure.
thread_local int32_t t_lastError = 0;

// Records errno in the engine's numbering and gives the failure result.
int Fail() {
    // errno has to be read here before any other library call can change it; callers therefore
    // return Fail() directly after the failing call.
    t_lastError = NetHost_MapErrno(errno);
    return -1;
}

sockaddr_in ToSockaddr(const NetAddress& address) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    // The ip is copied unswapped because NetAddress holds it in network byte order, while its port
    // is in host order and needs htons. Port 6510 (0x196E) goes out as the bytes 19 6E on any
    // machine.
    out.sin_addr.s_addr = address.ip;
    out.sin_port = htons(address.port);
    return out;
}

void FromSockaddr(const sockaddr_in& in, NetAddress* out) {
    // Callers that don't care about the address may pass null.
    if (!out) return;
    out->ip = in.sin_addr.s_addr;
    out->port = ntohs(in.sin_port);
}

int PosixOpen(bool datagram) {
    // Setting both flags in the socket call leaves no moment in which the descriptor blocks or
    // could leak into a process started by another thread.
    const int type = (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC;
    const int fd = ::socket(AF_INET, type, datagram ? IPPROTO_UDP : IPPROTO_TCP);
    return fd < 0 ? Fail() : fd;
}

int PosixClose(int fd) { return ::close(fd) < 0 ? Fail() : 0; }

// Ends both directions but keeps the descriptor allocated; PosixClose is still needed to give it
// back.
int PosixShutdownBoth(int fd) { return ::shutdown(fd, SHUT_RDWR) < 0 ? Fail() : 0; }

int PosixConnect(int fd, const NetAddress& to) {
    const sockaddr_in address = ToSockaddr(to);
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        // A non-blocking connect under way reads as "would block", as the engine expects.
        if (errno == EINPROGRESS) {
            // The result is -1 although nothing has failed yet: the caller tells a connect under
            // way by the last error, waits until the socket polls writable and then asks
            // PosixPendingError how it ended.
            t_lastError = kNetErrorWouldBlock;
            return -1;
        }
        return Fail();
    }
    return 0;
}

int PosixBind(int fd, const NetAddress& at) {
    const sockaddr_in address = ToSockaddr(at);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 ? Fail() : 0;
}

int PosixListen(int fd, int backlog) { return ::listen(fd, backlog) < 0 ? Fail() : 0; }

int PosixAccept(int fd, NetAddress* peer) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    int client;
    do {
        // On Linux an accepted socket doesn't inherit O_NONBLOCK from the listening one, so the
        // flags are given again. With no client waiting, the call fails at once with the
        // would-block code.
        client = ::accept4(fd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (client < 0 && errno == EINTR);
    if (client < 0) return Fail();
    FromSockaddr(address, peer);
    return client;
}

// On a stream, 0 for a non-zero size means the peer has ended its sending side; an empty queue is
// -1 with the would-block code instead. The two must not be confused.
long PosixRecv(int fd, void* bytes, size_t size) {
    ssize_t n;
    do {
        n = ::recv(fd, bytes, size, 0);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? Fail() : static_cast<long>(n);
}

// May take fewer bytes than asked when the kernel's buffer is nearly full; the caller has to send
// the rest from the returned count on.
long PosixSend(int fd, const void* bytes, size_t size) {
    ssize_t n;
    do {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        n = ::send(fd, bytes, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? Fail() : static_cast<long>(n);
}

// One call takes one datagram: what doesn't fit in size is lost, and 0 is a valid empty datagram,
// not a closed connection.
long PosixRecvFrom(int fd, void* bytes, size_t size, NetAddress* from) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ssize_t n;
    do {
        n = ::recvfrom(fd, bytes, size, 0, reinterpret_cast<sockaddr*>(&address), &length);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Fail();
    FromSockaddr(address, from);
    return static_cast<long>(n);
}

long PosixSendTo(int fd, const void* bytes, size_t size, const NetAddress& to) {
    const sockaddr_in address = ToSockaddr(to);
    ssize_t n;
    do {
        n = ::sendto(fd, bytes, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? Fail() : static_cast<long>(n);
}

int SetTimeout(int fd, int name, int milliseconds) {
    // Zero or a negative value leaves tv at zero, which the system takes as no timeout at all.
    // 1500 ms becomes 1 s and 500000 microseconds.
    timeval tv{};
    if (milliseconds > 0) {
        tv.tv_sec = milliseconds / 1000;
        tv.tv_usec = (milliseconds % 1000) * 1000;
    }
    return ::setsockopt(fd, SOL_SOCKET, name, &tv, sizeof tv) < 0 ? Fail() : 0;
}

int PosixSetOption(int fd, NetOption option, int value) {
    int result = 0;
    switch (option) {
        case NetOption::NoDelay:
            result = ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
            break;
        case NetOption::Linger: {
            linger l{};
            // On with a zero linger time makes close drop unsent data and reset a TCP connection
            // instead of ending it in the normal way.
            l.l_onoff = value ? 1 : 0;
            l.l_linger = 0;
            result = ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            break;
        }
        case NetOption::ReuseAddress:
            result = ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value);
            break;
        case NetOption::Broadcast:
            result = ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof value);
            break;
        case NetOption::RecvTimeoutMs:
            // SetTimeout has already recorded any error, so its result is returned as it is.
            return SetTimeout(fd, SO_RCVTIMEO, value);
        case NetOption::SendTimeoutMs:
            return SetTimeout(fd, SO_SNDTIMEO, value);
    }
    return result < 0 ? Fail() : 0;
}

int PosixSetNonBlocking(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return Fail();
    // Only the O_NONBLOCK bit changes; the other status flags are written back as read, and no
    // second call is made when the bit already has the wanted value.
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (wanted != flags && ::fcntl(fd, F_SETFL, wanted) < 0) return Fail();
    return 0;
}

// Returns an engine error code rather than 0 or -1, and leaves t_lastError alone. Reading SO_ERROR
// also clears it, so a second call may report 0 for the same failure.
int PosixPendingError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return NetHost_MapErrno(errno);
    return error == 0 ? 0 : NetHost_MapErrno(error);
}

int PosixBytesAvailable(int fd) {
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) < 0) return Fail();
    return count;
}

int PosixPeerAddress(int fd, NetAddress* peer) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) < 0) return Fail();
    FromSockaddr(address, peer);
    return 0;
}

int PosixLocalAddress(int fd, NetAddress* local) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) < 0) return Fail();
    FromSockaddr(address, local);
    return 0;
}

int PosixPoll(NetPollEntry* entries, int count, int timeoutMs) {
    if (count < 0) {
        t_lastError = kNetErrorInvalid;
        return -1;
    }
    // The set only grows: a server polled every frame allocates nothing once
    // it has seen its largest client count.
    thread_local std::vector<pollfd> t_set;
    // Resized before data() is taken, since growing may move the storage. Entries past count can
    // be left from a larger earlier call; poll isn't shown them.
    if (static_cast<size_t>(count) > t_set.size()) t_set.resize(static_cast<size_t>(count));
    pollfd* set = t_set.data();
    for (int i = 0; i < count; ++i) {
        set[i].fd = entries[i].fd;
        set[i].events = static_cast<short>((entries[i].wantRead ? POLLIN : 0) | (entries[i].wantWrite ? POLLOUT : 0));
        set[i].revents = 0;
    }
    int ready;
    do {
        // A negative timeout would make poll wait without end, so it is turned into an immediate
        // check. An interrupted wait starts over with the full timeout.
        ready = ::poll(set, static_cast<nfds_t>(count), timeoutMs < 0 ? 0 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        // The readable and writable flags of the entries are not written on this path, so they
        // mean nothing after a result of -1.
        Fail();
    } else {
        for (int i = 0; i < count; ++i) {
            const short r = set[i].revents;
            // The system reports these three even when not asked for. They count as ready so that
            // the caller's next read or write meets the error: an entry wanting only reads that
            // gets POLLHUP alone becomes readable, not writable.
            const bool broken = (r & (POLLERR | POLLHUP | POLLNVAL)) != 0;
            entries[i].readable = entries[i].wantRead && ((r & POLLIN) || broken);
            entries[i].writable = entries[i].wantWrite && ((r & POLLOUT) || broken);
        }
    }
    return ready;
}

// Blocks for as long as the lookup takes. A failure is returned as a getaddrinfo code, not in the
// engine's numbering, and neither t_lastError nor *ip is changed by it.
int PosixResolve(const char* host, uint32_t* ip) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* results = nullptr;
    const int code = ::getaddrinfo(host, nullptr, &hints, &results);
    if (code != 0) return code;
    // Stays the result when the list holds no usable IPv4 address; otherwise the first one wins.
    int outcome = EAI_NONAME;
    for (addrinfo* r = results; r; r = r->ai_next) {
        if (r->ai_family == AF_INET && r->ai_addr && r->ai_addrlen >= sizeof(sockaddr_in)) {
            *ip = reinterpret_cast<const sockaddr_in*>(r->ai_addr)->sin_addr.s_addr;
            outcome = 0;
            break;
        }
    }
    ::freeaddrinfo(results);
    return outcome;
}

// Filled by position, so the order must match the members of NetHostOps. Entries of the same
// signature, such as PosixPeerAddress and PosixLocalAddress, could be swapped without a compile
// error.
const NetHostOps kPosix{
    PosixOpen,        PosixClose,          PosixShutdownBoth,   PosixConnect,   PosixBind,
    PosixListen,      PosixAccept,         PosixRecv,           PosixSend,      PosixRecvFrom,
    PosixSendTo,      PosixSetOption,      PosixSetNonBlocking, PosixPendingError,
    PosixBytesAvailable, PosixPeerAddress, PosixLocalAddress,   PosixPoll,      PosixResolve,
};
// Shared by all threads, unlike the last error, and never null.
const NetHostOps* g_ops = &kPosix;

}  // namespace

const NetHostOps& NetHost() { return *g_ops; }
const NetHostOps& NetHost_Posix() { return kPosix; }
const NetHostOps* NetHost_SetOps(const NetHostOps* ops) {
    // Null puts the POSIX table back. Only the pointer is stored, so a replacement table must
    // outlive its use; the returned one lets the caller restore what was set before.
    return std::exchange(g_ops, ops ? ops : &kPosix);
}

int32_t NetHost_LastError() { return t_lastError; }
void NetHost_SetLastError(int32_t code) { t_lastError = code; }

int32_t NetHost_MapErrno(int error) {
    switch (error) {
        case 0: return kNetErrorNone;
        case EINTR: return kNetErrorInterrupted;
        case EBADF: return kNetErrorBadFile;
        case EACCES:
        case EPERM: return kNetErrorAccess;
        case EFAULT: return kNetErrorFault;
        case EINVAL: return kNetErrorInvalid;
        case EMFILE:
        case ENFILE: return kNetErrorTooManyFiles;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        // Compiled only where the two values differ, as a repeated case value is an error.
        case EWOULDBLOCK:
#endif
        case EINPROGRESS: return kNetErrorWouldBlock;
        case EALREADY: return kNetErrorAlready;
        case ENOTSOCK: return kNetErrorNotSocket;
        case EDESTADDRREQ: return kNetErrorNoDestination;
        case EMSGSIZE: return kNetErrorMessageSize;
        case EPROTOTYPE: return kNetErrorWrongType;
        case ENOPROTOOPT: return kNetErrorNoOption;
        case EPROTONOSUPPORT: return kNetErrorNoProtocol;
        case EOPNOTSUPP: return kNetErrorNotSupported;
        case ETIMEDOUT: return kNetErrorTimedOut;
        case ECONNREFUSED: return kNetErrorRefused;
        // Takes in everything not listed, among them ECONNRESET and EPIPE.
        default: return kNetErrorOther;
    }
}

bool NetHost_ParseDotted(const char* text, uint32_t* ip) {
    // Four decimal parts, each 0-255, nothing else: the broadcast address
    // 255.255.255.255 parses like any other.
    if (!text) return false;
    uint32_t parts[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (*p < '0' || *p > '9') return false;
        uint32_t value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<uint32_t>(*p - '0');
            // Checked after each digit, so value can't overflow: 256 fails by range, 0001 by
            // length, while 001 is accepted as 1.
            if (++digits > 3 || value > 255) return false;
            ++p;
        }
        parts[i] = value;
        if (i < 3) {
            if (*p != '.') return false;
            ++p;
        }
    }
    // Trailing text is refused, even a space. *ip is written only after this last check, so a
    // failed parse leaves it as it was.
    if (*p != 0) return false;
    const uint32_t hostOrder = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
    *ip = htonl(hostOrder);
    return true;
}

void NetHost_FormatDotted(uint32_t ip, char out[16]) {
    const uint32_t h = ntohl(ip);
    std::snprintf(out, 16, "%d.%d.%d.%d", static_cast<int>((h >> 24) & 255), static_cast<int>((h >> 16) & 255),
                  static_cast<int>((h >> 8) & 255), static_cast<int>(h & 255));
}
