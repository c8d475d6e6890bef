// Networking through the real start-up, headless: a game opens a server,
// connects a socket of its own to it with the handshake (the server's connect
// event runs inside the blocking connect), sends a packet, echoes it from the
// server side in its networking event and ends when the echo comes back.
// Every event sees the one shared map in async_load, -1 outside the events;
// -networkdebug dumps what is sent; shut-down destroys every socket.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/net/Network.h"
#include "engine/net/Server.h"
#include "engine/net/Socket.h"
#include "engine/system/AsyncEvents.h"
#include "engine/net/NetHost.h"
#include "tests/engine/function/DsMapTestValues.h"

namespace wiring_network {

constexpr int32_t kOtherNetworking = 68;

enum Ref { kCreateServer, kCreateSocket, kConnect, kSendPacket, kDestroy, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"network_create_server", -7}, {"network_create_socket", -7}, {"network_connect", -7},
    {"network_send_packet", -7},   {"network_destroy", -7},
};

struct NetSeen {
    int32_t asyncLoad;
    double type, id, socket, size;
    std::string payload;
};
struct Seen {
    double server = -9, client = -9, connectResult = -9;
    size_t eventsDuringConnect = 0;
    std::vector<NetSeen> events;
    std::vector<int32_t> asyncLoadOutside;
    int frames = 0;
    bool networkDebug = false;
};
Seen g_seen;

int32_t SendText(CInstance* self, double socket, const std::string& text) {
    const int32_t buffer = Buffer_Create(static_cast<int32_t>(text.size()), kBufferFixed, 1);
    IBuffer* b = Buffer_Get(buffer);
    if (!b) return -1;
    std::memcpy(b->data, text.data(), text.size());
    const double sent = rungame::CallBoundReal(g_refs[kSendPacket], self, {socket, buffer, static_cast<int>(text.size())});
    Buffer_Free(buffer);
    return static_cast<int32_t>(sent);
}

void Create(CInstance* self, CInstance*) {
    g_seen.networkDebug = Socket_State().networkDebug;
    g_seen.server = rungame::CallBoundReal(g_refs[kCreateServer], self, {kSocketTcp, 0, 4});
    const SocketTableEntry* entry = g_seen.server >= 0 ? &Network_Table()[static_cast<int32_t>(g_seen.server)] : nullptr;
    NetAddress local;
    if (!entry || !entry->server || NetHost().localAddress(entry->server->listener->handle, &local) != 0) {
        rungame::EndGame(7);
        return;
    }
    g_seen.client = rungame::CallBoundReal(g_refs[kCreateSocket], self, {kSocketTcp});
    g_seen.connectResult = rungame::CallBoundReal(g_refs[kConnect], self, {g_seen.client, "127.0.0.1", local.port});
    g_seen.eventsDuringConnect = g_seen.events.size();
    g_seen.asyncLoadOutside.push_back(Async_LoadMap());  // back to -1 after the event inside the connect
    if (SendText(self, g_seen.client, "hello") != 17) rungame::EndGame(8);
}

void Step(CInstance*, CInstance*) {
    g_seen.asyncLoadOutside.push_back(Async_LoadMap());
    if (++g_seen.frames == 20000) rungame::EndGame(9);  // the echo never came
}

void OnNetworking(CInstance* self, CInstance*) {
    using dsmapvalues::MapReal;
    const int32_t map = Async_LoadMap();
    NetSeen e{map, MapReal(map, "type"), MapReal(map, "id"), MapReal(map, "socket"), MapReal(map, "size"), {}};
    if (e.type == kNetworkEventData) {
        const IBuffer* b = Buffer_Get(static_cast<int32_t>(MapReal(map, "buffer")));
        if (b && e.size >= 0 && e.size <= b->size) e.payload.assign(reinterpret_cast<const char*>(b->data), size_t(e.size));
    }
    g_seen.events.push_back(e);
    if (e.type != kNetworkEventData) return;
    if (e.id != g_seen.client) {
        SendText(self, e.id, e.payload + " back");  // the server side echoes
        return;
    }
    // The echo arrived: the server goes inside the client's event, then the game ends.
    rungame::CallBound(g_refs[kDestroy], self, {g_seen.server}).Free();
    rungame::EndGame(0);
}

class NetworkWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(NetworkWiring, AGameTalksToItsOwnServerThroughItsNetworkingEvents) {
    AddObject("o_net", {{kEventCreate, 0, Create}, {kEventStep, 0, Step}, {kEventOther, kOtherNetworking, OnNetworking}});
    Place(AddRoom("r_net"), "o_net", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run({"-networkdebug"}), 0) << output << debugLog;

    for (const BuiltinRefEntry& ref : g_refs) EXPECT_GE(ref.index, 0) << ref.name;
    EXPECT_TRUE(g_seen.networkDebug);
    EXPECT_GE(g_seen.server, 0);
    EXPECT_GE(g_seen.client, 0);
    EXPECT_EQ(g_seen.connectResult, 0);
    // The server's connect event ran inside network_connect.
    ASSERT_EQ(g_seen.eventsDuringConnect, 1u);
    ASSERT_EQ(g_seen.events.size(), 3u) << output << debugLog;
    const NetSeen& connected = g_seen.events[0];
    EXPECT_EQ(connected.type, kNetworkEventConnect);
    EXPECT_EQ(connected.id, g_seen.server);
    const NetSeen& atServer = g_seen.events[1];
    EXPECT_EQ(atServer.type, kNetworkEventData);
    EXPECT_EQ(atServer.id, connected.socket);
    EXPECT_EQ(atServer.payload, "hello");
    const NetSeen& atClient = g_seen.events[2];
    EXPECT_EQ(atClient.id, g_seen.client);
    EXPECT_EQ(atClient.payload, "hello back");
    // One map for every event; async_load is -1 outside them.
    for (const NetSeen& e : g_seen.events) {
        EXPECT_GE(e.asyncLoad, 0);
        EXPECT_EQ(e.asyncLoad, g_seen.events[0].asyncLoad);
    }
    ASSERT_FALSE(g_seen.asyncLoadOutside.empty());
    for (int32_t a : g_seen.asyncLoadOutside) EXPECT_EQ(a, -1);
    // -networkdebug: the sent packets were dumped.
    EXPECT_NE((output + debugLog).find("WRI : "), std::string::npos) << output << debugLog;
    // Shut-down destroyed every socket and forgot the map with the other maps.
    for (int32_t i = 0; i < kSocketTableSize; ++i) EXPECT_FALSE(Network_Table()[i].inUse) << i;
    EXPECT_EQ(Network_EventMap(), -1);
}

TEST_F(NetworkWiring, ASecondGameInTheSameProcessStartsWithAnEmptyTableAndAFreshMap) {
    AddObject("o_net", {{kEventCreate, 0, Create}, {kEventStep, 0, Step}, {kEventOther, kOtherNetworking, OnNetworking}});
    Place(AddRoom("r_net"), "o_net", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;
    const double firstServer = g_seen.server;
    StartNewGame();
    g_seen = Seen{};
    rungame::BindBuiltinRefs(g_refs);
    AddObject("o_net", {{kEventCreate, 0, Create}, {kEventStep, 0, Step}, {kEventOther, kOtherNetworking, OnNetworking}});
    Place(AddRoom("r_net"), "o_net", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_FALSE(g_seen.networkDebug);
    EXPECT_EQ(g_seen.server, firstServer);  // handles start again at the bottom of the table
    ASSERT_EQ(g_seen.events.size(), 3u);
    for (const NetSeen& e : g_seen.events) EXPECT_EQ(e.asyncLoad, g_seen.events[0].asyncLoad);
    EXPECT_EQ((output + debugLog).find("WRI : "), std::string::npos);
}

}  // namespace wiring_network
