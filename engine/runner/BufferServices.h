// What the runner's other modules take from the buffer table: vertex buffers
// read binary buffers and binary buffers copy from vertex buffers, and the
// secure map form writes into and reads from buffers.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"

// Installs the vertex buffer lookups both ways and the surface pixel access
// (BufferSurfaceAccess.h); Remove takes them out.
void Runner_InstallBufferServices();
void Runner_RemoveBufferServices();

// The secure map members: the text written into the buffer as one
// buffer_text value (result: that write's code, -1 with the index error for
// no buffer), and the buffer's bytes from its position to its end.
void Runner_BufferWriteText(int32_t buffer, const char* text, ScriptValue& result);
bool Runner_BufferBytesFromPosition(int32_t buffer, const uint8_t** bytes, int64_t* length);
