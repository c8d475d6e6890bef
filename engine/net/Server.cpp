// Servers: accepting clients, their handshake, their packets, disconnects.
#include "engine/net/Server.h"

void ClientSet::Add(znSocket*) {}
bool ClientSet::Remove(znSocket*) { return false; }
znServer::znServer(bool isRaw) { raw = isRaw; }
znServer::~znServer() = default;
int znServer::Open(int32_t, int32_t, int32_t, bool) { return -1; }
void znServer::SetId(int32_t newId) { id = newId; }
void znServer::Poll() {}
void znServer::HandleData(znSocket*, const uint8_t*, int32_t) {}
bool znServer::RemoveClient(znSocket*) { return false; }
ServerDebuggerHooks Server_SetDebuggerHooks(const ServerDebuggerHooks& hooks) { return hooks; }
