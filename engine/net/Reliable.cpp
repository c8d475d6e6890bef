// Reliable delivery over UDP.
#include "engine/net/Reliable.h"

int32_t Rely_SendReliable(int32_t, const char*, int32_t, int32_t, int32_t) { return -1; }
const uint8_t* Rely_Unwrap(int32_t, const uint8_t*, int32_t, const char*, int32_t, int32_t* outLength) {
    *outLength = 0;
    return nullptr;
}
void Rely_Tick() {}
void Rely_Reset() {}
int32_t Rely_PeerCount() { return 0; }
int32_t Rely_PendingCount() { return 0; }
