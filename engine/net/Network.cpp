// The socket table, the network built-ins, the per-frame poll and the
// networking event.
#include "engine/net/Network.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/net/Reliable.h"
#include "engine/net/Server.h"
#include "engine/net/Socket.h"
#include "engine/platform/Mutex.h"
#include "engine/platform/ServiceHookProbe.h"

namespace {

SocketTableEntry g_table[kSocketTableSize];
// One past the highest entry in use, so the per-frame poll reads only the
// used part of the table.
int32_t g_tableTop = 0;
NetworkEventDispatch g_dispatch = nullptr;

// After an entry was freed: the top comes down past the free entries below it.
void LowerTableTop() {
    while (g_tableTop > 0 && !g_table[g_tableTop - 1].inUse) --g_tableTop;
}

// The shared networking map: its handle and the map's serial, so a map that a
// script destroyed (whose handle, even whose memory, may now hold a map of
// the script's) is never cleared: a new one is made instead.
int32_t g_mapId = -1;
uint64_t g_mapSerial = 0;

// Sockets and servers destroyed while a poll, a blocking connect or an event
// is under way: code up the stack may still hold them, so they are closed at
// once, marked released and freed when the outermost of those ends.
int32_t g_passDepth = 0;
std::vector<znSocket*> g_deadSockets;
std::vector<znServer*> g_deadServers;

void FreeDead() {
    // Freeing may not post events, but take the lists first all the same.
    std::vector<znSocket*> sockets;
    std::vector<znServer*> servers;
    sockets.swap(g_deadSockets);
    servers.swap(g_deadServers);
    for (znServer* server : servers) delete server;
    for (znSocket* socket : sockets) delete socket;
}

// Marks a stretch in which events may run; frees the dead at the outermost end.
class PassScope {
public:
    PassScope() { ++g_passDepth; }
    ~PassScope() {
        if (--g_passDepth == 0 && (!g_deadSockets.empty() || !g_deadServers.empty())) FreeDead();
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;
};

void DisposeSocket(znSocket* socket) {
    if (!socket) return;
    if (g_passDepth == 0) {
        delete socket;
        return;
    }
    socket->Close();
    socket->released = true;
    g_deadSockets.push_back(socket);
}

void DisposeServer(znServer* server) {
    if (!server) return;
    if (g_passDepth == 0) {
        delete server;
        return;
    }
    if (server->listener) server->listener->Close();  // the port is free again at once
    server->released = true;
    g_deadServers.push_back(server);
}

bool ValidIndex(int32_t index) { return index >= 0 && index < kSocketTableSize; }
bool ValidPort(int32_t port) { return port >= 0 && port <= 65535; }

// The entry in use for a handle, else null.
SocketTableEntry* EntryInUse(int32_t index) {
    if (!ValidIndex(index) || !g_table[index].inUse) return nullptr;
    return &g_table[index];
}

// The socket of an entry, or its server's listening socket.
znSocket* EntrySocket(const SocketTableEntry& entry) {
    if (entry.socket) return entry.socket;
    if (entry.server) return entry.server->listener;
    return nullptr;
}

// The first `size` bytes of a buffer, the size clamped to what the buffer holds.
bool BufferBytes(int32_t bufferId, int32_t size, const uint8_t** bytes, int32_t* length) {
    const IBuffer* buffer = Buffer_Get(bufferId);
    if (!buffer) return false;
    int32_t n = size < 0 ? 0 : size;
    if (n > buffer->size) n = buffer->size;
    *bytes = buffer->data;
    *length = n;
    return true;
}

void PerformEvent() {
    if (g_mapId < 0) return;
    PassScope scope;
    if (g_dispatch) g_dispatch(g_mapId);
}

// The keys of the event map, made once: every event adds copies of them, so
// no key text is made per event.
enum EventKey { kKeyType, kKeyId, kKeySocket, kKeyPort, kKeyOtherPort, kKeyIp, kKeyBuffer, kKeySize, kKeySucceeded,
                kEventKeyCount };
const ScriptValue& KeyValue(EventKey key) {
    static const ScriptValue* keys = [] {
        static const char* const kNames[kEventKeyCount] = {"type", "id",     "socket", "port",     "other_port",
                                                           "ip",   "buffer", "size",   "succeeded"};
        static ScriptValue values[kEventKeyCount];
        for (int32_t i = 0; i < kEventKeyCount; ++i) values[i].SetNewString(kNames[i]);
        return values;
    }();
    return keys[key];
}

int32_t CreateSocketEntry(int32_t kind) {
    if (kind == kSocketBluetooth) {
        Error_Report("Error: Bluetooth not yet implemented", false);
        return -1;
    }
    const int32_t index = Socket_AllocSlot();
    if (index < 0) {
        Error_Report("Cannot allocate any more sockets", false);
        return -1;
    }
    auto* socket = new znSocket(kind);
    g_table[index].socket = socket;
    socket->NoOp();
    socket->id = index;
    socket->AllocReceiveBuffer(kScriptRecvSize);
    return index;
}

void CreateServer(ScriptValue& result, int argc, ScriptValue* args, bool raw) {
    result.SetReal(-1.0);
    Socket_EnsureStarted();
    const int32_t kind = Arg_GivenInt32(argc, args, 0);
    const int32_t port = Arg_GivenInt32(argc, args, 1);
    const int32_t maxClients = Arg_GivenInt32(argc, args, 2);
    if (maxClients > kServerMaxClients) {
        char text[128];
        std::snprintf(text, sizeof text, "Maximum number of clients for server must be less than %d on this platform",
                      kServerMaxClients);
        Error_Report(text, false);
        return;
    }
    if (maxClients < 1) {
        Error_Report("Maximum number of clients for server cannot be less than 1", false);
        return;
    }
    if (kind == kSocketBluetooth) Error_Report("Error: Bluetooth not yet implemented", false);  // Open refuses it
    if (!ValidPort(port)) return;
    const int32_t index = Socket_AllocSlot();
    if (index < 0) {
        Error_Report("Cannot allocate anymore sockets", false);
        return;
    }
    auto* server = new znServer(raw);
    g_table[index].server = server;
    if (server->Open(kind, port, maxClients, false) < 0) {
        delete server;
        g_table[index] = SocketTableEntry{};
        LowerTableTop();
        return;
    }
    server->SetId(index);
    result.SetReal(index);
}

// The socket of network_connect and network_connect_raw; raises the errors.
znSocket* ConnectTarget(int argc, ScriptValue* args) {
    if (argc != 3) {
        Error_Report("Illegal argument count", false);
        return nullptr;
    }
    const SocketTableEntry* entry = EntryInUse(Arg_GetInt32(args, 0));
    if (!entry || !entry->socket) {
        Error_Report("Illegal socket index", false);
        return nullptr;
    }
    return entry->socket;
}

// The socket of an entry that holds one (network_set_config 2 to 4).
znSocket* ConfigSocket(int32_t index) {
    const SocketTableEntry* entry = EntryInUse(index);
    return entry && entry->socket ? entry->socket : nullptr;
}

}  // namespace

SocketTableEntry* Network_Table() { return g_table; }

// ---------------------------------------------------------------------------
// The table

void Network_ClearTable() {
    // A table left over from an earlier run in this process gives its sockets back.
    for (int32_t i = 0; i < kSocketTableSize; ++i) {
        if (g_table[i].inUse) Network_DestroySlot(i);
        g_table[i] = SocketTableEntry{};
    }
    g_tableTop = 0;
}

int32_t Socket_AllocSlot() {
    for (int32_t i = 0; i < kSocketTableSize; ++i) {
        if (g_table[i].inUse) continue;
        g_table[i] = SocketTableEntry{};
        g_table[i].inUse = true;
        if (i >= g_tableTop) g_tableTop = i + 1;
        return i;
    }
    return -1;
}

int32_t Network_ReleaseSocket(znSocket* socket) {
    if (!socket) return -1;
    for (int32_t i = 0; i < g_tableTop; ++i) {
        SocketTableEntry& entry = g_table[i];
        if (!entry.inUse || entry.socket != socket) continue;
        znServer* server = entry.server;
        entry = SocketTableEntry{};
        LowerTableTop();
        Rely_ForgetSocket(i);
        DisposeSocket(socket);
        DisposeServer(server);
        return i;
    }
    return -1;
}

void Network_DestroySlot(int32_t index) {
    SocketTableEntry* entry = EntryInUse(index);
    if (!entry) return;
    entry->inUse = false;
    entry->ownedByServer = false;
    Rely_ForgetSocket(index);
    if (znServer* server = entry->server) {
        // Its clients stay as plain sockets, read by the poll from now on.
        for (SocketTableEntry& other : g_table) {
            if (!other.inUse || !other.ownedByServer || !other.socket) continue;
            if (server->RemoveClient(other.socket)) {
                other.ownedByServer = false;
                other.socket->ownerServer = nullptr;
            }
        }
        DisposeServer(server);
    }
    if (znSocket* socket = entry->socket) {
        for (SocketTableEntry& other : g_table) {
            if (other.inUse && other.server) other.server->RemoveClient(socket);
        }
        socket->Close();
        socket->clientState = kClientClosed;
        DisposeSocket(socket);
    }
    entry->socket = nullptr;
    entry->server = nullptr;
    LowerTableTop();
}

void Network_DestroyAll() {
    ServiceHooks_Report("Network_DestroyAll");
    for (int32_t i = 0; i < kSocketTableSize; ++i) Network_DestroySlot(i);
    Rely_Reset();
    if (g_passDepth == 0) FreeDead();
}

// ---------------------------------------------------------------------------
// The poll

void Network_Poll() {
    ServiceHooks_Report("Network_Poll");
    {
        PassScope scope;
        for (int32_t i = 0; i < g_tableTop; ++i) {
            SocketTableEntry& entry = g_table[i];
            if (!entry.inUse) continue;
            if (znServer* server = entry.server) {
                server->Poll();
                continue;
            }
            znSocket* socket = entry.socket;
            if (!socket) continue;
            socket->Step();
            // An event of the step may have destroyed the socket (or put another in its place).
            if (!entry.inUse || entry.socket != socket || entry.ownedByServer) continue;
            if (socket->handle >= 0 && socket->sendQueue.length > 0 && !socket->FlushSends()) socket->dropConnection = true;
            if (socket->recvBuffer && !socket->connecting && !socket->handshakeRunning && !socket->dropConnection) {
                switch (socket->kind) {
                    case 0:
                    case 3:
                    case kSocketWebSocket:
                        socket->ReceiveStream(nullptr);
                        break;
                    case kSocketUdp:
                    case 4:
                    case 5:
                        socket->ReceiveDatagrams();
                        break;
                    default:
                        break;
                }
            }
            if (entry.inUse && entry.socket == socket && socket->dropConnection) {
                // The peer broke the protocol: the connection goes, the socket stays for a new connect.
                socket->Close();
                socket->dropConnection = false;
                socket->streamPending.length = 0;
                socket->wsPending.length = 0;
                socket->sendQueue.length = 0;
                socket->wsMessageLength = 0;
            }
        }
        Rely_Tick();
    }
}

void Network_PollServers() {
    PassScope scope;
    for (int32_t i = 0; i < g_tableTop; ++i) {
        SocketTableEntry& entry = g_table[i];
        if (entry.inUse && entry.server) entry.server->Poll();
    }
}

// ---------------------------------------------------------------------------
// The networking event

void Network_ResetEventMap() {
    CDS_HashMap* map = g_mapId >= 0 ? DsMap_Get(g_mapId) : nullptr;
    if (map && map->Serial() == g_mapSerial) {
        map->Clear();
        return;
    }
    g_mapId = DsMap_Create();
    map = g_mapId >= 0 ? DsMap_Get(g_mapId) : nullptr;
    g_mapSerial = map ? map->Serial() : 0;
}

int32_t Network_EventMap() { return g_mapId; }

void Network_ForgetEventMap() {
    g_mapId = -1;
    g_mapSerial = 0;
}

namespace {

// One key of an event and its value: a string when `text` is set, else a number.
struct EventField {
    EventKey key;
    double number;
    const char* text;
};

// What the last fill left: when the map still shows it (same map, no entry
// added or removed since) it holds exactly those keys in that order.
EventKey g_filledKeys[6];
int32_t g_filledCount = -1;
uint64_t g_filledShape = 0;

bool StillAsFilled(const CDS_HashMap* map, const EventField* fields, int32_t count) {
    if (count != g_filledCount || map->Shape() != g_filledShape || map->Size() != count) return false;
    for (int32_t i = 0; i < count; ++i)
        if (fields[i].key != g_filledKeys[i]) return false;
    return true;
}

// A value as emptying the map and adding it again would leave it; owned
// structures the script put there go as they would with the emptying.
void ReplaceValue(ScriptValue& value, const EventField& field) {
    if (field.text) {
        const char* old = value.GetStringText();
        if (old && std::strcmp(old, field.text) == 0) return;
        DsValue_DestroyOwned(value);
        value.SetString(field.text);
        return;
    }
    DsValue_DestroyOwned(value);
    value.SetReal(field.number);
}

// Empties the networking map (making it anew when the script destroyed it)
// and puts one event's keys in, in their order. An event with the previous
// event's keys replaces the values in place: the same map as emptying and
// adding again, without freeing and making every entry per event.
void FillEventMap(const EventField* fields, int32_t count) {
    MutexLock lock(DsMutex);
    CDS_HashMap* map = g_mapId >= 0 ? DsMap_Get(g_mapId) : nullptr;
    if (map && map->Serial() == g_mapSerial && StillAsFilled(map, fields, count)) {
        bool replaced = true;
        for (int32_t i = 0; i < count && replaced; ++i) {
            DsMapEntry* entry = map->Find(KeyValue(fields[i].key));
            if (entry)
                ReplaceValue(entry->value, fields[i]);
            else
                replaced = false;
        }
        if (replaced) return;
    }
    Network_ResetEventMap();
    map = g_mapId >= 0 ? DsMap_Get(g_mapId) : nullptr;
    g_filledCount = -1;
    if (!map) return;
    for (int32_t i = 0; i < count; ++i) {
        ScriptValue value{};
        if (fields[i].text)
            value.SetNewString(fields[i].text);
        else
            value.SetReal(fields[i].number);
        map->Add(KeyValue(fields[i].key), value);
        value.Free();
        g_filledKeys[i] = fields[i].key;
    }
    g_filledCount = count;
    g_filledShape = map->Shape();
}

}  // namespace

void Network_PostEvent(int32_t serverId, int32_t clientId, int32_t port, int32_t otherPort, const char* ip,
                       bool connected) {
    const EventField fields[] = {
        {kKeyType, connected ? double{kNetworkEventConnect} : double{kNetworkEventDisconnect}, nullptr},
        {kKeyId, static_cast<double>(serverId), nullptr},
        {kKeySocket, static_cast<double>(clientId), nullptr},
        {kKeyPort, static_cast<double>(port), nullptr},
        {kKeyOtherPort, static_cast<double>(otherPort), nullptr},
        {kKeyIp, 0.0, ip ? ip : ""},
    };
    FillEventMap(fields, 6);
    PerformEvent();
}

void Network_PostDataEvent(int32_t id, int32_t bufferId, int32_t size) {
    const SocketTableEntry* entry = EntryInUse(id);
    const znSocket* socket = entry ? EntrySocket(*entry) : nullptr;
    const EventField fields[] = {
        {kKeyType, double{kNetworkEventData}, nullptr},
        {kKeyId, static_cast<double>(id), nullptr},
        {kKeyBuffer, static_cast<double>(bufferId), nullptr},
        {kKeySize, static_cast<double>(size), nullptr},
        {kKeyIp, 0.0, socket ? socket->ip : ""},
        {kKeyPort, socket ? static_cast<double>(socket->port) : 0.0, nullptr},
    };
    FillEventMap(fields, 6);
    PerformEvent();
}

void Network_PostConnectResult(int32_t id, bool succeeded) {
    const SocketTableEntry* entry = EntryInUse(id);
    const znSocket* socket = entry ? EntrySocket(*entry) : nullptr;
    const EventField fields[] = {
        {kKeyType, double{kNetworkEventNonBlockingConnect}, nullptr},
        {kKeySocket, static_cast<double>(id), nullptr},
        {kKeyId, static_cast<double>(id), nullptr},
        {kKeySucceeded, succeeded ? 1.0 : 0.0, nullptr},
        {kKeyIp, 0.0, socket ? socket->ip : ""},
        {kKeyPort, socket ? static_cast<double>(socket->port) : 0.0, nullptr},
    };
    FillEventMap(fields, 6);
    PerformEvent();
}

NetworkEventDispatch Network_SetEventDispatch(NetworkEventDispatch dispatch) {
    return std::exchange(g_dispatch, dispatch);
}

// ---------------------------------------------------------------------------
// Sends

int32_t Network_SendUDP(int32_t socketId, const char* host, int32_t port, int32_t bufferId, int32_t size,
                        bool header) {
    const SocketTableEntry* entry = EntryInUse(socketId);
    if (!entry || !ValidPort(port)) return -1;
    if (header && entry->socket && entry->socket->reliable) {
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        if (!BufferBytes(bufferId, size, &bytes, &length)) return -1;
        return Rely_SendReliable(socketId, host ? host : "", port, bufferId, length);
    }
    znSocket* socket = EntrySocket(*entry);
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!socket || !BufferBytes(bufferId, size, &bytes, &length)) return -1;
    return socket->FramePacket(host ? host : "", port, bytes, length, header);
}

// ---------------------------------------------------------------------------
// The built-ins

void F_NetworkCreateSocket(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    Socket_EnsureStarted();
    const int32_t kind = Arg_GivenInt32(argc, args, 0);
    const int32_t index = CreateSocketEntry(kind);
    if (index < 0) return;
    if (kind == kSocketUdp || kind == 4 || kind == 5) g_table[index].socket->Create();
    result.SetReal(index);
}

void F_NetworkCreateSocketExt(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    Socket_EnsureStarted();
    const int32_t kind = Arg_GivenInt32(argc, args, 0);
    const int32_t port = Arg_GivenInt32(argc, args, 1);
    if (kind != kSocketBluetooth && !ValidPort(port)) return;
    const int32_t index = CreateSocketEntry(kind);
    if (index < 0) return;
    znSocket* socket = g_table[index].socket;
    socket->Create();
    if (kind != 3) {
        NetAddress any;
        any.port = static_cast<uint16_t>(port);
        if (socket->Bind(any) < 0) {
            Network_DestroySlot(index);
            return;
        }
    }
    result.SetReal(index);
}

void F_NetworkCreateServer(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CreateServer(result, argc, args, false);
}

void F_NetworkCreateServerRaw(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CreateServer(result, argc, args, true);
}

namespace {
// network_connect (handshake) and network_connect_raw: a WebSocket socket
// always upgrades synchronously; a raw connect of another kind is the plain
// connect, so a non-blocking one reports as soon as the OS connect completes.
void ConnectSocket(ScriptValue& result, int argc, ScriptValue* args, bool handshake) {
    result.SetReal(0.0);
    Socket_EnsureStarted();
    znSocket* socket = ConnectTarget(argc, args);
    if (!socket) return;
    const int32_t port = Arg_GetInt32(args, 2);
    if (!ValidPort(port)) {
        result.SetReal(-1.0);
        return;
    }
    PassScope scope;  // a server of this program may answer (and post events) during the wait
    const char* host = Arg_GetString(args, 1);
    if (handshake || socket->kind == kSocketWebSocket)
        result.SetReal(socket->ConnectSync(host, port, handshake));
    else
        result.SetReal(socket->Connect(host, port));
}
}  // namespace

void F_NetworkConnect(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ConnectSocket(result, argc, args, true);
}

void F_NetworkConnectRaw(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ConnectSocket(result, argc, args, false);
}

namespace {
// network_send_packet and network_send_raw: one WebSocket frame on kind 6,
// else the stream, with or without the packet header.
void SendOnSocket(ScriptValue& result, int argc, ScriptValue* args, bool withHeader) {
    result.SetReal(-1.0);
    const SocketTableEntry* entry = EntryInUse(Arg_GivenInt32(argc, args, 0));
    znSocket* socket = entry ? EntrySocket(*entry) : nullptr;
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!socket || !BufferBytes(Arg_GivenInt32(argc, args, 1), Arg_GivenInt32(argc, args, 2), &bytes, &length)) return;
    long sent;
    if (socket->kind == kSocketWebSocket)
        sent = socket->Send(bytes, length, withHeader);
    else
        sent = withHeader ? socket->SendPacket(bytes, length) : socket->SendBytes(bytes, length);
    result.SetReal(static_cast<double>(sent));
}
}  // namespace

void F_NetworkSendPacket(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SendOnSocket(result, argc, args, true);
}

void F_NetworkSendRaw(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SendOnSocket(result, argc, args, false);
}

void F_NetworkSendBroadcast(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    Socket_EnsureStarted();
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!BufferBytes(Arg_GivenInt32(argc, args, 2), Arg_GivenInt32(argc, args, 3), &bytes, &length)) {
        Error_Report("Illegal Buffer ID", false);
        return;
    }
    const SocketTableEntry* entry = EntryInUse(Arg_GivenInt32(argc, args, 0));
    znSocket* socket = entry ? EntrySocket(*entry) : nullptr;
    const int32_t port = Arg_GivenInt32(argc, args, 1);
    if (!socket || !ValidPort(port)) return;
    const int code = socket->SendBroadcast(port, bytes, length);
    result.SetReal(code < 0 ? code : length);
}

void F_NetworkSendUdp(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (argc < 5) return;
    result.SetReal(Network_SendUDP(Arg_GetInt32(args, 0), Arg_GetString(args, 1), Arg_GetInt32(args, 2),
                                   Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), true));
}

void F_NetworkSendUdpRaw(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (argc < 5) return;
    result.SetReal(Network_SendUDP(Arg_GetInt32(args, 0), Arg_GetString(args, 1), Arg_GetInt32(args, 2),
                                   Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), false));
}

void F_NetworkResolve(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Socket_EnsureStarted();
    char text[16] = {};
    if (argc < 1 || !Socket_ResolveToText(Arg_GetString(args, 0), text)) text[0] = 0;
    result.SetString(text);
}

void F_NetworkDestroy(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    Network_DestroySlot(Arg_GetInt32(args, 0));
}

void F_NetworkSetTimeout(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    const SocketTableEntry* entry = EntryInUse(Arg_GivenInt32(argc, args, 0));
    znSocket* socket = entry ? EntrySocket(*entry) : nullptr;
    if (!socket) return;
    result.SetReal(socket->SetTimeouts(Arg_GivenInt32(argc, args, 1), Arg_GivenInt32(argc, args, 2)));
}

void F_NetworkSetConfig(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    const int32_t option = Arg_GivenInt32(argc, args, 0);
    SocketModuleState& state = Socket_State();
    switch (option) {
        case 0:
            state.connectTimeoutMs = Arg_GivenInt32(argc, args, 1);
            break;
        case 1:
            state.nonBlockingConnect = Arg_GivenBool(argc, args, 1);
            break;
        case 2:
        case 3:
            if (znSocket* socket = ConfigSocket(Arg_GivenInt32(argc, args, 1))) socket->reliable = option == 2;
            break;
        case 4:
            if (znSocket* socket = ConfigSocket(Arg_GivenInt32(argc, args, 1))) result.SetReal(socket->SetHardClose());
            break;
        default:
            Error_Report("network_set_config : unknown parameter", false);
            result.SetReal(-1.0);
            break;
    }
}

// ---------------------------------------------------------------------------
// Registration

void Function_Networking_Init() {
    Network_ClearTable();
    static const BuiltinRow kRows[] = {
        {"network_create_socket", F_NetworkCreateSocket, 1},
        {"network_create_socket_ext", F_NetworkCreateSocketExt, 2},
        {"network_create_server", F_NetworkCreateServer, 3},
        {"network_create_server_raw", F_NetworkCreateServerRaw, 3},
        {"network_connect", F_NetworkConnect, 3},
        {"network_connect_raw", F_NetworkConnectRaw, 3},
        {"network_send_packet", F_NetworkSendPacket, 3},
        {"network_send_raw", F_NetworkSendRaw, 3},
        {"network_send_broadcast", F_NetworkSendBroadcast, 4},
        {"network_send_udp", F_NetworkSendUdp, 5},
        {"network_send_udp_raw", F_NetworkSendUdpRaw, 5},
        {"network_resolve", F_NetworkResolve, 1},
        {"network_destroy", F_NetworkDestroy, 1},
        {"network_set_timeout", F_NetworkSetTimeout, 3},
        {"network_set_config", F_NetworkSetConfig, 2},
    };
    Function_AddRows(kRows);
}
