// Reliable delivery over UDP: a checksummed, numbered header on each packet,
// acknowledgements batched per peer once a second, resends every 3 seconds
// until acknowledged. Order is not restored.
#pragma once

#include <cstdint>

inline constexpr int32_t kRelyHeaderSize = 12;
inline constexpr int32_t kRelyRingSize = 255;
inline constexpr uint8_t kRelyPlain = 0;
inline constexpr uint8_t kRelyData = 1;
inline constexpr uint8_t kRelyAck = 2;

// network_send_udp on a reliable socket: the payload's bytes sent, or a negative code.
int32_t Rely_SendReliable(int32_t socketId, const char* host, int32_t port, int32_t bufferId, int32_t size);
// A received datagram: the payload inside it (pointing into `bytes`) and its
// length, or null when nothing is to be delivered.
const uint8_t* Rely_Unwrap(int32_t socketId, const uint8_t* bytes, int32_t length, const char* address, int32_t port,
                           int32_t* outLength);
// The timer pass, last step of the networking poll.
void Rely_Tick();
// Forgets every peer and pending packet (shut-down, tests).
void Rely_Reset();
// Counts for tests and the debug console.
int32_t Rely_PeerCount();
int32_t Rely_PendingCount();
