// A listening socket with the set of sockets it serves: stream servers accept
// clients, run the server side of the engine handshake or of the WebSocket
// upgrade, read their packets and notice disconnects; datagram servers read
// datagrams from anyone.
#pragma once

#include <cstdint>

#include "engine/net/Socket.h"

inline constexpr int32_t kClientSetCapacity = 1024;
inline constexpr int32_t kServerMaxClients = 1014;

// The sockets of a server, listener included, in their places.
struct ClientSet {
    int32_t capacity = kClientSetCapacity;
    int32_t handleCount = 0;
    int32_t top = 0;  // one past the last place in use: polls look no further
    int handles[kClientSetCapacity] = {};
    znSocket* sockets[kClientSetCapacity] = {};

    void Add(znSocket* socket);
    bool Remove(znSocket* socket);
};

class znServer {
public:
    explicit znServer(bool raw);
    ~znServer();
    znServer(const znServer&) = delete;
    znServer& operator=(const znServer&) = delete;

    int Open(int32_t kind, int32_t port, int32_t maxClients, bool debugger);
    void SetId(int32_t newId);
    void Poll();
    void HandleData(znSocket* client, const uint8_t* bytes, int32_t length);
    bool RemoveClient(znSocket* socket);
    // The WebSocket upgrade of a client in state 4.
    void AcceptUpgrade(znSocket* client, const uint8_t* bytes, int32_t length);

    znSocket* listener = nullptr;
    ClientSet* clients = nullptr;
    ClientSet* readyCopy = nullptr;
    uint8_t* recvBuffer = nullptr;
    int32_t recvCapacity = 0;
    int32_t debugBufferSize = kDebugBufferSize;
    int32_t id = -1;
    bool raw = false;
    int32_t kind = 0;
    int32_t maxClients = kServerMaxClients;
    int32_t clientCount = 0;
    // Destroyed by a script inside one of its own events: the poll stops and
    // the server is freed after the pass.
    bool released = false;
};

// What a server tells the remote debugger about its debugger clients; null
// hooks (the default) do nothing. Returns the previous hooks.
struct ServerDebuggerHooks {
    void (*connected)(znSocket* client) = nullptr;
    void (*disconnected)(znSocket* client) = nullptr;
    // A packet with the debugger header, the client's debugBuffer rewound.
    void (*packet)(znSocket* client, const uint8_t* bytes, int32_t length) = nullptr;
};
ServerDebuggerHooks Server_SetDebuggerHooks(const ServerDebuggerHooks& hooks);
