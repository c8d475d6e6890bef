// The network built-ins, the socket table whose index is the handle scripts
// see, the per-frame poll and the networking event (other-event 68), which is
// performed at once from inside the poll or the call that caused it, with one
// shared ds_map in async_load.
#pragma once

#include <cstdint>

class CInstance;
class znServer;
class znSocket;
struct ScriptValue;

inline constexpr int32_t kSocketTableSize = 1024;

// Event types of the networking map.
inline constexpr int32_t kNetworkEventConnect = 1;
inline constexpr int32_t kNetworkEventDisconnect = 2;
inline constexpr int32_t kNetworkEventData = 3;
inline constexpr int32_t kNetworkEventNonBlockingConnect = 4;

struct SocketTableEntry {
    bool inUse = false;
    bool ownedByServer = false;
    znSocket* socket = nullptr;
    znServer* server = nullptr;
};
SocketTableEntry* Network_Table();

// The registrar of the "Networking.." step: empties the table, registers the
// 15 built-ins.
void Function_Networking_Init();
void Network_ClearTable();

int32_t Socket_AllocSlot();
int32_t Network_ReleaseSocket(znSocket* socket);
void Network_DestroySlot(int32_t index);
void Network_DestroyAll();
void Network_Poll();
void Network_PollServers();

void Network_PostEvent(int32_t serverId, int32_t clientId, int32_t port, int32_t otherPort, const char* ip,
                       bool connected);
void Network_PostDataEvent(int32_t id, int32_t bufferId, int32_t size);
void Network_PostConnectResult(int32_t id, bool succeeded);
void Network_ResetEventMap();
int32_t Network_EventMap();
// Forgets the map without touching it (every map was destroyed: shut-down);
// the next event makes a new one.
void Network_ForgetEventMap();

// The send of network_send_udp / network_send_udp_raw: from the entry's socket
// or its server's listening socket; the buffer's first `size` bytes (clamped
// to the buffer). The reliable layer sends through it with header false.
int32_t Network_SendUDP(int32_t socketId, const char* host, int32_t port, int32_t bufferId, int32_t size,
                        bool header);

// Performs other-event 68 on every instance whose object has one, with the
// map in async_load; the runner installs it at start-up. Null: no event is
// performed (the map is still filled). Returns the previous one.
using NetworkEventDispatch = void (*)(int32_t mapId);
NetworkEventDispatch Network_SetEventDispatch(NetworkEventDispatch dispatch);

// The built-ins.
void F_NetworkCreateSocket(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkCreateSocketExt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkCreateServer(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkCreateServerRaw(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkConnect(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkConnectRaw(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkSendPacket(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkSendRaw(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkSendBroadcast(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkSendUdp(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkSendUdpRaw(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkResolve(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkDestroy(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkSetTimeout(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_NetworkSetConfig(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
