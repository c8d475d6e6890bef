// The built-in image block: where it is and which bytes it covers.
#include "engine/graphics/BuiltinImages.h"

#include <algorithm>

#include "engine/graphics/Texture.h"

namespace {

const uint8_t* g_block = nullptr;
int32_t g_count = 0;
uint64_t g_extent = 0;  // bytes from the block's start to the end of its furthest image

uint32_t Word(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

void BuiltinImage_Init(const uint8_t* block) {
    g_block = block;
    g_count = 0;
    g_extent = 0;
    if (!block) return;
    g_count = static_cast<int32_t>(std::min<uint32_t>(Word(block), INT32_MAX));
    // The images follow the table, so the sum of their sizes alone would
    // stop short of the last one's end.
    for (int32_t i = 0; i < g_count; ++i) {
        const uint8_t* entry = block + 4 + 8 * static_cast<size_t>(i);
        g_extent = std::max<uint64_t>(g_extent, uint64_t{Word(entry + 4)} + Word(entry));
    }
}

int32_t BuiltinImage_Count() { return g_count; }

const uint8_t* BuiltinImage_Data(int32_t index, uint32_t* size) {
    if (size) *size = 0;
    if (!g_block || index < 0 || index >= g_count) return nullptr;
    const uint8_t* entry = g_block + 4 + 8 * static_cast<size_t>(index);
    if (size) *size = Word(entry);
    return g_block + Word(entry + 4);
}

bool BuiltinImage_Contains(const void* pointer) {
    if (!g_block || !pointer) return false;
    const auto p = reinterpret_cast<uintptr_t>(pointer), start = reinterpret_cast<uintptr_t>(g_block);
    return p >= start && p - start < g_extent;
}

int32_t Texture_CreateFromBuiltinImage(int32_t index) {
    uint32_t size = 0;
    const uint8_t* data = BuiltinImage_Data(index, &size);
    return Texture_CreateFromImageData(data, size, false);
}
