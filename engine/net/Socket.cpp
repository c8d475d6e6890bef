// The socket class: life, connects, server-side set-up, reads and sends.
#include "engine/net/Socket.h"

znSocket::znSocket(int32_t newKind) { kind = newKind; }
znSocket::znSocket(int newHandle, int32_t newKind, bool) {
    handle = newHandle;
    kind = newKind;
}
znSocket::~znSocket() = default;
void znSocket::Reset() {}
bool znSocket::AllocReceiveBuffer(int32_t) { return false; }
int znSocket::Create() { return -1; }
void znSocket::Close() {}
int znSocket::Connect(const char*, int32_t) { return -1; }
void znSocket::Step() {}
int znSocket::OpenForServer() { return -1; }
int znSocket::Bind(const NetAddress&) { return -1; }
int znSocket::Listen(int) { return -1; }
int znSocket::Accept() { return -1; }
void znSocket::FetchPeerAddress() {}
int znSocket::BytesAvailable() { return 0; }
long znSocket::Recv(void*, int32_t) { return -1; }
long znSocket::SendBytes(const void*, int32_t) { return -1; }
bool znSocket::FlushSends() { return true; }
long znSocket::RecvFrom(void*, int32_t, char[16], int32_t*) { return -1; }
int32_t znSocket::ReadAvailable(int32_t) { return 0; }
void znSocket::ReceiveDatagrams() {}
int znSocket::SendTo(const char*, int32_t, const void*, int32_t) { return -1; }
int znSocket::SendBroadcast(int32_t, const void*, int32_t) { return -1; }
int znSocket::SetTimeouts(int32_t, int32_t) { return -1; }
int znSocket::SetHardClose() { return -1; }

SocketModuleState& Socket_State() {
    static SocketModuleState state;
    return state;
}
const NetworkSettings& Network_Settings() {
    static NetworkSettings settings;
    return settings;
}
void Network_SetSettings(const NetworkSettings*) {}
int Winsock_Init() { return 0; }
void Socket_EnsureStarted() {}
bool Socket_ResolveAddress(const char*, NetAddress*) { return false; }
bool Socket_ResolveToText(const char*, char out[16]) {
    out[0] = 0;
    return false;
}
void Socket_ReportLastError() {}
void Socket_ReportError(int32_t) {}
void Socket_HexDump(const uint8_t*, int32_t) {}
int64_t Socket_Now() { return 0; }
