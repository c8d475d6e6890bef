// A blocking debugging tool for the end-to-end debugger tests: it connects to
// the game's debugger server on 127.0.0.1, answers the engine handshake,
// sends requests built field by field and reads whole replies. It knows the
// wire only from its own constants, so a change in the engine's writers
// shows as a mismatch here. Every wait is bounded; a broken stream leaves
// the client closed and its reads empty.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace debugclient {

using Bytes = std::vector<uint8_t>;

inline constexpr uint32_t kMarker = 0xBE11C0DEu;
inline constexpr uint32_t kRequestWord = 44;
inline constexpr int kWaitMs = 10000;

// Little-endian fields appended to a request body.
class Fields {
public:
    Fields& U8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Fields& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Fields& S32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Fields& U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Fields& F64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return U64(bits);
    }
    // u32 length including the zero, the characters, the zero.
    Fields& Text(std::string_view text) {
        U32(static_cast<uint32_t>(text.size() + 1));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }
    Fields& Raw(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    Bytes bytes;
};

// A request packet: marker, 44, total length, command, then the body.
inline Bytes Request(uint32_t command, const Bytes& body = {}) {
    Fields f;
    f.U32(kMarker).U32(kRequestWord).U32(static_cast<uint32_t>(16 + body.size())).U32(command).Raw(body);
    return f.bytes;
}

// Reads a reply field by field; a read past the end sets `bad` and gives 0.
class Reader {
public:
    explicit Reader(const Bytes& b, size_t at = 0) : bytes_(b), at_(at) {}
    uint8_t U8() { return Take(1) ? bytes_[at_ - 1] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
    int32_t S32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() { return Little(8); }
    float F32() {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double F64() {
        const uint64_t bits = U64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    // A text field: u32 length with the zero, then the bytes; the zero dropped.
    std::string Text() {
        const uint32_t n = U32();
        if (n == 0 || !Take(n)) return {};
        return std::string(reinterpret_cast<const char*>(bytes_.data() + at_ - n), n - 1);
    }
    Bytes Block(uint32_t n) {
        if (!Take(n)) return {};
        return Bytes(bytes_.begin() + static_cast<ptrdiff_t>(at_ - n), bytes_.begin() + static_cast<ptrdiff_t>(at_));
    }
    void Skip(size_t n) { Take(n); }
    size_t At() const { return at_; }
    size_t Left() const { return bad || at_ > bytes_.size() ? 0 : bytes_.size() - at_; }
    bool bad = false;

private:
    bool Take(size_t n) {
        if (bad || at_ > bytes_.size() || bytes_.size() - at_ < n) {
            bad = true;
            return false;
        }
        at_ += n;
        return true;
    }
    uint64_t Little(int n) {
        if (!Take(static_cast<size_t>(n))) return 0;
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | bytes_[at_ - static_cast<size_t>(n) + static_cast<size_t>(i)];
        return v;
    }
    const Bytes& bytes_;
    size_t at_;
};

class Client {
public:
    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client() { Close(); }

    bool Connect(int port) {
        Close();
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return false;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
            Close();
            return false;
        }
        return true;
    }

    // The greeting text with its zero, the 16-byte reply, the 12-byte answer.
    bool Handshake(std::string* greeting = nullptr) {
        const Bytes hello = Read(18);
        if (greeting) *greeting = std::string(hello.begin(), hello.end());
        static const char kHello[] = "TK:Tessic-Connect";
        if (hello.size() != 18 || std::memcmp(hello.data(), kHello, 18) != 0) return false;
        Fields reply;
        reply.U32(0xCAFEBABEu).U32(0xDEAFBEADu).U32(16).U32(0);
        if (!Send(reply.bytes)) return false;
        const Bytes answer = Read(12);
        Fields expected;
        expected.U32(0xBEEFCAFEu).U32(0x0000F00Du).U32(12);
        return answer == expected.bytes;
    }

    bool Send(const Bytes& bytes) {
        size_t sent = 0;
        while (fd_ >= 0 && sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return fd_ >= 0;
    }

    // Exactly `count` bytes, or fewer when the stream ended or the wait ran out.
    Bytes Read(size_t count, int waitMs = kWaitMs) {
        Bytes out(count);
        size_t got = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (fd_ >= 0 && got < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) != 1) break;
            const ssize_t r = ::recv(fd_, out.data() + got, count - got, 0);
            if (r <= 0) {
                closedByPeer = true;
                break;
            }
            got += static_cast<size_t>(r);
        }
        out.resize(got);
        return out;
    }

    // A whole reply (marker, total length, the rest); empty when none came,
    // the marker is wrong or the stream ended inside it.
    Bytes ReadReply(int waitMs = kWaitMs) {
        Bytes head = Read(8, waitMs);
        if (head.size() != 8) return {};
        Reader r(head);
        const uint32_t marker = r.U32();
        const uint32_t total = r.U32();
        if (marker != kMarker || total < 8 || total > (64u << 20)) return {};
        const Bytes rest = Read(total - 8, waitMs);
        if (rest.size() != total - 8) return {};
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    }

    // Sends the request and reads its reply.
    Bytes Ask(uint32_t command, const Bytes& body = {}) {
        if (!Send(Request(command, body))) return {};
        return ReadReply();
    }

    // True when the server closed the stream within the wait (nothing else
    // arrived before).
    bool WaitClosed(int waitMs = kWaitMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (fd_ >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
            uint8_t byte;
            const ssize_t r = ::recv(fd_, &byte, 1, 0);
            if (r <= 0) return true;
        }
        return true;
    }

    // Nothing arrives within the wait.
    bool Quiet(int waitMs) {
        pollfd p{fd_, POLLIN, 0};
        return fd_ >= 0 && ::poll(&p, 1, waitMs) == 0;
    }

    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool IsOpen() const { return fd_ >= 0; }
    bool closedByPeer = false;

private:
    int fd_ = -1;
};

// Checks a condition until it holds or the wait runs out.
template <typename Condition>
bool WaitFor(Condition condition, int waitMs = kWaitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A tool on a thread of its own that takes turns with the game through a
// shared counter: once the game has reached turn 1 and `port` gives the
// server's port, it attaches and asks for the status (what the log holds so
// far); it lets the game on to turn 2, asks again once the game has reached
// turn 3, and lets it end with turn 4. Its two replies stay empty when it
// could not attach.
struct TurnToolReplies {
    bool attached = false;
    Bytes first, second;
};
inline std::thread StartTurnTool(std::atomic<int32_t>& turn, int (*port)(), TurnToolReplies* replies) {
    return std::thread([&turn, port, replies] {
        constexpr uint32_t kStatus = 1;
        int listening = -1;
        WaitFor([&] {
            listening = port();
            return listening >= 0 && turn.load() >= 1;
        });
        Client client;
        replies->attached = listening >= 0 && client.Connect(listening) && client.Handshake();
        if (replies->attached) {
            replies->first = client.Ask(kStatus, Fields().U32(1).S32(0).bytes);
            turn = 2;
            WaitFor([&] { return turn.load() >= 3; });
            // The game queued its lines before it moved on: one reply has them all.
            replies->second = client.Ask(kStatus, Fields().U32(2).S32(0).bytes);
        }
        turn = 4;
    });
}

// A line of the debug-event log: its kind and text.
using LogLine = std::pair<uint16_t, std::string>;

// The debug-event log lines of a status reply of a layer-format game (its
// tag, frame times, fps, memory, then the lines) and the tag it echoed;
// false when the reply is not whole.
inline bool ReadStatusLog(const Bytes& reply, std::vector<LogLine>* lines, uint32_t* tag = nullptr) {
    constexpr uint32_t kStatusCommand = 1;
    Reader r(reply);
    if (r.U32() != kMarker || r.U32() != reply.size() || r.U32() != kStatusCommand) return false;
    r.U32();  // stopped
    const uint32_t echoed = r.U32();
    if (tag) *tag = echoed;
    r.Skip(4 * size_t{r.U32()});
    r.S32();  // fps
    r.U32();  // memory
    r.U64();
    for (uint16_t n = r.U16(), i = 0; i < n && !r.bad; ++i) {
        const uint16_t kind = r.U16();
        lines->emplace_back(kind, r.Text());
    }
    return !r.bad;
}

}  // namespace debugclient
