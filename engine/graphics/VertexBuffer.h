// Script vertex buffers: the table of buffers that scripts fill vertex by
// vertex in a user vertex format, the checked and the fast element writers,
// freezing into a static GPU buffer, and submitting through the batcher (in
// pieces when a buffer is too big for one batch). Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Batch.h"

struct GPUTexture;

struct VertexBuffer {
    uint8_t* data;           // CPU copy of the vertices; null once frozen
    int64_t capacity;        // bytes of data
    int64_t writeOffset;     // bytes written (the start of the vertex being written)
    int32_t elementIndex;    // element of the current vertex (fast writers)
    int32_t elementCount;    // elements of the building format (fast writers)
    uint32_t mask;           // elements of the current vertex written (checked writers)
    int32_t vertexCount;
    uint8_t frozen;
    int32_t buildingFormat;  // -1 outside begin .. end; held by id so a deleted format is noticed
    int32_t format;          // format of the finished contents; -1 until the first end
    int32_t stride;          // bytes per vertex of the building format (fast writers grow by it)
    VertexBufferChunk* chunk;  // the static GPU copy of a frozen buffer
};

// Size of a buffer made without one, and the least size of any.
constexpr int64_t kVertexBufferDefaultSize = 32768;
constexpr int64_t kVertexBufferMinSize = 256;
// A submit larger than either goes to the batcher in pieces.
constexpr int64_t kVertexSubmitMaxBytes = 589824;
constexpr int32_t kVertexSubmitMaxVertices = 16384;

// The table of buffers: a freed slot holds null. Read inline by the fast
// writers, which run once per element.
struct VertexBufferTable {
    VertexBuffer** slots;
    int32_t size;
};
inline VertexBufferTable g_VertexBuffers = {nullptr, 0};

// A new buffer of `size` zeroed bytes in the first free slot: its index.
int32_t VertexBuffer_Create(int64_t size);
// The buffer with the index, or null.
inline VertexBuffer* VertexBuffer_Get(int32_t index) {
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(g_VertexBuffers.size) ? g_VertexBuffers.slots[index]
                                                                                      : nullptr;
}
// Frees the buffer (data and GPU copy) and empties its slot; false when there is none.
bool VertexBuffer_Delete(int32_t index);
// Number of slots of the table (tests).
int32_t VertexBuffer_TableSize();

// Starts writing from the beginning of the buffer in the format.
void VertexBuffer_Begin(VertexBuffer* buffer, const VertexFormat* format);
// Ends writing: false (nothing changed) while a vertex is partly written. A
// buffer that is not being written keeps its finished format.
bool VertexBuffer_End(VertexBuffer* buffer);

// The checked writers' step: the checks (with their reports) for an element
// of the usage (0: any usage) and type in the buffer's current vertex; the
// place to write it, or null after the report. `wantArgs` is the writer's
// argument count, `name` its built-in name for the order warning.
uint8_t* VertexBuffer_CheckedElement(int32_t index, int argc, int wantArgs, int32_t usage, int32_t type,
                                     const char* name);
// Grows the buffer's data to hold at least `need` bytes.
void VertexBuffer_Grow(VertexBuffer* buffer, int64_t need, int64_t stride);
// The fast writers' step: the place for `bytes` more bytes at the buffer's
// write offset, whether or not it is between begin and end (grown when a
// vertex, or these bytes, would not fit), the element counted; null for an
// index that names no buffer, and for a frozen one, which holds no data.
inline uint8_t* VertexBuffer_FastElement(int32_t index, int32_t bytes) {
    VertexBuffer* vb = VertexBuffer_Get(index);
    if (!vb || vb->frozen) return nullptr;
    const int64_t need = vb->writeOffset + bytes;
    if (vb->capacity < vb->writeOffset + vb->stride || vb->capacity < need) VertexBuffer_Grow(vb, need, vb->stride);
    uint8_t* place = vb->data + vb->writeOffset;
    vb->writeOffset = need;
    if (++vb->elementIndex >= vb->elementCount) {
        vb->elementIndex = 0;
        ++vb->vertexCount;
    }
    return place;
}

// Moves the written vertices into a static GPU buffer and frees the CPU copy;
// false (the buffer unchanged) when that cannot be done.
bool VertexBuffer_Freeze(VertexBuffer* buffer);
// Draws the buffer with the primitive type and texture (null: none).
void VertexBuffer_Submit(VertexBuffer* buffer, int32_t type, GPUTexture* texture);
// The texture a script's texture argument names: a texture slot, -1 for
// none, or a texture value the engine handed out; anything else is none.
GPUTexture* VertexBuffer_ResolveTexture(int64_t value);

// Graphics shut-down: every GPU copy is released and forgotten; frozen
// buffers stay frozen (and draw nothing).
void VertexBuffer_ReleaseAllGPU();
// Frees every buffer and the table.
void VertexBuffer_FreeAll();

// ---------------------------------------------------------------------------
// Copies from binary buffers. The buffer module installs the lookup; until
// then no binary buffer exists.

struct VertexBufferSource {
    const uint8_t* data;
    int64_t used;  // bytes written
    int64_t size;  // bytes of data
    bool wraps;    // reads wrap around the end
};
// Fills `out` for the binary buffer with the index; false when there is none.
using VertexBufferSourceLookup = bool (*)(int32_t buffer, VertexBufferSource* out);
// Installs the lookup (null: none) and returns the previous one.
VertexBufferSourceLookup VertexBuffer_SetSourceLookup(VertexBufferSourceLookup lookup);
bool VertexBuffer_FindSource(int32_t buffer, VertexBufferSource* out);

// A new finished buffer in the format holding the source's written bytes:
// its index, or -1 when it cannot be made.
int32_t VertexBuffer_CreateFromSource(const VertexBufferSource& source, const VertexFormat* format);
// The same with `count` vertices read from `offset` (wrapping for a source
// that wraps); -1 when they do not lie in the source.
int32_t VertexBuffer_CreateFromSourceRange(const VertexBufferSource& source, const VertexFormat* format,
                                           int64_t offset, int64_t count);
