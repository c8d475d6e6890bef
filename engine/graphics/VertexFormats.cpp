// The vertex format table, its builder and the byte-order swap.
#include "engine/graphics/VertexFormats.h"

#include <utility>

#include "engine/platform/Hash.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Owns the finished formats by id, while g_building holds the one still being assembled, which no
// lookup or delete by id can reach until the end inserts it. Finding, deleting and freeing must
// keep g_lastFound in step with the table, since it is a bare pointer into it.
Hash<VertexFormat> g_formats(128);
VertexFormat* g_lastFound = nullptr;  // the one-entry lookup cache
VertexFormat* g_building = nullptr;
uint32_t g_nextBit = 0;  // 1 after a begin, doubled per element, 0 after 32 or an end
int32_t g_endedCount = 0;

void FreeFormat(VertexFormat* format) {
    VertexFormat_FreeElements(format);
    MM_FREE(format->elements);
    MM_FREE(format);
}

// Counts 4-byte words, so a 12-byte Float3 has 3. An unknown type has size 0 and thus no
// components.
int32_t ComponentCount(int32_t type) { return VertexFormat_TypeSize(type) / 4; }

}  // namespace

int32_t VertexFormat_TypeSize(int32_t type) {
    return (type >= kVertexType_Float1 && type <= kVertexType_UByte4) ? VertexType_Size(type) : 0;
}

bool VertexFormat_Building() { return g_building != nullptr; }

bool VertexFormat_Begin() {
    if (g_building) return false;
    // The fields are not set one by one, and adding an element reads count, byteSize and the
    // masks, so the struct must start out zeroed.
    g_building = static_cast<VertexFormat*>(MM_ALLOC(sizeof(VertexFormat), true));
    g_nextBit = 1;
    return true;
}

bool VertexFormat_AddElement(int32_t type, int32_t usage) {
    VertexFormat* f = g_building;
    // g_nextBit doubles as the capacity limit: it is 0 once all 32 bits of the mask are used.
    if (!f || g_nextBit == 0) return false;
    f->elements = static_cast<VertexElement*>(
        MM_REALLOC(f->elements, sizeof(VertexElement) * static_cast<size_t>(f->count + 1)));
    const int32_t offset = f->byteSize;
    // The old byte size is the new element's offset. A Float2 and then a 4-byte colour get offsets
    // 0 and 8 and bits 1 and 2, leaving a size of 12 and a bitMask of 3.
    f->elements[f->count] = VertexElement{offset, type, usage, g_nextBit};
    ++f->count;
    f->bitMask |= g_nextBit;
    f->byteSize = offset + VertexFormat_TypeSize(type);
    // The mask keeps the shift below 32, where a larger one would be undefined.
    f->usageMask |= 1u << (usage & 31);
    g_nextBit <<= 1;  // 0 after the 32nd element
    return true;
}

int32_t VertexFormat_End() {
    VertexFormat* f = g_building;
    if (!f) return -1;
    f->id = kVertexFormatFirstId | g_endedCount;
    // Does not fall when a format is deleted, so the next format does not take over a deleted
    // one's number.
    ++g_endedCount;
    g_formats.Insert(f->id, f);
    VertexFormat_BuildInputElements(f);
    g_building = nullptr;
    g_nextBit = 0;
    return f->id;
}

VertexFormat* VertexFormat_Find(int32_t id) {
    // The cached id is read through the pointer, so the format must still be alive. A failed
    // lookup clears the cache.
    if (g_lastFound && g_lastFound->id == id) return g_lastFound;
    g_lastFound = g_formats.Find(id);
    return g_lastFound;
}

void VertexFormat_Delete(uint32_t id) {
    Batch_Flush();  // queued vertices may still be laid out by this format
    const int32_t key = static_cast<int32_t>(id);
    VertexFormat* f = g_formats.Find(key);
    if (!f) return;
    // Must happen before the free, or the next find would read the id of a released format.
    if (g_lastFound == f) g_lastFound = nullptr;
    g_formats.Delete(key);
    FreeFormat(f);
}

int32_t VertexFormat_Count() { return g_formats.Count(); }

void VertexFormat_FreeAll() {
    Batch_Flush();
    HashIterator it;
    for (VertexFormat* f = g_formats.IteratorFirst(&it); f; f = Hash<VertexFormat>::IteratorStep(&it)) {
        VertexFormat_FreeElements(f);
        MM_FREE(f->elements);
        f->elements = nullptr;
    }
    g_formats.Free(kHashClearFree);
    g_lastFound = nullptr;
    // The unfinished format is not in the table, so the loop above misses it and it is freed here.
    if (g_building) FreeFormat(g_building);
    g_building = nullptr;
    g_nextBit = 0;
    g_endedCount = 0;
}

void VertexFormat_ByteSwap(const VertexFormat* format, void* data, int32_t count, int32_t start, int32_t size,
                           bool wrap) {
    if (!format || !data || (size < 0 && wrap)) return;
    // A format without elements has no components; nothing to swap and no
    // stride to divide by.
    const int64_t stride = format->byteSize;
    if (stride <= 0 || count <= 0 || start < 0) return;
    auto* bytes = static_cast<uint8_t*>(data);
    int64_t n = count;
    int64_t first = start;
    int64_t modulus = 0;  // 0: positions are plain offsets
    if (wrap) {
        if (size == 0) return;
        // Under wrapping, at most the whole vertices that fit in the buffer are swapped, so none
        // is swapped twice back to its old order: size 100 and stride 12 allow 8.
        if (stride * n > size) n = size / stride;
        if (first + stride * n > size) {
            first %= size;
            modulus = size;
        }
    } else if (size >= 0 && first + stride * n > size) {
        // Keeps whole vertices only: size 100, start 40 and stride 20 leave 3. A start past the
        // end gives no positive count, so the loop does not run. A negative size skips this limit.
        n = (size - first) / stride;
    }
    auto at = [&](int64_t position) -> uint8_t& { return bytes[modulus ? position % modulus : position]; };
    for (int64_t i = 0; i < n; ++i) {
        const int64_t vertex = first + i * stride;
        for (int32_t e = 0; e < format->count; ++e) {
            const VertexElement& element = format->elements[e];
            const int32_t components = ComponentCount(element.type);
            for (int32_t c = 0; c < components; ++c) {
                // Reverses each 4-byte word by exchanging its outer and inner pairs. With a
                // modulus of 100 and p = 98, the word is bytes 98, 99, 0 and 1, so 98 trades with
                // 1 and 99 with 0.
                const int64_t p = vertex + element.offset + 4 * c;
                std::swap(at(p), at(p + 3));
                std::swap(at(p + 1), at(p + 2));
            }
        }
    }
}
