// The POSIX socket layer: error numbering, dotted addresses, and real
// loopback traffic through the call table.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/net/NetHost.h"
#include "tests/engine/net/NetTestSupport.h"

namespace test_host_sockets {

using nettest::LoopbackIp;

// Polls one descriptor until it is ready the asked way, within a generous bound.
bool WaitReady(int fd, bool forWrite, int boundMs = 5000) {
    // Only a result of exactly 1 counts, so a time-out (0 ready entries) and a failed poll both
    // give false. The flag of the other direction is ignored, since it was not asked for.
    NetPollEntry entry;
    entry.fd = fd;
    entry.wantRead = !forWrite;
    entry.wantWrite = forWrite;
    const int ready = NetHost().poll(&entry, 1, boundMs);
    return ready == 1 && (forWrite ? entry.writable : entry.readable);
}

// A listening TCP socket on a port the system picked.
struct Listener {
    // Stays -1 when open fails, which keeps the destructor from closing a descriptor it never got.
    int fd = -1;
    // Filled in only after bind and listen have both succeeded. Otherwise the port stays 0, so a
    // test should check the port as well as the descriptor.
    NetAddress address;
    Listener() {
        fd = NetHost().open(false);
        // Just the ip is set; the port left at 0 is what makes bind choose a free one, so parallel
        // runs do not collide.
        NetAddress any;
        any.ip = LoopbackIp();
        if (fd >= 0 && NetHost().bind(fd, any) == 0 && NetHost().listen(fd, 8) == 0)
            NetHost().localAddress(fd, &address);
    }
    // The port is given up here. The refused-connect test relies on this by letting a Listener go
    // out of scope before it connects.
    ~Listener() {
        if (fd >= 0) NetHost().close(fd);
    }
};

TEST(HostSockets, ErrnoMapsOntoTheEngineNumbering) {
    struct Case {
        int error;
        int32_t code;
    };
    // EAGAIN and EINPROGRESS share one code, so an empty read and a connect still under way look
    // alike to callers. Errors without a code of their own, here ENOENT and ECONNRESET, fall
    // together into kNetErrorOther.
    const Case cases[] = {
        {0, kNetErrorNone},
        {EINTR, kNetErrorInterrupted},
        {EBADF, kNetErrorBadFile},
        {EACCES, kNetErrorAccess},
        {EFAULT, kNetErrorFault},
        {EINVAL, kNetErrorInvalid},
        {EMFILE, kNetErrorTooManyFiles},
        {EAGAIN, kNetErrorWouldBlock},
        {EINPROGRESS, kNetErrorWouldBlock},
        {EALREADY, kNetErrorAlready},
        {ENOTSOCK, kNetErrorNotSocket},
        {EDESTADDRREQ, kNetErrorNoDestination},
        {EMSGSIZE, kNetErrorMessageSize},
        {EPROTOTYPE, kNetErrorWrongType},
        {ENOPROTOOPT, kNetErrorNoOption},
        {EPROTONOSUPPORT, kNetErrorNoProtocol},
        {EOPNOTSUPP, kNetErrorNotSupported},
        {ETIMEDOUT, kNetErrorTimedOut},
        {ECONNREFUSED, kNetErrorRefused},
        {ENOENT, kNetErrorOther},
        {ECONNRESET, kNetErrorOther},
    };
    for (const Case& c : cases) EXPECT_EQ(NetHost_MapErrno(c.error), c.code) << "errno " << c.error;
}

TEST(HostSockets, DottedTextParsesOnlyFourDecimalParts) {
    struct Case {
        const char* text;
        bool valid;
        uint8_t bytes[4];
    };
    // The refused rows cover a part over 255, too few and too many parts, an empty part and
    // trailing text. In 0001.2.3.4 the first part has the value 1, yet four digits are too many.
    const Case cases[] = {
        {"127.0.0.1", true, {127, 0, 0, 1}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"10.20.30.40", true, {10, 20, 30, 40}},
        {"256.0.0.1", false, {}},
        {"1.2.3", false, {}},
        {"1.2.3.4.5", false, {}},
        {"1.2.3.4 ", false, {}},
        {"a.b.c.d", false, {}},
        {"", false, {}},
        {"1..2.3", false, {}},
        {"0001.2.3.4", false, {}},
        {"localhost", false, {}},
    };
    for (const Case& c : cases) {
        // A starting value that matches no valid row, so a parser that returned true without
        // writing its result would fail the byte comparison.
        uint32_t ip = 0x12345678u;
        EXPECT_EQ(NetHost_ParseDotted(c.text, &ip), c.valid) << c.text;
        // For refused text just the result counts; what the parser leaves in ip is not fixed by
        // this test.
        if (!c.valid) continue;
        uint8_t bytes[4];
        std::memcpy(bytes, &ip, 4);  // network order: the first part first
        for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], c.bytes[i]) << c.text;
        char text[16];
        NetHost_FormatDotted(ip, text);
        EXPECT_STREQ(text, c.text);
    }
    // Null text has to be refused before anything is written, as the output pointer is null here
    // too.
    EXPECT_FALSE(NetHost_ParseDotted(nullptr, nullptr));
}

TEST(HostSockets, SocketsAreMadeNonBlocking) {
    for (bool datagram : {false, true}) {
        const int fd = NetHost().open(datagram);
        ASSERT_GE(fd, 0);
        EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        // Close-on-exec is a descriptor flag, not a status flag, hence F_GETFD here and F_GETFL
        // for the blocking mode. With it set, a program started by exec does not inherit the
        // socket.
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_EQ(NetHost().setNonBlocking(fd, false), 0);
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        EXPECT_EQ(NetHost().setNonBlocking(fd, true), 0);
        EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        EXPECT_EQ(NetHost().close(fd), 0);
    }
}

TEST(HostSockets, StreamRoundTripOverLoopback) {
    Listener listener;
    ASSERT_GE(listener.fd, 0);
    ASSERT_NE(listener.address.port, 0);

    const int client = NetHost().open(false);
    ASSERT_GE(client, 0);
    // On a non-blocking socket a connect may finish at once or still be under way, and loopback
    // can do either. The last error has a meaning only in the second case.
    const int connected = NetHost().connect(client, listener.address);
    if (connected < 0) {
        EXPECT_EQ(NetHost_LastError(), kNetErrorWouldBlock);
    }
    // Writable means that the connect has ended, not that it succeeded; the pending error read
    // next tells which of the two it was.
    ASSERT_TRUE(WaitReady(client, true));
    EXPECT_EQ(NetHost().pendingError(client), 0);

    // A listening socket turns readable when a connection waits in its queue. Calling accept
    // earlier could find the queue empty and fail.
    ASSERT_TRUE(WaitReady(listener.fd, false));
    NetAddress peer;
    const int server = NetHost().accept(listener.fd, &peer);
    ASSERT_GE(server, 0);
    // Checked on the accepted socket itself because on Linux accept does not pass on the
    // listener's non-blocking flag.
    EXPECT_NE(fcntl(server, F_GETFL) & O_NONBLOCK, 0);
    // The client was never bound, so the system chose its port while connecting. The same port
    // must come back from accept and from peerAddress on the server's side.
    NetAddress clientLocal;
    ASSERT_EQ(NetHost().localAddress(client, &clientLocal), 0);
    EXPECT_EQ(peer.ip, LoopbackIp());
    EXPECT_EQ(peer.port, clientLocal.port);
    NetAddress serverPeer;
    ASSERT_EQ(NetHost().peerAddress(server, &serverPeer), 0);
    EXPECT_EQ(serverPeer.port, clientLocal.port);

    // Nothing there yet: a read would block.
    char buffer[32];
    EXPECT_EQ(NetHost().recv(server, buffer, sizeof buffer), -1);
    EXPECT_EQ(NetHost_LastError(), kNetErrorWouldBlock);
    EXPECT_EQ(NetHost().bytesAvailable(server), 0);

    EXPECT_EQ(NetHost().send(client, "hello", 5), 5);
    ASSERT_TRUE(WaitReady(server, false));
    // Counting the waiting bytes does not consume them: the recv that follows still gets all 5.
    EXPECT_EQ(NetHost().bytesAvailable(server), 5);
    EXPECT_EQ(NetHost().recv(server, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    // The peer going away reads as readable with 0 bytes, and a send to it
    // fails without a signal ending the process.
    NetHost().shutdownBoth(client);
    NetHost().close(client);
    ASSERT_TRUE(WaitReady(server, false));
    EXPECT_EQ(NetHost().recv(server, buffer, sizeof buffer), 0);
    // Starts at 0 so that the loop is entered. The first sends may still succeed, because the
    // system learns that the peer is gone only from its answer to them; a later one then gives -1.
    // The bound of 100 keeps the loop from running on.
    long sent = 0;
    for (int i = 0; i < 100 && sent >= 0; ++i) sent = NetHost().send(server, "x", 1);
    EXPECT_EQ(sent, -1);
    NetHost().close(server);
}

TEST(HostSockets, RefusedConnectShowsAsPendingError) {
    // A port nobody listens on: bind one, learn its number, close it.
    int port = 0;
    {
        // The inner scope closes the listener before the connect below; while it was open, the
        // connect would succeed.
        Listener probe;
        ASSERT_GE(probe.fd, 0);
        port = probe.address.port;
    }
    const int client = NetHost().open(false);
    ASSERT_GE(client, 0);
    NetAddress to;
    to.ip = LoopbackIp();
    to.port = static_cast<uint16_t>(port);
    const int result = NetHost().connect(client, to);
    // Both outcomes are valid: the refusal may arrive later, through the pending error, or
    // directly from connect. Either way it must end up as the same engine code.
    if (result < 0 && NetHost_LastError() == kNetErrorWouldBlock) {
        ASSERT_TRUE(WaitReady(client, true));
        EXPECT_EQ(NetHost().pendingError(client), kNetErrorRefused);
        // Read once, the error is gone: the reason a connect must judge it at once.
        EXPECT_EQ(NetHost().pendingError(client), 0);
    } else {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(NetHost_LastError(), kNetErrorRefused);
    }
    NetHost().close(client);
}

TEST(HostSockets, DatagramsCarryTheSendersAddress) {
    const int a = NetHost().open(true);
    const int b = NetHost().open(true);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    NetAddress at;
    at.ip = LoopbackIp();
    // Both binds use port 0, so each socket gets a port of its own, read back below.
    ASSERT_EQ(NetHost().bind(a, at), 0);
    ASSERT_EQ(NetHost().bind(b, at), 0);
    NetAddress aAddress, bAddress;
    NetHost().localAddress(a, &aAddress);
    NetHost().localAddress(b, &bAddress);

    EXPECT_EQ(NetHost().sendTo(a, "ping!", 5, bAddress), 5);
    // A datagram without bytes is still a message of its own and has to be delivered, unlike an
    // empty send on a stream.
    EXPECT_EQ(NetHost().sendTo(a, "", 0, bAddress), 0);
    ASSERT_TRUE(WaitReady(b, false));
    char buffer[16];
    NetAddress from;
    // One call takes one datagram: the buffer has room for 16 bytes, but the result is the 5 of
    // the first message.
    EXPECT_EQ(NetHost().recvFrom(b, buffer, sizeof buffer, &from), 5);
    EXPECT_EQ(std::string(buffer, 5), "ping!");
    EXPECT_EQ(from.ip, LoopbackIp());
    EXPECT_EQ(from.port, aAddress.port);
    // The empty datagram is there too, and then nothing.
    ASSERT_TRUE(WaitReady(b, false));
    // Here 0 means an empty datagram, not a closed peer as on a stream. An empty queue shows as -1
    // with the would-block code.
    EXPECT_EQ(NetHost().recvFrom(b, buffer, sizeof buffer, &from), 0);
    EXPECT_EQ(NetHost().recvFrom(b, buffer, sizeof buffer, &from), -1);
    EXPECT_EQ(NetHost_LastError(), kNetErrorWouldBlock);
    NetHost().close(a);
    NetHost().close(b);
}

TEST(HostSockets, OptionsApplyAndBadHandlesFail) {
    const int fd = NetHost().open(false);
    ASSERT_GE(fd, 0);
    const NetOption options[] = {NetOption::NoDelay,     NetOption::Linger,        NetOption::ReuseAddress,
                                 NetOption::Broadcast,   NetOption::RecvTimeoutMs, NetOption::SendTimeoutMs};
    // The value 1 suits both kinds of option: on for the switches, one millisecond for the
    // time-outs.
    for (NetOption option : options) EXPECT_EQ(NetHost().setOption(fd, option, 1), 0);
    NetHost().close(fd);

    EXPECT_EQ(NetHost().setOption(-1, NetOption::NoDelay, 1), -1);
    EXPECT_EQ(NetHost_LastError(), kNetErrorBadFile);
    char byte;
    EXPECT_EQ(NetHost().recv(-1, &byte, 1), -1);
    EXPECT_EQ(NetHost_LastError(), kNetErrorBadFile);
}

TEST(HostSockets, ResolveGivesIpv4OrAnError) {
    uint32_t ip = 0;
    EXPECT_EQ(NetHost().resolve("127.0.0.1", &ip), 0);
    EXPECT_EQ(ip, LoopbackIp());
    // A host name cannot contain a space and the .invalid domain is reserved, so this fails with
    // or without a name service.
    EXPECT_NE(NetHost().resolve("no such host.invalid", &ip), 0);
}

TEST(HostSockets, TheTableCanBeReplacedAndRestored) {
    // Static because a lambda must capture nothing to convert to a plain function pointer, and
    // statics need no capture.
    static int resolveCalls = 0;
    // A copy of the POSIX table, so each call other than resolve keeps working while the stub is
    // in place.
    NetHostOps stub = NetHost_Posix();
    stub.resolve = [](const char*, uint32_t* ip) {
        ++resolveCalls;
        *ip = 0x04030201u;
        return 0;
    };
    const NetHostOps* old = NetHost_SetOps(&stub);
    uint32_t ip = 0;
    EXPECT_EQ(NetHost().resolve("anything", &ip), 0);
    EXPECT_EQ(ip, 0x04030201u);
    EXPECT_EQ(resolveCalls, 1);
    // The module holds a pointer to the table, not a copy, so the stub must be taken out before it
    // goes out of scope.
    NetHost_SetOps(old);
    EXPECT_EQ(&NetHost(), old);
    // Null selects the POSIX table again, whatever was set before.
    NetHost_SetOps(nullptr);
    EXPECT_EQ(&NetHost(), &NetHost_Posix());
}

TEST(HostSockets, PollReportsEachEntryOfALargeSet) {
    // More sockets than a small fixed set would hold; every third one has a datagram.
    constexpr int kCount = 150;
    std::vector<int> fds;
    std::vector<NetAddress> addresses;
    for (int i = 0; i < kCount; ++i) {
        const int fd = NetHost().open(true);
        ASSERT_GE(fd, 0);
        NetAddress at;
        at.ip = LoopbackIp();
        ASSERT_EQ(NetHost().bind(fd, at), 0);
        NetAddress local;
        NetHost().localAddress(fd, &local);
        fds.push_back(fd);
        addresses.push_back(local);
    }
    // The first socket sends to itself as well, so entry 0 is among the ready ones.
    for (int i = 0; i < kCount; i += 3) EXPECT_EQ(NetHost().sendTo(fds[0], "x", 1, addresses[static_cast<size_t>(i)]), 1);
    std::vector<NetPollEntry> entries(kCount);
    for (int i = 0; i < kCount; ++i) {
        entries[static_cast<size_t>(i)].fd = fds[static_cast<size_t>(i)];
        entries[static_cast<size_t>(i)].wantRead = true;
    }
    // The ready entries are 0, 3 and so on up to 147: (150 + 2) / 3 = 50.
    EXPECT_EQ(NetHost().poll(entries.data(), kCount, 1000), (kCount + 2) / 3);
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(entries[static_cast<size_t>(i)].readable, i % 3 == 0) << i;
    // A smaller set afterwards reuses the same storage and still reads right.
    EXPECT_EQ(NetHost().poll(entries.data() + 1, 2, 0), 0);
    for (int fd : fds) NetHost().close(fd);
}

}  // namespace test_host_sockets
