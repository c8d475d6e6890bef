// Shared helpers of the network tests: event map reads, raw POSIX loopback peers, waits and packet bytes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/net/Network.h"
#include "engine/net/Socket.h"

namespace nettest {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// Event maps

// The real stored under `key`, or `missing` when the map has no such key.
inline double MapReal(CDS_HashMap* map, const char* key, double missing = -999.0) {
    ScriptValue k{};
    k.SetString(key);
    const DsMapEntry* entry = map->Find(k);
    k.Free();
    return entry ? entry->value.real : missing;
}

// ---------------------------------------------------------------------------
// Bytes

inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline void PutLE32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A packet as an engine peer sends it: the 12-byte header and the payload.
inline Bytes Packet(const std::string& payload) {
    Bytes out;
    PutLE32(out, kPacketMarker);
    PutLE32(out, kPacketHeaderSize);
    PutLE32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// ---------------------------------------------------------------------------
// Raw POSIX peers on 127.0.0.1

inline uint32_t LoopbackIp() { return htonl(INADDR_LOOPBACK); }

inline sockaddr_in Loopback(int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = LoopbackIp();
    return to;
}

inline int LocalPort(int fd) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

// A listening TCP socket at a port the system picked; -1 when it cannot be made.
inline int RawListen(int32_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_in at = Loopback(0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    *port = LocalPort(fd);
    return fd;
}

// The next client of a listening socket, waiting up to 5 s; -1 when none came.
inline int RawAccept(int listenFd) {
    pollfd p{listenFd, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return -1;
    return ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
}

// A blocking TCP client connected to the port (the kernel completes the
// connect before the server accepts); -1 when refused.
inline int RawConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_in to = Loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes every byte; false when the stream stopped taking them.
inline bool SendAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}
inline bool SendAll(int fd, const Bytes& bytes) { return SendAll(fd, bytes.data(), bytes.size()); }
inline bool SendAll(int fd, std::string_view bytes) { return SendAll(fd, bytes.data(), bytes.size()); }

// Exactly `count` bytes, or what came before the stream ended or a 5 s wait ran out.
inline Bytes RawRead(int fd, size_t count) {
    Bytes out(count);
    size_t got = 0;
    while (got < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) break;
        const ssize_t r = ::recv(fd, out.data() + got, count - got, 0);
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    out.resize(got);
    return out;
}

// ---------------------------------------------------------------------------
// Waits within generous bounds (never a timed sleep standing for an event)

// Checks the condition until it holds, pausing briefly between tries.
template <typename Condition>
bool PollUntil(Condition condition, int rounds = 2500) {
    for (int i = 0; i < rounds; ++i) {
        if (condition()) return true;
        ::poll(nullptr, 0, 2);
    }
    return condition();
}

// Polls the network, then checks the condition, until it holds.
template <typename Condition>
bool PollNetworkUntil(Condition condition, int rounds = 2000) {
    for (int i = 0; i < rounds; ++i) {
        Network_Poll();
        if (condition()) return true;
        ::poll(nullptr, 0, 1);
    }
    return condition();
}

// Runs step, then checks done, until done holds; false when the bound ran out.
inline bool Until(const std::function<void()>& step, const std::function<bool()>& done, int rounds = 2500) {
    for (int i = 0; i < rounds; ++i) {
        step();
        if (done()) return true;
        ::poll(nullptr, 0, 2);
    }
    return false;
}

}  // namespace nettest
