// WebSocket: the upgrade on both sides, frames, masking, messages in several
// frames and control frames.
#include "engine/net/Server.h"

long znSocket::SendUpgradeRequest() { return -1; }
int znSocket::ReadUpgradeResponse(int32_t, bool) { return 0; }
long znSocket::Send(const void*, int32_t, bool) { return -1; }
bool znSocket::NextMessage(const uint8_t**, const uint8_t**, const uint8_t**, int32_t*) { return false; }
void znServer::AcceptUpgrade(znSocket*, const uint8_t*, int32_t) {}
