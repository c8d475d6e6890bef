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
// Acknowledgements go out once a second per peer; unacknowledged packets are
// sent again every 3 seconds, at most kRelyMaxResends times.
inline constexpr float kRelyAckIntervalSeconds = 1.0f;
inline constexpr float kRelyResendIntervalSeconds = 3.0f;
inline constexpr int32_t kRelyMaxResends = 10;
// A peer not heard from for this long is forgotten; at most kRelyMaxPeers are
// kept (a new one replaces the one heard from least recently).
inline constexpr float kRelyPeerIdleSeconds = 60.0f;
inline constexpr int32_t kRelyMaxPeers = 1024;

// network_send_udp on a reliable socket: the payload's bytes sent, or a negative code.
int32_t Rely_SendReliable(int32_t socketId, const char* host, int32_t port, int32_t bufferId, int32_t size);
// A received datagram: the payload inside it (pointing into `bytes`) and its
// length, or null when nothing is to be delivered.
const uint8_t* Rely_Unwrap(int32_t socketId, const uint8_t* bytes, int32_t length, const char* address, int32_t port,
                           int32_t* outLength);
// The timer pass, last step of the networking poll.
void Rely_Tick();
// Forgets the peers and pending packets of a socket that is destroyed, so a
// later socket in its slot inherits none of them.
void Rely_ForgetSocket(int32_t socketId);
// Forgets every peer and pending packet (shut-down, tests).
void Rely_Reset();
// Counts for tests and the debug console.
int32_t Rely_PeerCount();
int32_t Rely_PendingCount();

// Test seam: the send every reliable datagram goes through, with the
// arguments of network_send_udp_raw (null: Network_SendUDP without header).
// Returns the previous one.
using RelySendRaw = int32_t (*)(int32_t socketId, const char* host, int32_t port, int32_t bufferId, int32_t size);
RelySendRaw Rely_SetSendRaw(RelySendRaw send);
