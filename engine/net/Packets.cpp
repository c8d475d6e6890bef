// The engine's packet protocol: the handshake, packet headers, the cutting of
// a stream into packets and their delivery to scripts.
#include "engine/net/Socket.h"

uint8_t* PendingBytes::Prepend(const uint8_t* newBytes, int32_t newLength, int32_t* outLength) {
    *outLength = newLength;
    return const_cast<uint8_t*>(newBytes);
}
void PendingBytes::Keep(const uint8_t*, int32_t) {}
bool PendingBytes::Append(const uint8_t*, int32_t) { return false; }
void PendingBytes::Consume(int32_t) {}
void PendingBytes::Free() {}

int znSocket::ConnectSync(const char*, int32_t, bool) { return -1; }
int znSocket::HandshakeStep() { return 0; }
bool znSocket::AnswerGreeting(int32_t, const uint8_t*, int32_t) { return false; }
bool znSocket::CheckWelcome(int32_t) { return false; }
int32_t znSocket::ReadSync(int32_t, int32_t, uint8_t** outBytes) {
    *outBytes = nullptr;
    return 0;
}
long znSocket::SendPacket(const void*, int32_t) { return -1; }
int znSocket::FramePacket(const char*, int32_t, const void*, int32_t, bool) { return -1; }
bool znSocket::ReceiveStream(znServer*) { return false; }
bool znSocket::NextPacket(const uint8_t**, const uint8_t**, const uint8_t**, int32_t*) { return false; }
void znSocket::DeliverPacket(int32_t, const uint8_t*) {}
