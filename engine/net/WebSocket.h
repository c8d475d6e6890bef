// The pieces of the WebSocket layer that stand on their own: the accept value
// of the upgrade and the size of a frame header. The upgrade itself, sending
// and receiving frames are members of znSocket and znServer.
#pragma once

#include <cstddef>
#include <cstdint>

// Sec-WebSocket-Accept for a client's key: base64 of the SHA-1 digest of the
// key text followed by the protocol's fixed GUID. Writes 28 characters and a NUL.
void WebSocket_AcceptValue(const char* key, size_t keyLength, char out[29]);

// Bytes in front of a payload of this length: 2, 4 or 10, plus 4 with a mask.
int32_t WebSocket_FrameHeaderSize(int64_t payloadLength, bool masked);

// The most bytes of an upgrade request a server collects while waiting for
// its blank line; a longer request is refused.
inline constexpr int32_t kWebSocketMaxRequestBytes = 8192;
