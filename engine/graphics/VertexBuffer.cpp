// Script vertex buffers: the table, the element writers, freeze and submit.
#include "engine/graphics/VertexBuffer.h"

#include <algorithm>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Keeps script vertex buffers as records in a growing slot table and turns them into draws. A
// buffer is filled between VertexBuffer_Begin and VertexBuffer_End, one element at a time through
// VertexBuffer_CheckedElement, or is made complete in one go from a binary buffer. Submitting
// copies the finished bytes into the shared batch, while a frozen buffer has given up its CPU
// bytes and is drawn from its GPU chunk. The table owns the records, and each record owns its data
// and its chunk.
VertexBufferSourceLookup g_sourceLookup = nullptr;

constexpr int32_t kNoFormat = -1;

// The texture slot range: values in it name slots, never page entries.
constexpr int64_t kLastSlotValue = 16384;

// Leaves `frozen` set, so a buffer that lost its chunk still refuses writes in
// VertexBuffer_CheckedElement.
void FreeChunk(VertexBuffer* vb) {
    if (!vb->chunk) return;
    VertexBuffer_ReleaseGPU(vb->chunk);
    MM_FREE(vb->chunk);
    vb->chunk = nullptr;
}

// A slot for a new record: the first empty one, else the first of a grown table.
int32_t FreeSlot() {
    VertexBufferTable& t = g_VertexBuffers;
    for (int32_t i = 0; i < t.size; ++i)
        if (!t.slots[i]) return i;
    const int32_t first = t.size;
    // Sizes run 32, 64, 128: with 32 slots all taken the table grows to 64 and index 32 is
    // returned.
    const int32_t grown = t.size == 0 ? 32 : t.size * 2;
    t.slots = static_cast<VertexBuffer**>(MM_REALLOC(t.slots, sizeof(VertexBuffer*) * static_cast<size_t>(grown)));
    // The reallocated tail holds no defined values, and the scan above takes null to mean empty.
    for (int32_t i = first; i < grown; ++i) t.slots[i] = nullptr;
    t.size = grown;
    return first;
}

VertexBuffer* NewRecord(int64_t capacity, int32_t* outIndex) {
    const int32_t index = FreeSlot();
    auto* vb = static_cast<VertexBuffer*>(MM_ALLOC(sizeof(VertexBuffer), true));
    vb->data = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(capacity), true));
    vb->capacity = capacity;
    // Set by hand because the marker is -1: a zero here would pass for a format being built.
    vb->buildingFormat = kNoFormat;
    vb->format = kNoFormat;
    // Stored through the table again, since FreeSlot may have moved the slot array.
    g_VertexBuffers.slots[index] = vb;
    *outIndex = index;
    return vb;
}

// Vertices of the finished contents that were written whole: a count the
// fast writers or a format change left larger never reads past the bytes.
int32_t WrittenVertices(const VertexBuffer* vb, int32_t stride) {
    if (stride <= 0) return 0;
    // With vertexCount 10, writeOffset 100 and a stride of 24, only 100 / 24 = 4 vertices are
    // drawn.
    return static_cast<int32_t>(std::min<int64_t>(vb->vertexCount, vb->writeOffset / stride));
}

// Vertices per primitive of the list types a big buffer is drawn as; 0 for
// the types it is not drawn as.
int32_t ListGroup(int32_t type) {
    // Lists can be cut between primitives because these share no vertices; strips and fans do, so
    // they get 0.
    switch (type) {
        case kPrim_PointList: return 1;
        case kPrim_LineList: return 2;
        case kPrim_TriangleList: return 3;
        default: return 0;
    }
}

void CopyToBatch(int32_t type, GPUTexture* texture, int32_t format, const uint8_t* from, int32_t count,
                 int32_t stride) {
    void* to = Batch_AllocVertices(type, texture, format, count);
    if (to) std::memcpy(to, from, static_cast<size_t>(count) * static_cast<size_t>(stride));
}

}  // namespace

// ---------------------------------------------------------------------------
// The table

int32_t VertexBuffer_Create(int64_t size) {
    int32_t index = -1;
    NewRecord(size, &index);
    return index;
}

// Emptying the slot lets FreeSlot hand the same index to a later buffer.
bool VertexBuffer_Delete(int32_t index) {
    VertexBuffer* vb = VertexBuffer_Get(index);
    if (!vb) return false;
    FreeChunk(vb);
    MM_FREE(vb->data);
    MM_FREE(vb);
    g_VertexBuffers.slots[index] = nullptr;
    return true;
}

int32_t VertexBuffer_TableSize() { return g_VertexBuffers.size; }

void VertexBuffer_ReleaseAllGPU() {
    for (int32_t i = 0; i < g_VertexBuffers.size; ++i)
        if (g_VertexBuffers.slots[i]) FreeChunk(g_VertexBuffers.slots[i]);
}

// The records go before the slot array, as VertexBuffer_Delete reads and clears its slot. The
// reset size makes the next creation start again at 32 slots.
void VertexBuffer_FreeAll() {
    for (int32_t i = 0; i < g_VertexBuffers.size; ++i) VertexBuffer_Delete(i);
    MM_FREE(g_VertexBuffers.slots);
    g_VertexBuffers = VertexBufferTable{nullptr, 0};
}

// ---------------------------------------------------------------------------
// Writing

// The capacity grows by half plus a vertex, or to `need` when that is more.
void VertexBuffer_Grow(VertexBuffer* vb, int64_t need, int64_t stride) {
    // Capacity 100, stride 24 and need 120 give max(100 + 50 + 24, 120) = 174. The stride term
    // matters for tiny capacities, where half adds little or nothing. The bytes may move, so
    // element pointers handed out earlier no longer hold.
    const int64_t grown = std::max(vb->capacity + vb->capacity / 2 + stride, need);
    vb->data = static_cast<uint8_t*>(MM_REALLOC(vb->data, static_cast<size_t>(grown)));
    vb->capacity = grown;
}

// Drops the old contents but keeps their allocation for reuse. `format` stays as it was until
// VertexBuffer_End replaces it.
void VertexBuffer_Begin(VertexBuffer* vb, const VertexFormat* format) {
    vb->writeOffset = 0;
    vb->vertexCount = 0;
    vb->mask = 0;
    vb->elementIndex = 0;
    vb->buildingFormat = format->id;
    vb->elementCount = format->count;
    vb->stride = format->byteSize;
}

bool VertexBuffer_End(VertexBuffer* vb) {
    // A non-zero mask means a vertex is only partly written. The buffer then stays in building
    // state, so the absent elements can still be supplied.
    if (vb->mask != 0) return false;
    if (vb->buildingFormat != kNoFormat) vb->format = vb->buildingFormat;
    vb->buildingFormat = kNoFormat;
    return true;
}

// Claims the next unwritten element of the wanted type in the current vertex and returns the place
// where the caller must store its value. The claim that completes a vertex also counts it and
// advances writeOffset, before the caller has stored anything.
uint8_t* VertexBuffer_CheckedElement(int32_t index, int argc, int wantArgs, int32_t usage, int32_t type,
                                     const char* name) {
    if (argc != wantArgs) {
        Error_Report("VERTEX BUILDER: Illegal argument count", true);
        return nullptr;
    }
    VertexBuffer* vb = VertexBuffer_Get(index);
    if (!vb || vb->frozen) {
        Error_Report("VERTEX BUILDER: Illegal vertex buffer specified.", true);
        return nullptr;
    }
    if (vb->buildingFormat == kNoFormat) {
        Error_Report("VERTEX BUILDER: Must use vertex_begin() before writing to buffer", true);
        return nullptr;
    }
    const VertexFormat* f = VertexFormat_Find(vb->buildingFormat);
    if (!f) {
        Error_Report("VERTEX BUILDER: vertex format invalid\n\n", true);
        return nullptr;
    }
    // Room for the whole vertex is made before any element is placed, so each offset inside it
    // fits. With writeOffset 48, a 24-byte format and capacity 64, the need is 72 and the buffer
    // grows.
    if (vb->capacity < vb->writeOffset + f->byteSize) VertexBuffer_Grow(vb, vb->writeOffset + f->byteSize, f->byteSize);

    bool kindSeen = false;
    for (int32_t i = 0; i < f->count; ++i) {
        const VertexElement& e = f->elements[i];
        // Usage 0 accepts the type under any usage.
        if (e.type != type || (usage != 0 && e.usage != usage)) continue;
        // An element already filled is passed over, so in a format with two like elements the
        // first call fills the first and the second call the other.
        if (vb->mask & e.bit) {
            kindSeen = true;
            continue;
        }
        vb->mask |= e.bit;
        // Order is only warned about, since the place comes from the element's own offset. Writing
        // the third element first gives two warnings, one for each earlier element still open.
        if (usage != 0) {
            for (int32_t j = 0; j < i; ++j)
                if (!(vb->mask & f->elements[j].bit))
                    Console_Debug()->Output(
                        "warning - %s - vertex buffer is being filled out of order, should be filled in same order "
                        "as format declaration\n",
                        name);
        }
        // Taken before writeOffset moves on below; afterwards it would point into the next vertex.
        uint8_t* place = vb->data + vb->writeOffset + e.offset;
        if (vb->mask == f->bitMask) {
            vb->mask = 0;
            ++vb->vertexCount;
            vb->writeOffset += f->byteSize;
        }
        return place;
    }
    Error_Report(kindSeen ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                          : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n",
                 true);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Freeze and submit

bool VertexBuffer_Freeze(VertexBuffer* vb) {
    // Uses the format set by the last successful end, not one still being built. The early
    // failures leave the record unfrozen with its data intact.
    const VertexFormat* f = VertexFormat_Find(vb->format);
    if (!vb->data || !f || f->byteSize <= 0) return false;
    auto* chunk = VertexBufferChunk_Init(static_cast<VertexBufferChunk*>(MM_ALLOC(sizeof(VertexBufferChunk), false)));
    if (!VertexBufferChunk_Create(chunk, vb->format, vb->vertexCount, 0)) {
        VertexBuffer_ReleaseGPU(chunk);
        MM_FREE(chunk);
        return false;
    }
    // The smaller of the two limits keeps the upload within both the bytes written and the
    // vertices counted: 10 vertices of 24 bytes with writeOffset 200 upload 200 bytes, not 240.
    const int64_t bytes = std::min<int64_t>(vb->writeOffset, int64_t(vb->vertexCount) * f->byteSize);
    VertexBufferChunk_Upload(chunk, vb->data, static_cast<uint32_t>(bytes));
    vb->chunk = chunk;
    vb->frozen = 1;
    MM_FREE(vb->data);
    vb->data = nullptr;
    return true;
}

void VertexBuffer_Submit(VertexBuffer* vb, int32_t type, GPUTexture* texture) {
    if (vb->frozen) {
        // Drawn from its static buffer, never as a fan; after the GPU copies
        // were released there is nothing left to draw.
        if (type == kPrim_TriangleFan) return;
        // Freezing freed `data`, so this second attempt fails on its null check and the draw is
        // skipped.
        if (!vb->chunk && !VertexBuffer_Freeze(vb)) return;
        Batch_DrawVertexBuffer(type, vb->vertexCount, 0, vb->format, texture, vb->chunk);
        return;
    }
    const VertexFormat* f = VertexFormat_Find(vb->format);
    if (!f) {
        Error_Report("vertex_submit: vertex format invalid", true);
        return;
    }
    if (!Shader_Current() && !Batch_FormatHasPositionColour(f->usageMask)) {
        Error_Report(
            "vertex_submit: vertex format not supported by fixed function emulation (at a minimum you need position "
            "and colour)",
            true);
        return;
    }
    const int32_t stride = f->byteSize;
    const int32_t count = WrittenVertices(vb, stride);
    if (count <= 0 || !vb->data) return;
    // Small enough for one batch: any primitive type passes here, and only larger buffers depend
    // on ListGroup.
    if (int64_t(stride) * count < kVertexSubmitMaxBytes && count < kVertexSubmitMaxVertices) {
        CopyToBatch(type, texture, vb->format, vb->data, count, stride);
        return;
    }
    const int32_t group = ListGroup(type);
    if (group == 0) return;
    // Rounded down to whole primitives so that no line or triangle is split: a limit of 1000
    // vertices gives pieces of 999 for triangles.
    const int32_t piece =
        static_cast<int32_t>(std::min<int64_t>(kVertexSubmitMaxBytes / stride, kVertexSubmitMaxVertices)) / group *
        group;
    // A stride above the byte limit gives 0, with which the loop below would never advance.
    if (piece <= 0) return;
    for (int32_t first = 0; first < count; first += piece) {
        // Each piece is a batch of its own.
        Batch_Flush();
        const int32_t n = std::min(piece, count - first);
        CopyToBatch(type, texture, vb->format, vb->data + static_cast<size_t>(first) * static_cast<size_t>(stride), n,
                    stride);
    }
}

// Plain slot numbers and texture values cannot collide: a value carries a generation of at least 1
// above bit 32, far beyond INT32_MAX.
GPUTexture* VertexBuffer_ResolveTexture(int64_t value) {
    if (value == -1) return nullptr;
    if (value >= 0 && value <= INT32_MAX && Texture_Exists(int32_t(value))) return Texture_GetHandle(int32_t(value));
    if (value >= 0 && value <= kLastSlotValue) return nullptr;
    // Yields null for a value whose entry was forgotten; the slot the entry names must also still
    // exist.
    const TexturePageEntry* entry = TextureValue_Entry(value);
    if (!entry || !Texture_Exists(entry->texture)) return nullptr;
    return Texture_GetHandle(entry->texture);
}

// ---------------------------------------------------------------------------
// Copies from binary buffers

VertexBufferSourceLookup VertexBuffer_SetSourceLookup(VertexBufferSourceLookup lookup) {
    // Returns the former lookup so that a caller can put it back.
    const VertexBufferSourceLookup previous = g_sourceLookup;
    g_sourceLookup = lookup;
    return previous;
}

bool VertexBuffer_FindSource(int32_t buffer, VertexBufferSource* out) {
    return g_sourceLookup && out && g_sourceLookup(buffer, out);
}

// Copies the used bytes into a finished, unfrozen buffer that needs no begin or end. With used
// 100, size 64 and a 24-byte format, 64 bytes are copied and 2 vertices counted; the 16 left over
// stay in writeOffset but are not drawn.
int32_t VertexBuffer_CreateFromSource(const VertexBufferSource& source, const VertexFormat* format) {
    if (!format || format->byteSize <= 0 || source.size < 0) return -1;
    const int64_t bytes = std::clamp<int64_t>(source.used, 0, source.size);
    if (bytes > 0 && !source.data) return -1;
    int32_t index = -1;
    VertexBuffer* vb = NewRecord(std::max(bytes, kVertexBufferMinSize), &index);
    if (bytes > 0) std::memcpy(vb->data, source.data, static_cast<size_t>(bytes));
    vb->vertexCount = static_cast<int32_t>(bytes / format->byteSize);
    vb->writeOffset = bytes;
    vb->format = format->id;
    return index;
}

// Every check comes before NewRecord, so a refused range takes no slot.
int32_t VertexBuffer_CreateFromSourceRange(const VertexBufferSource& source, const VertexFormat* format,
                                           int64_t offset, int64_t count) {
    if (!format || format->byteSize <= 0 || count < 0 || count > INT32_MAX || source.size < 0) return -1;
    // 64 bits: a stride of at most 32 four-float elements times a count that fits 31 bits.
    const int64_t bytes = int64_t(format->byteSize) * count;
    if (bytes > INT32_MAX) return -1;
    if (bytes > 0 && (!source.data || source.size == 0)) return -1;
    if (source.wraps) {
        // The double modulo brings negative offsets into range: -30 in a source of 100 gives 70.
        if (source.size > 0) offset = ((offset % source.size) + source.size) % source.size;
    } else if (offset < 0 || offset > source.size || bytes > source.size - offset) {
        // Comparing with the space left after offset, instead of adding offset and bytes, avoids
        // an overflowing sum.
        return -1;
    }
    int32_t index = -1;
    VertexBuffer* vb = NewRecord(std::max(bytes, kVertexBufferMinSize), &index);
    // A wrapping source is read on from its start where the range passes its end.
    for (int64_t done = 0; done < bytes;) {
        // From offset 70 in a source of 100, a range of 150 bytes is copied as 30, 100 and 20. An
        // empty source cannot reach this division, as it was refused above for any non-zero
        // length.
        const int64_t at = (offset + done) % source.size;
        const int64_t n = std::min(bytes - done, source.size - at);
        std::memcpy(vb->data + done, source.data + at, static_cast<size_t>(n));
        done += n;
    }
    vb->vertexCount = static_cast<int32_t>(count);
    vb->writeOffset = bytes;
    vb->format = format->id;
    return index;
}
