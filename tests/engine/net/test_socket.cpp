// znSocket over real loopback sockets (and, for name lookup, broadcasts and
// failures that loopback cannot produce, a stubbed call table).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/net/Socket.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/Timing.h"

namespace test_socket {

std::string g_console;
void Record(const char* text) { g_console += text; }

// Captures the debug console and restores the module state the tests touch.
class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_console.clear();
        previousHook = DebugOutput_SetHook(Record);
        saved = Socket_State();
    }
    void TearDown() override {
        DebugOutput_SetHook(previousHook);
        Socket_State() = saved;
        NetHost_SetOps(nullptr);
    }
    DebugOutputHook previousHook = nullptr;
    SocketModuleState saved;
};

// Polls until the condition holds, within a generous bound (never a timed sleep).
template <typename Condition>
bool PollUntil(Condition condition, int rounds = 2000) {
    for (int i = 0; i < rounds; ++i) {
        if (condition()) return true;
        NetPollEntry none;
        NetHost().poll(&none, 0, 2);
    }
    return condition();
}

// An engine server socket listening on 127.0.0.1 at a port the system picked.
struct EngineListener {
    znSocket socket{kSocketTcp};
    int32_t port = 0;
    EngineListener() {
        if (socket.OpenForServer() != 0) return;
        NetAddress at;
        at.ip = htonl(INADDR_LOOPBACK);
        if (socket.Bind(at) != 0 || socket.Listen(8) != 0) return;
        NetAddress local;
        NetHost().localAddress(socket.handle, &local);
        port = local.port;
    }
    // The next accepted client as an engine socket with a receive buffer.
    znSocket* AcceptOne() {
        int accepted = -1;
        PollUntil([&] {
            NetPollEntry entry;
            entry.fd = socket.handle;
            entry.wantRead = true;
            if (NetHost().poll(&entry, 1, 0) != 1) return false;
            accepted = socket.Accept();
            return accepted >= 0;
        });
        if (accepted < 0) return nullptr;
        return new znSocket(accepted, kSocketTcp, true);
    }
};

// A port on which nothing listens.
int32_t DeadPort() {
    const int fd = NetHost().open(false);
    NetAddress at;
    at.ip = htonl(INADDR_LOOPBACK);
    NetHost().bind(fd, at);
    NetAddress local;
    NetHost().localAddress(fd, &local);
    NetHost().close(fd);
    return local.port;
}

// Reads everything the socket has into `out` until `wanted` bytes arrived.
bool ReadAll(znSocket& socket, std::string& out, size_t wanted) {
    return PollUntil([&] {
        char chunk[65536];
        for (;;) {
            const long n = socket.Recv(chunk, sizeof chunk);
            if (n <= 0) break;
            out.append(chunk, static_cast<size_t>(n));
        }
        return out.size() >= wanted;
    });
}

}  // namespace test_socket

using namespace test_socket;

TEST_F(SocketTest, NewSocketsStartFromTheirInitialValues) {
    znSocket socket(kSocketUdp);
    EXPECT_EQ(socket.handle, -1);
    EXPECT_EQ(socket.broadcastHandle, -1);
    EXPECT_EQ(socket.kind, kSocketUdp);
    EXPECT_EQ(socket.id, -1);
    EXPECT_EQ(socket.recvTimeoutMs, 120);
    EXPECT_EQ(socket.sendTimeoutMs, 120);
    EXPECT_EQ(socket.recvBuffer, nullptr);
    EXPECT_EQ(socket.ip[0], 0);
    EXPECT_EQ(socket.NoOp(), 0);

    znSocket accepted(-1, kSocketTcp, true);
    EXPECT_NE(accepted.recvBuffer, nullptr);
    EXPECT_EQ(accepted.recvCapacity, kAcceptedRecvSize);
}

TEST_F(SocketTest, BlockingConnectExchangesBytesAndStaysNonBlocking) {
    EngineListener listener;
    ASSERT_NE(listener.port, 0);
    znSocket client(kSocketTcp);
    ASSERT_EQ(client.Connect("127.0.0.1", listener.port), 0) << g_console;
    ASSERT_NE(client.handle, -1);
    EXPECT_STREQ(client.ip, "127.0.0.1");
    EXPECT_EQ(client.port, listener.port);
    EXPECT_NE(fcntl(client.handle, F_GETFL) & O_NONBLOCK, 0);

    znSocket* server = listener.AcceptOne();
    ASSERT_NE(server, nullptr);
    server->FetchPeerAddress();
    NetAddress clientLocal;
    NetHost().localAddress(client.handle, &clientLocal);
    EXPECT_STREQ(server->ip, "127.0.0.1");
    EXPECT_EQ(server->remotePort, clientLocal.port);

    EXPECT_EQ(client.SendBytes("ping", 4), 4);
    ASSERT_TRUE(PollUntil([&] { return server->BytesAvailable() == 4; }));
    EXPECT_EQ(server->ReadAvailable(kAcceptedRecvSize), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(server->recvBuffer), 4), "ping");

    EXPECT_EQ(server->SendBytes("pong!", 5), 5);
    std::string got;
    ASSERT_TRUE(ReadAll(client, got, 5));
    EXPECT_EQ(got, "pong!");

    delete server;
    client.Close();
    EXPECT_EQ(client.handle, -1);
}
