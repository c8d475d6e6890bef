// Servers: accepting clients, their handshake, their packets, disconnects.
#include "engine/net/Server.h"

#include <cstring>
#include <new>

#include "engine/buffer/Buffer.h"
#include "engine/net/Network.h"
#include "engine/net/WireBytes.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace {

ServerDebuggerHooks g_debuggerHooks;

constexpr int32_t kDatagramRecvSize = 65536;
constexpr int32_t kDatagramGrowStep = 32768;
// What one poll reads from a datagram server at most, so that a flood of
// datagrams cannot hold the frame; the rest waits for the next poll.
constexpr int32_t kDatagramsPerPoll = 256;
constexpr int64_t kDatagramBytesPerPoll = int64_t{4} * 1024 * 1024;
constexpr int32_t kListenBacklog = 5;

// Poll passes run inside each other: an event performed by a pass may make a
// blocking read, which polls every server again. Each pass records the socket
// it is handling, so that inner passes leave that one alone, and a pass stops
// as soon as an inner one has run, since the sockets it had seen may be gone
// by then (polling is level-triggered: what is still ready is read next frame).
struct ActivePass {
    znSocket* busy = nullptr;
};
constexpr int kMaxNestedPasses = 16;
ActivePass g_passes[kMaxNestedPasses];
int g_passDepth = 0;
uint64_t g_passSerial = 0;

bool IsBusy(const znSocket* socket) {
    for (int i = 0; i < g_passDepth; ++i)
        if (g_passes[i].busy == socket) return true;
    return false;
}

class PassScope {
public:
    PassScope() {
        if (g_passDepth >= kMaxNestedPasses) return;
        pass_ = &g_passes[g_passDepth++];
        pass_->busy = nullptr;
        serial_ = ++g_passSerial;
    }
    ~PassScope() {
        if (!pass_) return;
        pass_->busy = nullptr;
        --g_passDepth;
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

    bool Entered() const { return pass_ != nullptr; }
    void SetBusy(znSocket* socket) { pass_->busy = socket; }
    // An inner pass ran since this one began.
    bool Interrupted() const { return g_passSerial != serial_; }

private:
    ActivePass* pass_ = nullptr;
    uint64_t serial_ = 0;
};

bool IsStreamKind(int32_t kind) { return kind == kSocketTcp || kind == 3 || kind == kSocketWebSocket; }

IBuffer* NewDebugBuffer(int32_t size) { return new Buffer_Standard(size, kBufferGrow, 1); }

// A socket the server made and no table entry holds (the listener, a refused
// client, a debugger client); its debug buffer goes with it.
void DestroyUnlisted(znSocket* socket) { delete socket; }

// Frees a client the server has let go of: debugger clients have no table
// entry; the others go with theirs. The index of the freed entry, or -1.
int32_t FreeClient(znSocket* client) {
    if (client->isDebugger) {
        DestroyUnlisted(client);
        return -1;
    }
    return Network_ReleaseSocket(client);
}

void Refuse(znSocket* client) {
    client->FetchPeerAddress();
    DebugConsole_Output("Client Refused: %s\n", client->ip);
    if (client->SendBytes(kFarewell, kFarewellSize) != kFarewellSize) DebugConsole_Output("send error\n");
    client->Close();
    DestroyUnlisted(client);
}

void AcceptClient(znServer& server) {
    znSocket* listener = server.listener;
    const int handle = listener->Accept();
    if (handle < 0) return;
    znSocket* client = new znSocket(handle, server.kind, true);
    client->NoOp();
    client->ownerServer = &server;
    if (server.clientCount >= server.maxClients) {
        Refuse(client);
        return;
    }
    int32_t index = -1;
    if (listener->isDebugger) {
        client->isDebugger = true;
    } else {
        index = Socket_AllocSlot();
        if (index < 0) {
            Refuse(client);
            return;
        }
        SocketTableEntry& entry = Network_Table()[index];
        entry.ownedByServer = true;
        entry.socket = client;
        entry.server = nullptr;
        client->id = index;
    }
    ++server.clientCount;
    server.clients->Add(client);
    client->FetchPeerAddress();
    DebugConsole_Output("Client(%d) Connected: %s\n", index, client->ip);
    client->port = listener->port;
    client->headerStream = !server.raw;
    if (!server.raw && server.kind != kSocketWebSocket) {
        client->clientState = kClientGreeted;
        if (client->SendBytes(kGreeting, kGreetingSize) != kGreetingSize) {
            DebugConsole_Output("send error\n");
            server.RemoveClient(client);
            client->Close();
            FreeClient(client);
            return;
        }
    }
    if (client->isDebugger) client->debugBuffer = NewDebugBuffer(server.debugBufferSize);
    if (server.kind == kSocketWebSocket) {
        client->clientState = kClientAwaitUpgrade;
    } else if (server.raw) {
        client->clientState = kClientConnected;
        Network_PostEvent(server.id, client->id, client->port, client->remotePort, client->ip, true);
    }
}

// A client whose handshake failed (a wrong reply, a refused upgrade): it
// leaves without a line and without an event.
void DropClient(znServer& server, znSocket* client) {
    server.RemoveClient(client);
    client->Close();
    client->clientState = kClientClosed;
    FreeClient(client);
}

// A client that was readable and yielded nothing, or broke the protocol.
void DisconnectClient(znServer& server, znSocket* client) {
    const int32_t lastState = client->clientState;
    DebugConsole_Output("Client(%d) Disconnected: %s\n", client->id, client->ip);
    const int32_t port = client->port;
    const int32_t remotePort = client->remotePort;
    char ip[sizeof client->ip];
    std::memcpy(ip, client->ip, sizeof ip);
    ip[sizeof ip - 1] = 0;
    if (client->isDebugger && g_debuggerHooks.disconnected) g_debuggerHooks.disconnected(client);
    server.RemoveClient(client);
    client->Close();
    client->clientState = kClientClosed;
    const int32_t index = FreeClient(client);
    // Only a client that was connected says goodbye: one still in its
    // handshake or awaiting its upgrade never had a connect event.
    if (index >= 0 && lastState == kClientConnected) Network_PostEvent(server.id, index, port, remotePort, ip, false);
}

void HandleClientInput(znServer& server, znSocket* client) {
    if (client->clientState == kClientClosed) {
        DropClient(server, client);
        return;
    }
    if (client->dropConnection) {
        DisconnectClient(server, client);
        return;
    }
    const bool received = client->ReceiveStream(&server);
    // A script that destroyed the server or this client inside one of the
    // events has them freed after the pass; neither is ours to touch now.
    if (server.released || client->released) return;
    if (client->clientState == kClientClosed)
        DropClient(server, client);
    else if (!received || client->dropConnection)
        DisconnectClient(server, client);
}

void PollStream(znServer& server, PassScope& pass) {
    // Everything in the set is looked at once: the listener for new clients,
    // the clients for input. Sends that waited in a client's queue go first;
    // a client whose connection failed there, or that must be dropped, is
    // handled whether or not it is readable.
    // Left uninitialised: each poll fills only the entries it uses.
    alignas(NetPollEntry) unsigned char entryStorage[sizeof(NetPollEntry) * kClientSetCapacity];
    NetPollEntry* entries = reinterpret_cast<NetPollEntry*>(entryStorage);
    znSocket* polled[kClientSetCapacity];
    int16_t places[kClientSetCapacity];
    int count = 0;
    ClientSet& set = *server.clients;
    for (int32_t place = 0; place < set.top; ++place) {
        znSocket* socket = set.sockets[place];
        if (!socket) continue;
        if (socket != server.listener && socket->sendQueue.length > 0 && !socket->dropConnection &&
            !socket->FlushSends())
            socket->dropConnection = true;
        new (&entries[count]) NetPollEntry{};
        entries[count].fd = socket->handle;
        entries[count].wantRead = true;
        polled[count] = socket;
        places[count] = static_cast<int16_t>(place);
        ++count;
    }
    if (NetHost().poll(entries, count, 0) < 0) Socket_ReportLastError();
    for (int k = 0; k < count; ++k) {
        znSocket* socket = polled[k];
        // Gone from the set during this pass, or being handled by an outer one.
        if (set.sockets[places[k]] != socket || socket->released || IsBusy(socket)) continue;
        const bool isListener = socket == server.listener;
        const bool forced = !isListener && (socket->dropConnection || socket->clientState == kClientClosed);
        if (!entries[k].readable && !forced) continue;
        pass.SetBusy(socket);
        if (isListener)
            AcceptClient(server);
        else
            HandleClientInput(server, socket);
        pass.SetBusy(nullptr);
        if (server.released || pass.Interrupted()) return;
    }
}

void PollDatagrams(znServer& server, PassScope& pass) {
    znSocket* listener = server.listener;
    if (IsBusy(listener)) return;
    if (!server.recvBuffer) {
        server.recvBuffer = static_cast<uint8_t*>(MM_ALLOC(kDatagramRecvSize, false));
        server.recvCapacity = kDatagramRecvSize;
    }
    // Read until nothing is left (an empty datagram must not stop the queue),
    // within the bounds of one poll.
    int64_t taken = 0;
    for (int32_t n = 0; n < kDatagramsPerPoll && taken < kDatagramBytesPerPoll; ++n) {
        const int pending = listener->BytesAvailable();
        if (pending > server.recvCapacity) {
            const int64_t grown = server.recvCapacity +
                                  (pending - server.recvCapacity + kDatagramGrowStep - 1) / kDatagramGrowStep *
                                      int64_t{kDatagramGrowStep};
            auto* bigger = static_cast<uint8_t*>(MM_REALLOC(server.recvBuffer, static_cast<size_t>(grown)));
            if (bigger) {
                server.recvBuffer = bigger;
                server.recvCapacity = static_cast<int32_t>(grown);
            }
        }
        char address[16] = {};
        int32_t fromPort = 0;
        const long got = listener->RecvFrom(server.recvBuffer, server.recvCapacity, address, &fromPort);
        if (got < 0) break;
        taken += got;
        if (got == 0) continue;  // nothing to deliver
        std::memcpy(listener->ip, address, sizeof address);
        listener->ip[sizeof address - 1] = 0;
        listener->port = fromPort;
        listener->remotePort = fromPort;
        pass.SetBusy(listener);
        server.HandleData(listener, server.recvBuffer, static_cast<int32_t>(got));
        pass.SetBusy(nullptr);
        if (server.released || pass.Interrupted()) return;
    }
}

}  // namespace

void ClientSet::Add(znSocket* socket) {
    for (int32_t i = 0; i < capacity; ++i) {
        if (!sockets[i]) {
            sockets[i] = socket;
            if (i >= top) top = i + 1;
            break;
        }
    }
    if (handleCount >= capacity) return;
    for (int32_t i = 0; i < handleCount; ++i)
        if (handles[i] == socket->handle) return;
    handles[handleCount++] = socket->handle;
}

bool ClientSet::Remove(znSocket* socket) {
    int32_t place = 0;
    while (place < capacity && sockets[place] != socket) ++place;
    if (place == capacity || !socket) return false;
    sockets[place] = nullptr;
    while (top > 0 && !sockets[top - 1]) --top;
    for (int32_t i = 0; i < handleCount; ++i) {
        if (handles[i] != socket->handle) continue;
        std::memmove(&handles[i], &handles[i + 1], sizeof handles[0] * static_cast<size_t>(handleCount - i - 1));
        --handleCount;
        break;
    }
    return true;
}

znServer::znServer(bool isRaw) : raw(isRaw) { Socket_EnsureStarted(); }

znServer::~znServer() {
    if (clients) {
        // Clients outlive their server (their table entries own them).
        for (znSocket* socket : clients->sockets)
            if (socket && socket != listener && socket->ownerServer == this) socket->ownerServer = nullptr;
    }
    if (listener) DestroyUnlisted(listener);
    delete clients;
    delete readyCopy;
    if (recvBuffer) MM_FREE(recvBuffer);
}

int znServer::Open(int32_t newKind, int32_t port, int32_t newMaxClients, bool debugger) {
    maxClients = newMaxClients;
    kind = newKind;
    if (kind != kSocketTcp && kind != kSocketUdp && kind != 3 && kind != 4 && kind != 5 && kind != kSocketWebSocket)
        return -1;
    if (listener) {
        if (clients) clients->Remove(listener);
        DestroyUnlisted(listener);
        listener = nullptr;
    }
    znSocket* socket = new znSocket(kind);
    socket->NoOp();
    socket->isDebugger = debugger;
    socket->OpenForServer();
    if (socket->handle < 0) {
        DebugConsole_Output("Error: Can't open main server socket\n");
        DestroyUnlisted(socket);
        return -1;
    }
    NetAddress at;
    at.ip = Network_Settings().listenAddress;
    at.port = static_cast<uint16_t>(port);
    const int bound = socket->Bind(at);
    if (bound < 0) {
        DebugConsole_Output("cannot bind port \n");
        DestroyUnlisted(socket);
        return bound;
    }
    if (IsStreamKind(kind)) {
        const int listening = socket->Listen(kListenBacklog);
        if (listening < 0) {
            DebugConsole_Output("cannot listen on selected port\n");
            DestroyUnlisted(socket);
            return listening;
        }
    } else {
        socket->debugBuffer = NewDebugBuffer(debugBufferSize);
        if (!recvBuffer) {
            recvBuffer = static_cast<uint8_t*>(MM_ALLOC(kDatagramRecvSize, false));
            recvCapacity = kDatagramRecvSize;
        }
    }
    listener = socket;
    listener->port = port;
    // Port 0 lets the system choose: the port it chose is the one clients and
    // events report.
    NetAddress local;
    if (port == 0 && NetHost().localAddress(listener->handle, &local) == 0) listener->port = local.port;
    listener->id = id;
    if (!clients) clients = new ClientSet;
    clients->Add(listener);
    return 0;
}

void znServer::SetId(int32_t newId) {
    id = newId;
    if (listener) listener->id = newId;
}

void znServer::Poll() {
    if (!listener || !clients || released) return;
    PassScope pass;
    if (!pass.Entered()) return;
    if (IsStreamKind(kind))
        PollStream(*this, pass);
    else
        PollDatagrams(*this, pass);
}

void znServer::HandleData(znSocket* client, const uint8_t* bytes, int32_t length) {
    if (!client || length < 0 || (length > 0 && !bytes)) return;
    switch (client->clientState) {
    case kClientAwaitUpgrade:
        AcceptUpgrade(client, bytes, length);
        return;
    case kClientGreeted: {
        if (length >= 12 && Wire_Get32(bytes) == kReplyWord1 && Wire_Get32(bytes + 4) == kReplyWord2 &&
            Wire_Get32(bytes + 8) == static_cast<uint32_t>(kReplySize)) {
            uint8_t answer[kAnswerSize];
            Wire_Put32(answer, kAnswerWord1);
            Wire_Put32(answer + 4, kAnswerWord2);
            Wire_Put32(answer + 8, static_cast<uint32_t>(kAnswerSize));
            if (kind == kSocketWebSocket)
                client->Send(answer, kAnswerSize, false);
            else
                client->SendBytes(answer, kAnswerSize);
            // Connected before the event, so that a script closing the client
            // in it is not overruled.
            client->clientState = kClientConnected;
            if (client->isDebugger) {
                if (g_debuggerHooks.connected) g_debuggerHooks.connected(client);
            } else {
                Network_PostEvent(id, client->id, client->port, client->remotePort, client->ip, true);
            }
            return;
        }
        // The poll that read it lets the client go once the read is over: the
        // reader may still be holding it.
        DebugConsole_Output("ERROR: login failed\n");
        client->clientState = kClientClosed;
        client->dropConnection = true;
        return;
    }
    default:
        break;
    }
    if (IsStreamKind(kind) && client->clientState != kClientConnected) return;
    if (client->isDebugger && length >= 8 && Wire_Get32(bytes) == kDebugPacketMarker &&
        Wire_Get32(bytes + 4) == kDebugPacketWord) {
        if (client->debugBuffer) client->debugBuffer->Seek(kBufferSeekStart, 0);
        if (g_debuggerHooks.packet) g_debuggerHooks.packet(client, bytes, length);
        return;
    }
    client->DeliverPacket(length, bytes);
}

bool znServer::RemoveClient(znSocket* socket) {
    if (!clients || !socket || !clients->Remove(socket)) return false;
    --clientCount;
    if (socket->ownerServer == this) socket->ownerServer = nullptr;
    return true;
}

ServerDebuggerHooks Server_SetDebuggerHooks(const ServerDebuggerHooks& hooks) {
    const ServerDebuggerHooks previous = g_debuggerHooks;
    g_debuggerHooks = hooks;
    return previous;
}
