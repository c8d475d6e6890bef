// The socket table, the network built-ins, the per-frame poll and the
// networking event.
#include "engine/net/Network.h"

#include "engine/code/ScriptValue.h"
#include "engine/platform/ServiceHookProbe.h"

namespace {
SocketTableEntry g_table[kSocketTableSize];
NetworkEventDispatch g_dispatch = nullptr;
}  // namespace

SocketTableEntry* Network_Table() { return g_table; }
void Function_Networking_Init() {}
void Network_ClearTable() {}
int32_t Socket_AllocSlot() { return -1; }
int32_t Network_ReleaseSocket(znSocket*) { return -1; }
void Network_DestroySlot(int32_t) {}
void Network_DestroyAll() { ServiceHooks_Report("Network_DestroyAll"); }
void Network_Poll() { ServiceHooks_Report("Network_Poll"); }
void Network_PollServers() {}
void Network_PostEvent(int32_t, int32_t, int32_t, int32_t, const char*, bool) {}
void Network_PostDataEvent(int32_t, int32_t, int32_t) {}
void Network_PostConnectResult(int32_t, bool) {}
void Network_ResetEventMap() {}
int32_t Network_EventMap() { return -1; }
int32_t Network_SendUDP(int32_t, const char*, int32_t, int32_t, int32_t, bool) { return -1; }
NetworkEventDispatch Network_SetEventDispatch(NetworkEventDispatch dispatch) {
    const NetworkEventDispatch old = g_dispatch;
    g_dispatch = dispatch;
    return old;
}

#define NETWORK_STUB(name) \
    void name(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
NETWORK_STUB(F_NetworkCreateSocket)
NETWORK_STUB(F_NetworkCreateSocketExt)
NETWORK_STUB(F_NetworkCreateServer)
NETWORK_STUB(F_NetworkCreateServerRaw)
NETWORK_STUB(F_NetworkConnect)
NETWORK_STUB(F_NetworkConnectRaw)
NETWORK_STUB(F_NetworkSendPacket)
NETWORK_STUB(F_NetworkSendRaw)
NETWORK_STUB(F_NetworkSendBroadcast)
NETWORK_STUB(F_NetworkSendUdp)
NETWORK_STUB(F_NetworkSendUdpRaw)
NETWORK_STUB(F_NetworkResolve)
NETWORK_STUB(F_NetworkDestroy)
NETWORK_STUB(F_NetworkSetTimeout)
NETWORK_STUB(F_NetworkSetConfig)
