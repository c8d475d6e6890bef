// The runner's buffer services: buffer and graphics stand side by side (neither
// on the other), so the lookups between buffers and vertex buffers are
// installed here; so are the buffers of saved games, which sit above both.
#include "engine/runner/BufferServices.h"

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferBuiltins.h"
#include "engine/buffer/BufferTable.h"
#include "engine/builtins/GameSave.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/runner/BufferSurfaceAccess.h"

namespace {

// A binary buffer as a vertex buffer's source: its written part.
bool BinarySource(int32_t id, VertexBufferSource* out) {
    const IBuffer* buffer = Buffer_Get(id);
    if (!buffer) return false;
    out->data = buffer->data;
    out->used = buffer->usedSize;
    out->size = buffer->size;
    out->wraps = buffer->type == kBufferWrap;
    return true;
}

// A vertex buffer as a binary buffer's source: its written vertices in the
// format of its finished contents.
bool VertexSource(int32_t index, BufferVertexData* out) {
    const VertexBuffer* vb = VertexBuffer_Get(index);
    if (!vb) return false;
    out->data = vb->data;
    out->bytes = vb->data ? vb->writeOffset : 0;
    out->vertexCount = vb->vertexCount;
    out->format = vb->format;
    const VertexFormat* format = vb->format >= 0 ? VertexFormat_Find(vb->format) : nullptr;
    out->stride = format ? format->byteSize : -1;
    out->frozen = vb->frozen != 0;
    return true;
}

// A buffer's position within its bytes.
int32_t ClampedPosition(const IBuffer& buffer) {
    return buffer.position < 0 ? 0 : (buffer.position > buffer.size ? buffer.size : buffer.position);
}

// Saved games: read from the buffer's position to its end, written there
// (a grow buffer grows, a full one refuses them whole).
bool SavedGameBytes(int32_t id, const uint8_t** bytes, size_t* size) {
    const IBuffer* buffer = Buffer_Get(id);
    if (!buffer) return false;
    const int32_t from = ClampedPosition(*buffer);
    *bytes = buffer->data ? buffer->data + from : nullptr;
    *size = buffer->data ? static_cast<size_t>(buffer->size - from) : 0;
    return true;
}
bool StoreSavedGame(int32_t id, const void* bytes, size_t size) {
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer || size > static_cast<size_t>(INT32_MAX)) return false;
    return buffer->WriteBytes(kBufferU8, bytes, static_cast<int32_t>(size)) == kBufferOk;
}
void AdvanceAfterLoad(int32_t id, size_t bytes) {
    if (IBuffer* buffer = Buffer_Get(id)) buffer->Seek(kBufferSeekRelative, static_cast<int32_t>(bytes));
}
const SaveGameBufferAccess kSavedGameBuffers{SavedGameBytes, StoreSavedGame, AdvanceAfterLoad};

}  // namespace

void Runner_InstallBufferServices() {
    VertexBuffer_SetSourceLookup(BinarySource);
    Buffer_SetVertexLookup(VertexSource);
    Runner_InstallBufferSurfaceAccess();
    SaveGame_SetBufferAccess(&kSavedGameBuffers);
}

void Runner_RemoveBufferServices() {
    VertexBuffer_SetSourceLookup(nullptr);
    Buffer_SetVertexLookup(nullptr);
    Runner_RemoveBufferSurfaceAccess();
    SaveGame_SetBufferAccess(nullptr);
}

void Runner_BufferWriteText(int32_t buffer, const char* text, ScriptValue& result) {
    ScriptValue value;
    value.InitUnset();
    value.SetNewString(text);
    result.SetReal(Buffer_WriteValue(buffer, kBufferText, value));
    value.Free();
}

bool Runner_BufferBytesFromPosition(int32_t buffer, const uint8_t** bytes, int64_t* length) {
    const IBuffer* b = Buffer_Get(buffer);
    if (!b || !b->data) return false;
    const int32_t from = ClampedPosition(*b);
    *bytes = b->data + from;
    *length = b->size - from;
    return true;
}
