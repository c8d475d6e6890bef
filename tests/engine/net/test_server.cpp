// Servers over real loopback sockets, driven by plain POSIX clients: accepts
// and refusals, the server side of the handshake, disconnects, datagram
// servers, the order of reads and passes that run inside each other.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/net/Network.h"
#include "engine/net/Server.h"
#include "engine/net/Socket.h"
#include "engine/platform/Fatal.h"
#include "tests/engine/net/NetTestSupport.h"

namespace test_server {

using nettest::AsText;
using nettest::Join;
using nettest::LocalPort;
using nettest::Loopback;
using nettest::MapReal;
using nettest::Packet;
using nettest::RawConnect;
using nettest::SendAll;
using nettest::Until;

// ---------------------------------------------------------------------------
// What the engine reports

std::string g_console;
void RecordConsole(const char* text) { g_console += text; }

struct SeenEvent {
    int type = 0;
    int id = 0;
    int socket = 0;
    int port = 0;
    int otherPort = 0;
    std::string ip;
    std::string bytes;  // data events: the buffer's bytes
};
std::vector<SeenEvent> g_events;
// Runs inside each event after it is recorded (a script's reaction).
std::function<void(const SeenEvent&)> g_onEvent;

std::string MapText(CDS_HashMap* map, const char* key) {
    ScriptValue k{};
    k.SetString(key);
    const DsMapEntry* entry = map->Find(k);
    k.Free();
    const char* text = entry ? entry->value.GetStringText() : nullptr;
    return text ? text : "<none>";
}

void RecordEvent(int32_t mapId) {
    CDS_HashMap* map = DsMap_Get(mapId);
    ASSERT_NE(map, nullptr);
    SeenEvent event;
    event.type = static_cast<int>(MapReal(map, "type"));
    event.id = static_cast<int>(MapReal(map, "id"));
    event.socket = static_cast<int>(MapReal(map, "socket"));
    event.port = static_cast<int>(MapReal(map, "port"));
    event.otherPort = static_cast<int>(MapReal(map, "other_port"));
    event.ip = MapText(map, "ip");
    if (event.type == kNetworkEventData) {
        const IBuffer* buffer = Buffer_Get(static_cast<int32_t>(MapReal(map, "buffer")));
        const int size = static_cast<int>(MapReal(map, "size"));
        if (buffer && size > 0 && size <= buffer->size)
            event.bytes.assign(reinterpret_cast<const char*>(buffer->data), static_cast<size_t>(size));
    }
    g_events.push_back(event);
    if (g_onEvent) g_onEvent(event);
}

std::vector<SeenEvent> EventsOfType(int type) {
    std::vector<SeenEvent> out;
    for (const SeenEvent& event : g_events)
        if (event.type == type) out.push_back(event);
    return out;
}

// ---------------------------------------------------------------------------
// Plain POSIX peers

bool Readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1;
}

std::string Word(uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return out;
}

std::string GoodReply() { return Word(kReplyWord1) + Word(kReplyWord2) + Word(kReplySize) + Word(0); }
std::string Answer() { return Word(kAnswerWord1) + Word(kAnswerWord2) + Word(kAnswerSize); }
std::string Greeting() { return std::string(kGreeting, kGreetingSize); }

// ---------------------------------------------------------------------------
// The fixture: a server in the socket table, as the built-ins make it.

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_console.clear();
        g_events.clear();
        g_onEvent = nullptr;
        previousHook_ = DebugOutput_SetHook(RecordConsole);
        previousDispatch_ = Network_SetEventDispatch(RecordEvent);
        NetworkSettings settings;
        settings.listenAddress = htonl(INADDR_LOOPBACK);
        Network_SetSettings(&settings);
    }
    void TearDown() override {
        g_onEvent = nullptr;
        for (int fd : peers_) close(fd);
        Network_DestroyAll();
        Network_SetEventDispatch(previousDispatch_);
        DebugOutput_SetHook(previousHook_);
        Network_SetSettings(nullptr);
    }

    // A server of the kind, open on a port the system picks, in a table entry.
    znServer* MakeServer(int32_t kind, bool raw, int32_t maxClients = kServerMaxClients, bool debugger = false) {
        const int32_t index = Socket_AllocSlot();
        EXPECT_GE(index, 0);
        if (index < 0) return nullptr;
        auto* server = new znServer(raw);
        Network_Table()[index].server = server;
        EXPECT_EQ(server->Open(kind, 0, maxClients, debugger), 0);
        server->SetId(index);
        EXPECT_NE(server->listener, nullptr);
        if (server->listener) {
            EXPECT_GT(server->listener->port, 0);
        }
        return server;
    }

    int Connect(const znServer& server) {
        const int fd = RawConnect(server.listener->port);
        EXPECT_GE(fd, 0);
        if (fd >= 0) peers_.push_back(fd);
        return fd;
    }

    // Polls the server until the peer has `count` bytes to read, then reads them.
    std::string ReadFromServer(znServer& server, int fd, size_t count) {
        std::string got;
        Until([&] { server.Poll(); },
              [&] {
                  while (got.size() < count && Readable(fd)) {
                      char bytes[256];
                      const ssize_t n = recv(fd, bytes, std::min(sizeof bytes, count - got.size()), MSG_DONTWAIT);
                      if (n <= 0) break;
                      got.append(bytes, static_cast<size_t>(n));
                  }
                  return got.size() >= count;
              });
        return got;
    }

    // Polls the server until the peer sees the end of the stream; the bytes before it.
    std::string ReadToEnd(znServer& server, int fd) {
        std::string got;
        bool ended = false;
        Until([&] { server.Poll(); },
              [&] {
                  while (!ended && Readable(fd)) {
                      char bytes[256];
                      const ssize_t n = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
                      if (n <= 0) {
                          ended = true;
                          break;
                      }
                      got.append(bytes, static_cast<size_t>(n));
                  }
                  return ended;
              });
        EXPECT_TRUE(ended);
        return got;
    }

    // Connects and completes the engine handshake; the client's table handle.
    int ConnectWithHandshake(znServer& server, int* outFd) {
        const int fd = Connect(server);
        *outFd = fd;
        EXPECT_EQ(ReadFromServer(server, fd, kGreetingSize), Greeting());
        SendAll(fd, GoodReply());
        const size_t before = EventsOfType(kNetworkEventConnect).size();
        EXPECT_EQ(ReadFromServer(server, fd, kAnswerSize), Answer());
        Until([&] { server.Poll(); }, [&] { return EventsOfType(kNetworkEventConnect).size() > before; });
        const std::vector<SeenEvent> connects = EventsOfType(kNetworkEventConnect);
        return connects.size() > before ? connects.back().socket : -1;
    }

    int32_t SlotsInUse() const {
        int32_t n = 0;
        for (int32_t i = 0; i < kSocketTableSize; ++i) n += Network_Table()[i].inUse ? 1 : 0;
        return n;
    }

    std::vector<int> peers_;
    DebugOutputHook previousHook_ = nullptr;
    NetworkEventDispatch previousDispatch_ = nullptr;
};

// ---------------------------------------------------------------------------
// ClientSet

TEST(ClientSetTest, AddFillsTheFirstFreePlaceAndKeepsEachHandleOnce) {
    znSocket a(kSocketTcp), b(kSocketTcp), c(kSocketTcp);
    a.handle = 1001;
    b.handle = 1002;
    c.handle = 1001;  // shares a's handle
    auto* set = new ClientSet;
    set->Add(&a);
    set->Add(&b);
    set->Add(&c);
    EXPECT_EQ(set->sockets[0], &a);
    EXPECT_EQ(set->sockets[1], &b);
    EXPECT_EQ(set->sockets[2], &c);
    EXPECT_EQ(set->handleCount, 2);

    EXPECT_TRUE(set->Remove(&a));
    EXPECT_EQ(set->sockets[0], nullptr);
    ASSERT_EQ(set->handleCount, 1);
    EXPECT_EQ(set->handles[0], 1002);  // moved down one place
    EXPECT_FALSE(set->Remove(&a));

    znSocket d(kSocketTcp);
    d.handle = 1003;
    set->Add(&d);
    EXPECT_EQ(set->sockets[0], &d);  // the freed place is taken again
    EXPECT_EQ(set->handles[1], 1003);
    delete set;
    for (znSocket* s : {&a, &b, &c, &d}) s->handle = -1;
}

TEST(ClientSetTest, AFullSetTakesNothingMore) {
    auto* set = new ClientSet;
    std::vector<znSocket*> sockets;
    for (int32_t i = 0; i <= kClientSetCapacity; ++i) {
        sockets.push_back(new znSocket(kSocketTcp));
        sockets.back()->handle = 5000 + i;
        set->Add(sockets.back());
    }
    EXPECT_EQ(set->handleCount, kClientSetCapacity);
    EXPECT_EQ(set->sockets[kClientSetCapacity - 1], sockets[kClientSetCapacity - 1]);
    EXPECT_FALSE(set->Remove(sockets.back()));  // never placed
    for (znSocket* s : sockets) {
        s->handle = -1;
        delete s;
    }
    delete set;
}

// ---------------------------------------------------------------------------
// Opening

struct OpenFailure {
    int32_t kind;
    const char* line;  // printed, or "" for none
};

TEST_F(ServerTest, KindsWithoutAServerSocketDoNotOpen) {
    const OpenFailure cases[] = {
        {kSocketBluetooth, ""}, {3, "Error: Can't open main server socket\n"},
        {4, "Error: Can't open main server socket\n"}, {5, "Error: Can't open main server socket\n"}, {7, ""},
        {-1, ""},
    };
    for (const OpenFailure& c : cases) {
        SCOPED_TRACE(c.kind);
        g_console.clear();
        znServer server(false);
        EXPECT_EQ(server.Open(c.kind, 0, 4, false), -1);
        EXPECT_EQ(server.listener, nullptr);
        EXPECT_EQ(g_console, c.line);
        server.Poll();  // nothing to poll, nothing happens
    }
}

TEST_F(ServerTest, APortInUseFailsTheBind) {
    znServer* first = MakeServer(kSocketTcp, false);
    ASSERT_NE(first, nullptr);
    g_console.clear();
    znServer second(false);
    EXPECT_LT(second.Open(kSocketTcp, first->listener->port, 4, false), 0);
    EXPECT_EQ(second.listener, nullptr);
    EXPECT_NE(g_console.find("cannot bind port \n"), std::string::npos) << g_console;
}

TEST_F(ServerTest, SetIdNamesTheListenerToo) {
    znServer* server = MakeServer(kSocketUdp, false);
    ASSERT_NE(server, nullptr);
    server->SetId(77);
    EXPECT_EQ(server->id, 77);
    EXPECT_EQ(server->listener->id, 77);
    EXPECT_NE(server->listener->debugBuffer, nullptr);  // datagram listeners get one
}

TEST_F(ServerTest, OpeningAgainReplacesTheListener) {
    znServer* server = MakeServer(kSocketTcp, true);
    ASSERT_NE(server, nullptr);
    const int32_t oldPort = server->listener->port;
    ASSERT_EQ(server->Open(kSocketTcp, 0, 4, false), 0);
    int listeners = 0;
    for (znSocket* socket : server->clients->sockets) listeners += socket ? 1 : 0;
    EXPECT_EQ(listeners, 1);
    EXPECT_EQ(server->clients->handleCount, 1);
    if (server->listener->port != oldPort) {
        EXPECT_LT(RawConnect(oldPort), 0);  // the old one is closed
    }
    Connect(*server);
    EXPECT_TRUE(Until([&] { server->Poll(); }, [] { return !g_events.empty(); }));
}

// ---------------------------------------------------------------------------
// Accepting and refusing

TEST_F(ServerTest, WithOneClientAllowedASecondGetsTheFarewell) {
    znServer* server = MakeServer(kSocketTcp, false, 1);
    ASSERT_NE(server, nullptr);
    const int first = Connect(*server);
    EXPECT_EQ(ReadFromServer(*server, first, kGreetingSize), Greeting());
    EXPECT_EQ(server->clientCount, 1);
    const int32_t slots = SlotsInUse();

    const int second = Connect(*server);
    EXPECT_EQ(ReadToEnd(*server, second), "TK:BYE");
    EXPECT_EQ(server->clientCount, 1);
    EXPECT_EQ(SlotsInUse(), slots);  // no table entry for the refused one
    EXPECT_NE(g_console.find("Client Refused: 127.0.0.1\n"), std::string::npos) << g_console;
    EXPECT_TRUE(g_events.empty());
}

TEST_F(ServerTest, AFullTableRefusesTheClient) {
    znServer* server = MakeServer(kSocketTcp, true);
    ASSERT_NE(server, nullptr);
    std::vector<int32_t> taken;
    for (int32_t index = Socket_AllocSlot(); index >= 0; index = Socket_AllocSlot()) taken.push_back(index);
    const int fd = Connect(*server);
    EXPECT_EQ(ReadToEnd(*server, fd), "TK:BYE");
    EXPECT_EQ(server->clientCount, 0);
    EXPECT_TRUE(g_events.empty());
    for (int32_t index : taken) Network_DestroySlot(index);
}

TEST_F(ServerTest, ARawServerPostsTheConnectOnAcceptBeforeAnyData) {
    znServer* server = MakeServer(kSocketTcp, true);
    ASSERT_NE(server, nullptr);
    const int fd = Connect(*server);
    ASSERT_TRUE(Until([&] { server->Poll(); }, [] { return !g_events.empty(); }));
    ASSERT_EQ(g_events.size(), 1u);
    const SeenEvent event = g_events[0];
    EXPECT_EQ(event.type, kNetworkEventConnect);
    EXPECT_EQ(event.id, server->id);
    EXPECT_EQ(event.port, server->listener->port);
    EXPECT_EQ(event.otherPort, LocalPort(fd));
    EXPECT_EQ(event.ip, "127.0.0.1");
    ASSERT_GE(event.socket, 0);
    const SocketTableEntry& entry = Network_Table()[event.socket];
    ASSERT_TRUE(entry.inUse);
    EXPECT_TRUE(entry.ownedByServer);
    ASSERT_NE(entry.socket, nullptr);
    EXPECT_EQ(entry.socket->clientState, kClientConnected);
    EXPECT_EQ(entry.socket->ownerServer, server);
    EXPECT_FALSE(entry.socket->headerStream);
    EXPECT_FALSE(Readable(fd));  // no greeting on a raw server
    EXPECT_NE(g_console.find("Client(" + std::to_string(event.socket) + ") Connected: 127.0.0.1\n"),
              std::string::npos)
        << g_console;

    // Raw bytes arrive as they are, with the client's handle.
    SendAll(fd, "hello");
    ASSERT_TRUE(Until([&] { server->Poll(); }, [] { return g_events.size() == 2; }));
    EXPECT_EQ(g_events[1].type, kNetworkEventData);
    EXPECT_EQ(g_events[1].id, event.socket);
    EXPECT_EQ(g_events[1].bytes, "hello");
}

// ---------------------------------------------------------------------------
// The handshake, packets and disconnects

TEST_F(ServerTest, AHandshakeClientIsConnectedOnlyAfterAGoodReply) {
    znServer* server = MakeServer(kSocketTcp, false);
    ASSERT_NE(server, nullptr);
    const int fd = Connect(*server);
    EXPECT_EQ(ReadFromServer(*server, fd, kGreetingSize), Greeting());
    for (int i = 0; i < 5; ++i) server->Poll();
    EXPECT_TRUE(g_events.empty());  // greeted, not yet connected

    SendAll(fd, GoodReply());
    EXPECT_EQ(ReadFromServer(*server, fd, kAnswerSize), Answer());
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].type, kNetworkEventConnect);
    EXPECT_EQ(g_events[0].otherPort, LocalPort(fd));
    const int handle = g_events[0].socket;
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(Network_Table()[handle].socket->headerStream);

    // Packets with the header arrive as their payloads, in order.
    SendAll(fd, Join({Packet("one"), Packet(""), Packet("three")}));
    ASSERT_TRUE(Until([&] { server->Poll(); }, [] { return g_events.size() == 4; }));
    EXPECT_EQ(g_events[1].bytes, "one");
    EXPECT_EQ(g_events[2].bytes, "");
    EXPECT_EQ(g_events[3].bytes, "three");
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(g_events[static_cast<size_t>(i)].type, kNetworkEventData);
        EXPECT_EQ(g_events[static_cast<size_t>(i)].id, handle);
    }

    // Leaving: a disconnect event with the same fields, the entry freed.
    const int clientPort = LocalPort(fd);
    close(fd);
    peers_.clear();
    ASSERT_TRUE(Until([&] { server->Poll(); }, [] { return g_events.size() == 5; }));
    const SeenEvent& gone = g_events[4];
    EXPECT_EQ(gone.type, kNetworkEventDisconnect);
    EXPECT_EQ(gone.id, server->id);
    EXPECT_EQ(gone.socket, handle);
    EXPECT_EQ(gone.port, server->listener->port);
    EXPECT_EQ(gone.otherPort, clientPort);
    EXPECT_EQ(gone.ip, "127.0.0.1");
    EXPECT_FALSE(Network_Table()[handle].inUse);
    EXPECT_EQ(server->clientCount, 0);
    EXPECT_NE(g_console.find("Client(" + std::to_string(handle) + ") Disconnected: 127.0.0.1\n"), std::string::npos)
        << g_console;
}

TEST_F(ServerTest, AClientLeavingBeforeItsReplyPostsNothing) {
    znServer* server = MakeServer(kSocketTcp, false);
    ASSERT_NE(server, nullptr);
    const int32_t slots = SlotsInUse();
    const int fd = Connect(*server);
    EXPECT_EQ(ReadFromServer(*server, fd, kGreetingSize), Greeting());
    EXPECT_EQ(SlotsInUse(), slots + 1);
    close(fd);
    peers_.clear();
    ASSERT_TRUE(Until([&] { server->Poll(); }, [&] { return server->clientCount == 0; }));
    EXPECT_EQ(SlotsInUse(), slots);
    EXPECT_TRUE(g_events.empty());
    EXPECT_NE(g_console.find("Disconnected: 127.0.0.1\n"), std::string::npos) << g_console;
}

TEST_F(ServerTest, AWrongReplyFailsTheLogin) {
    const std::string good = GoodReply();
    const struct {
        const char* what;
        std::string reply;
    } cases[] = {
        {"first word", Word(kReplyWord1 ^ 1) + good.substr(4)},
        {"second word", good.substr(0, 4) + Word(kReplyWord2 ^ 0x100) + good.substr(8)},
        {"length word", good.substr(0, 8) + Word(12) + Word(0)},
        {"eight bytes", good.substr(0, 8)},
        {"text", "hello there, server"},
    };
    znServer* server = MakeServer(kSocketTcp, false);
    ASSERT_NE(server, nullptr);
    const int32_t slots = SlotsInUse();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_console.clear();
        const int fd = Connect(*server);
        EXPECT_EQ(ReadFromServer(*server, fd, kGreetingSize), Greeting());
        SendAll(fd, c.reply);
        EXPECT_EQ(ReadToEnd(*server, fd), "");  // no answer: closed
        EXPECT_NE(g_console.find("ERROR: login failed\n"), std::string::npos) << g_console;
        EXPECT_EQ(g_console.find("Disconnected"), std::string::npos) << g_console;
        EXPECT_EQ(server->clientCount, 0);
        EXPECT_EQ(SlotsInUse(), slots);
    }
    EXPECT_TRUE(g_events.empty());
}

TEST_F(ServerTest, APacketInPlaceOfTheReplyFailsTheLoginAndReachesNoScript) {
    znServer* server = MakeServer(kSocketTcp, false);
    ASSERT_NE(server, nullptr);
    int fd = -1;
    const int handle = ConnectWithHandshake(*server, &fd);
    ASSERT_GE(handle, 0);
    // A client still greeted sends a packet instead of its reply: it fails the
    // login; its packet never reaches scripts.
    const int other = Connect(*server);
    EXPECT_EQ(ReadFromServer(*server, other, kGreetingSize), Greeting());
    SendAll(other, Packet("early"));
    EXPECT_EQ(ReadToEnd(*server, other), "");
    EXPECT_TRUE(EventsOfType(kNetworkEventData).empty());
    EXPECT_EQ(server->clientCount, 1);
}

TEST_F(ServerTest, ClientsSendingInOneFrameAreReadInTheOrderOfTheirPlaces) {
    znServer* server = MakeServer(kSocketTcp, true);
    ASSERT_NE(server, nullptr);
    std::vector<int> fds;
    for (int i = 0; i < 3; ++i) {
        fds.push_back(Connect(*server));
        const size_t want = static_cast<size_t>(i) + 1;
        ASSERT_TRUE(Until([&] { server->Poll(); }, [&] { return g_events.size() == want; }));
    }
    std::vector<int> handles;
    for (const SeenEvent& event : g_events) handles.push_back(event.socket);
    g_events.clear();
    // Sent last to first; every one has arrived before the one poll that reads them.
    for (int i = 2; i >= 0; --i) SendAll(fds[static_cast<size_t>(i)], "from " + std::to_string(i));
    ASSERT_TRUE(Until([] {},
                      [&] {
                          for (int handle : handles)
                              if (!Readable(Network_Table()[handle].socket->handle)) return false;
                          return true;
                      }));
    server->Poll();
    ASSERT_EQ(g_events.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g_events[i].id, handles[i]);
        EXPECT_EQ(g_events[i].bytes, "from " + std::to_string(i));
    }
}

TEST_F(ServerTest, AFailedGreetingSendFreesTheSlot) {
    znServer* server = MakeServer(kSocketTcp, false);
    ASSERT_NE(server, nullptr);
    const int32_t slots = SlotsInUse();
    // The peer resets its connection before the server accepts it.
    const int fd = RawConnect(server->listener->port);
    ASSERT_GE(fd, 0);
    const linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
    ASSERT_TRUE(Until([&] { server->Poll(); },
                      [&] { return g_console.find("Connected") != std::string::npos || g_console.find("Refused") != std::string::npos; },
                      500))
        << "the reset connection was never accepted: " << g_console;
    for (int i = 0; i < 10; ++i) server->Poll();
    EXPECT_NE(g_console.find("send error\n"), std::string::npos) << g_console;
    EXPECT_EQ(server->clientCount, 0);
    EXPECT_EQ(SlotsInUse(), slots);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(ServerTest, AWebSocketClientLeavingBeforeItsUpgradePostsNothing) {
    znServer* server = MakeServer(kSocketWebSocket, false);
    ASSERT_NE(server, nullptr);
    const int32_t slots = SlotsInUse();
    const int fd = Connect(*server);
    ASSERT_TRUE(Until([&] { server->Poll(); }, [&] { return server->clientCount == 1; }));
    EXPECT_FALSE(Readable(fd));  // the greeting waits for the upgrade
    close(fd);
    peers_.clear();
    ASSERT_TRUE(Until([&] { server->Poll(); }, [&] { return server->clientCount == 0; }));
    EXPECT_EQ(SlotsInUse(), slots);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(ServerTest, WhatAClientsKernelBufferCannotTakeIsSentByLaterPolls) {
    znServer* server = MakeServer(kSocketTcp, true);
    ASSERT_NE(server, nullptr);
    const int fd = Connect(*server);
    ASSERT_TRUE(Until([&] { server->Poll(); }, [] { return !g_events.empty(); }));
    znSocket* client = Network_Table()[g_events[0].socket].socket;
    ASSERT_NE(client, nullptr);
    std::string payload(8 * 1024 * 1024, '\0');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7 + i / 251);
    ASSERT_EQ(client->SendBytes(payload.data(), static_cast<int32_t>(payload.size())),
              static_cast<long>(payload.size()));
    EXPECT_GT(client->sendQueue.length, 0);  // more than the kernel takes at once
    const std::string got = ReadFromServer(*server, fd, payload.size());
    EXPECT_EQ(got.size(), payload.size());
    EXPECT_TRUE(got == payload);
    EXPECT_EQ(client->sendQueue.length, 0);
}

// ---------------------------------------------------------------------------
// Datagram servers

struct DatagramPeer {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    DatagramPeer() {
        const sockaddr_in at = Loopback(0);
        bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at);
    }
    ~DatagramPeer() { close(fd); }
    void SendTo(int port, const std::string& bytes) const {
        const sockaddr_in to = Loopback(port);
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    int Port() const { return LocalPort(fd); }
};

TEST_F(ServerTest, ADatagramEventCarriesItsSendersAddressAndPort) {
    znServer* server = MakeServer(kSocketUdp, false);
    ASSERT_NE(server, nullptr);
    const DatagramPeer first, second;
    first.SendTo(server->listener->port, "alpha");
    second.SendTo(server->listener->port, AsText(Packet("beta")));
    ASSERT_TRUE(Until([&] { server->Poll(); }, [] { return g_events.size() == 2; }));
    const std::vector<std::pair<const DatagramPeer*, std::string>> expected = {{&first, "alpha"}, {&second, "beta"}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(g_events[i].type, kNetworkEventData);
        EXPECT_EQ(g_events[i].id, server->id);
        EXPECT_EQ(g_events[i].ip, "127.0.0.1");
        EXPECT_EQ(g_events[i].port, expected[i].first->Port());
        EXPECT_EQ(g_events[i].bytes, expected[i].second);
    }
    EXPECT_EQ(server->listener->remotePort, second.Port());
}

TEST_F(ServerTest, AnEmptyDatagramDoesNotHoldUpTheOnesBehindIt) {
    znServer* server = MakeServer(kSocketUdp, true);
    ASSERT_NE(server, nullptr);
    const DatagramPeer peer;
    peer.SendTo(server->listener->port, "");
    peer.SendTo(server->listener->port, "after");
    ASSERT_TRUE(Until([&] { server->Poll(); }, [] { return !g_events.empty(); }));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].bytes, "after");
}

// A sender that never stops: every read finds another datagram (a safety
// limit ends it, so a poll without a bound fails rather than hangs).
constexpr int kEndlessLimit = 100000;
int g_endlessReads = 0;
long EndlessRecvFrom(int, void* bytes, size_t size, NetAddress* from) {
    if (++g_endlessReads > kEndlessLimit || size < 1) {
        NetHost_SetLastError(kNetErrorWouldBlock);
        return -1;
    }
    static_cast<char*>(bytes)[0] = 'k';
    from->ip = htonl(INADDR_LOOPBACK);
    from->port = 4000;
    return 1;
}
int OneByteAvailable(int) { return 1; }

TEST_F(ServerTest, ADatagramFloodIsReadOverSeveralPolls) {
    znServer* server = MakeServer(kSocketUdp, true);
    ASSERT_NE(server, nullptr);
    NetHostOps endless = NetHost_Posix();
    endless.recvFrom = EndlessRecvFrom;
    endless.bytesAvailable = OneByteAvailable;
    g_endlessReads = 0;
    NetHost_SetOps(&endless);
    server->Poll();
    const size_t firstPoll = g_events.size();
    server->Poll();
    const size_t secondPoll = g_events.size() - firstPoll;
    NetHost_SetOps(nullptr);
    EXPECT_GT(firstPoll, 0u);
    EXPECT_LT(g_endlessReads, kEndlessLimit);
    EXPECT_EQ(secondPoll, firstPoll);  // each poll takes its share and returns
    for (const SeenEvent& event : g_events) EXPECT_EQ(event.bytes, "k");
}

// ---------------------------------------------------------------------------
// Events that change the server under the poll

TEST_F(ServerTest, APassStopsWhenItsServerIsDestroyedInAnEvent) {
    znServer* server = MakeServer(kSocketTcp, true);
    ASSERT_NE(server, nullptr);
    std::vector<int> fds;
    for (int i = 0; i < 2; ++i) {
        fds.push_back(Connect(*server));
        const size_t want = static_cast<size_t>(i) + 1;
        ASSERT_TRUE(Until([&] { server->Poll(); }, [&] { return g_events.size() == want; }));
    }
    std::vector<int> handles = {g_events[0].socket, g_events[1].socket};
    g_events.clear();
    for (int fd : fds) SendAll(fd, "x");
    ASSERT_TRUE(Until([] {},
                      [&] {
                          for (int handle : handles)
                              if (!Readable(Network_Table()[handle].socket->handle)) return false;
                          return true;
                      }));
    const int32_t serverId = server->id;
    g_onEvent = [&](const SeenEvent&) { Network_DestroySlot(serverId); };
    Network_PollServers();  // a pass as the engine runs it: freed after it
    EXPECT_EQ(g_events.size(), 1u);
    g_onEvent = nullptr;
    // Its clients stay as plain sockets.
    for (int handle : handles) {
        EXPECT_TRUE(Network_Table()[handle].inUse);
        EXPECT_FALSE(Network_Table()[handle].ownedByServer);
    }
}

TEST_F(ServerTest, AClientDestroyedInItsOwnEventIsLeftAlone) {
    znServer* server = MakeServer(kSocketTcp, false);
    ASSERT_NE(server, nullptr);
    int fd = -1;
    const int handle = ConnectWithHandshake(*server, &fd);
    ASSERT_GE(handle, 0);
    g_onEvent = [&](const SeenEvent& event) {
        if (event.type == kNetworkEventData) Network_DestroySlot(event.id);
    };
    SendAll(fd, Join({Packet("a"), Packet("b")}));
    ASSERT_TRUE(Until([] { Network_PollServers(); }, [] { return !EventsOfType(kNetworkEventData).empty(); }));
    for (int i = 0; i < 5; ++i) Network_PollServers();
    EXPECT_EQ(EventsOfType(kNetworkEventData).size(), 1u);
    EXPECT_TRUE(EventsOfType(kNetworkEventDisconnect).empty());
    EXPECT_EQ(server->clientCount, 0);
    EXPECT_EQ(ReadToEnd(*server, fd), "");
}

TEST_F(ServerTest, APassInsideAnEventLeavesTheClientBeingReadAlone) {
    // A blocking read inside an event polls every server again: the inner pass
    // must not read (or free) the client the outer one is delivering from.
    znServer* server = MakeServer(kSocketTcp, true);
    ASSERT_NE(server, nullptr);
    std::vector<int> fds;
    for (int i = 0; i < 3; ++i) {
        fds.push_back(Connect(*server));
        const size_t want = static_cast<size_t>(i) + 1;
        ASSERT_TRUE(Until([&] { server->Poll(); }, [&] { return g_events.size() == want; }));
    }
    g_events.clear();
    for (int fd : fds) {
        SendAll(fd, "bye");
        shutdown(fd, SHUT_WR);  // data, then the end of the stream
    }
    int depth = 0;
    g_onEvent = [&](const SeenEvent&) {
        if (depth > 0) return;
        ++depth;
        server->Poll();
        --depth;
    };
    ASSERT_TRUE(Until([&] { server->Poll(); }, [&] { return server->clientCount == 0; }));
    g_onEvent = nullptr;
    EXPECT_EQ(EventsOfType(kNetworkEventData).size(), 3u);
    EXPECT_EQ(EventsOfType(kNetworkEventDisconnect).size(), 3u);
}

// ---------------------------------------------------------------------------
// The remote debugger's hooks

std::vector<std::string> g_debuggerCalls;
void OnDebuggerConnected(znSocket* client) { g_debuggerCalls.push_back("connected " + std::to_string(client->id)); }
void OnDebuggerGone(znSocket*) { g_debuggerCalls.push_back("gone"); }
void OnDebuggerPacket(znSocket* client, const uint8_t*, int32_t length) {
    g_debuggerCalls.push_back("packet " + std::to_string(length) + " at " +
                              std::to_string(client->debugBuffer ? client->debugBuffer->position : -1));
}

TEST_F(ServerTest, DebuggerClientsTalkToTheHooksNotToScripts) {
    g_debuggerCalls.clear();
    ServerDebuggerHooks hooks;
    hooks.connected = OnDebuggerConnected;
    hooks.disconnected = OnDebuggerGone;
    hooks.packet = OnDebuggerPacket;
    const ServerDebuggerHooks previous = Server_SetDebuggerHooks(hooks);

    auto* server = new znServer(false);
    ASSERT_EQ(server->Open(kSocketTcp, 0, 4, true), 0);
    const int32_t slots = SlotsInUse();
    const int fd = Connect(*server);
    EXPECT_EQ(ReadFromServer(*server, fd, kGreetingSize), Greeting());
    EXPECT_EQ(SlotsInUse(), slots);  // no table entry
    EXPECT_NE(g_console.find("Client(-1) Connected: 127.0.0.1\n"), std::string::npos) << g_console;
    SendAll(fd, GoodReply());
    EXPECT_EQ(ReadFromServer(*server, fd, kAnswerSize), Answer());
    const std::string debugPacket = Word(kDebugPacketMarker) + Word(kDebugPacketWord) + Word(16) + "abcd";
    SendAll(fd, debugPacket);
    ASSERT_TRUE(Until([&] { server->Poll(); }, [] { return g_debuggerCalls.size() == 2; }));
    close(fd);
    peers_.clear();
    ASSERT_TRUE(Until([&] { server->Poll(); }, [] { return g_debuggerCalls.size() == 3; }));
    EXPECT_EQ(g_debuggerCalls, (std::vector<std::string>{"connected -1", "packet 16 at 0", "gone"}));
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(server->clientCount, 0);
    delete server;
    EXPECT_EQ(Server_SetDebuggerHooks(previous).packet, OnDebuggerPacket);
}

}  // namespace test_server
