// Texture values: handles for the page entries handed to scripts.
//
// A value is (generation << 32) | (record index + kIndexBase): always above
// the slot range, exact as a double, and checked against the record before
// use, so a made-up or stale number never reaches an entry pointer.
#include <cstdint>

#include "engine/graphics/Primitives.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr int64_t kIndexBase = 0x10000;
constexpr uint32_t kGenerationMask = (1u << 20) - 1;  // keeps values below 2^52
constexpr int32_t kEmpty = -1;

struct Record {
    TexturePageEntry* entry;  // null when free
    uint32_t generation;
    int32_t nextFree;
};

struct Table {
    Record* records = nullptr;
    int32_t count = 0;  // records used so far (live or free)
    int32_t capacity = 0;
    int32_t freeHead = kEmpty;
    int32_t live = 0;
    int32_t* hash = nullptr;  // record index per cell, kEmpty when none; by entry address
    uint32_t hashMask = 0;    // cells - 1 (0 while there is no hash)
    // Not reset with the table: values from before a ForgetAll stay dead.
    uint32_t nextGeneration = 1;
};
Table g_table;

uint32_t HashOf(const TexturePageEntry* entry) {
    uint64_t k = uint64_t(reinterpret_cast<uintptr_t>(entry));
    k ^= k >> 29;
    k *= 0x9E3779B97F4A7C15ull;
    return uint32_t(k >> 32);
}

uint32_t NewGeneration() {
    const uint32_t g = g_table.nextGeneration;
    g_table.nextGeneration = (g & kGenerationMask) == kGenerationMask ? 1 : g + 1;
    return g;
}

void HashInsert(int32_t index) {
    uint32_t cell = HashOf(g_table.records[index].entry) & g_table.hashMask;
    while (g_table.hash[cell] != kEmpty) cell = (cell + 1) & g_table.hashMask;
    g_table.hash[cell] = index;
}

// Rebuilds the hash with room for at least `want` live records at half load.
void Rehash(int32_t want) {
    uint32_t cells = 16;
    while (cells < uint32_t(want) * 2) cells <<= 1;
    if (cells - 1 != g_table.hashMask || !g_table.hash) {
        MM_FREE(g_table.hash);
        g_table.hash = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * cells, false));
        g_table.hashMask = cells - 1;
    }
    for (uint32_t i = 0; i < cells; ++i) g_table.hash[i] = kEmpty;
    for (int32_t i = 0; i < g_table.count; ++i)
        if (g_table.records[i].entry) HashInsert(i);
}

int32_t Find(const TexturePageEntry* entry) {
    if (!g_table.hash) return kEmpty;
    uint32_t cell = HashOf(entry) & g_table.hashMask;
    for (;;) {
        const int32_t index = g_table.hash[cell];
        if (index == kEmpty || g_table.records[index].entry == entry) return index;
        cell = (cell + 1) & g_table.hashMask;
    }
}

int64_t ValueOf(int32_t index) {
    return int64_t(g_table.records[index].generation) << 32 | (int64_t(index) + kIndexBase);
}

void Release(int32_t index) {
    Record& r = g_table.records[index];
    r.entry = nullptr;
    r.generation = 0;
    r.nextFree = g_table.freeHead;
    g_table.freeHead = index;
    --g_table.live;
}

}  // namespace

int64_t TextureValue_Of(TexturePageEntry* entry) {
    if (!entry) return -1;
    const int32_t found = Find(entry);
    if (found != kEmpty) return ValueOf(found);

    int32_t index = g_table.freeHead;
    if (index != kEmpty) {
        g_table.freeHead = g_table.records[index].nextFree;
    } else {
        if (g_table.count == g_table.capacity) {
            const int32_t grown = g_table.capacity ? g_table.capacity * 2 : 64;
            g_table.records =
                static_cast<Record*>(MM_REALLOC(g_table.records, sizeof(Record) * size_t(grown)));
            g_table.capacity = grown;
        }
        index = g_table.count++;
    }
    g_table.records[index] = {entry, NewGeneration(), kEmpty};
    ++g_table.live;
    if (!g_table.hash || uint32_t(g_table.live) * 2 > g_table.hashMask + 1)
        Rehash(g_table.live);
    else
        HashInsert(index);
    return ValueOf(index);
}

TexturePageEntry* TextureValue_Entry(int64_t value) {
    if (value < (int64_t(1) << 32)) return nullptr;
    const int64_t index = (value & 0xFFFFFFFFll) - kIndexBase;
    if (index < 0 || index >= g_table.count) return nullptr;
    const Record& r = g_table.records[index];
    if (!r.entry || int64_t(r.generation) != value >> 32) return nullptr;
    return r.entry;
}

void TextureValue_Forget(const TexturePageEntry* first, int32_t count) {
    if (!first || count <= 0 || g_table.live == 0) return;
    // Compared as addresses: the run may be a byte range of a file image.
    const uintptr_t begin = reinterpret_cast<uintptr_t>(first);
    const uintptr_t end = begin + uintptr_t(count) * sizeof(TexturePageEntry);
    bool any = false;
    for (int32_t i = 0; i < g_table.count; ++i) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(g_table.records[i].entry);
        if (g_table.records[i].entry && at >= begin && at < end) {
            Release(i);
            any = true;
        }
    }
    if (any) Rehash(g_table.live);
}

void TextureValue_ForgetAll() {
    MM_FREE(g_table.records);
    MM_FREE(g_table.hash);
    const uint32_t generation = g_table.nextGeneration;
    g_table = Table{};
    g_table.nextGeneration = generation;
}
