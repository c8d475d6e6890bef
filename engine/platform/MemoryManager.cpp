// The engine's allocator: size-class pools for small blocks, guarded heap
// blocks for the rest, and a registry of live heap blocks so that a double
// free or a pointer we never handed out is reported instead of corrupting the heap.
#include "engine/platform/MemoryManager.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/platform/Fatal.h"
#include "engine/platform/Mutex.h"

namespace {

// Free pool elements of 16 bytes or more carry this mark (xor their address)
// in their second word, so giving one back twice is caught.
constexpr uintptr_t kFreeMark = 0x5eed'f4ee'dead'b10cULL;
// The free-list link of a pool element is stored xor this cookie, so that a
// stale pointer written by a caller is not taken for a link.
constexpr uintptr_t kLinkCookie = 0x9e37'79b9'7f4a'7c15ULL;
constexpr uint8_t kPageFill = 0x78;

inline void* DecodeLink(const void* element) {
    return reinterpret_cast<void*>(*static_cast<const uintptr_t*>(element) ^ kLinkCookie);
}
inline void EncodeLink(void* element, void* next) {
    *static_cast<uintptr_t*>(element) = reinterpret_cast<uintptr_t>(next) ^ kLinkCookie;
}

// ---------------------------------------------------------------------------
// Page table: sorted (start, end) ranges of the registered pools' pages.

struct PageRange {
    uintptr_t start;
    uintptr_t end;  // inclusive
};

struct PageTable {
    PageRange* entries = nullptr;
    int count = 0;
    int capacity = 0;

    void Insert(uintptr_t start, uintptr_t end) {
        if (count == capacity) {
            int newCap = capacity ? capacity + capacity / 2 : 16;
            auto* grown = static_cast<PageRange*>(std::realloc(entries, sizeof(PageRange) * static_cast<size_t>(newCap)));
            if (!grown) {
                Fatal_Report("Memory manager: cannot grow the page table\n");
                return;
            }
            entries = grown;
            capacity = newCap;
        }
        int i = 0;
        while (i < count && entries[i].start < start) ++i;
        std::memmove(&entries[i + 1], &entries[i], sizeof(PageRange) * static_cast<size_t>(count - i));
        entries[i] = {start, end};
        ++count;
    }

    // The page holding p, or nullptr.
    // Branch-free search for the greatest start not above p.
    const PageRange* Find(uintptr_t p) const {
        if (count == 0 || p < entries[0].start) return nullptr;
        const PageRange* base = entries;
        int n = count;
        while (n > 1) {
            int half = n >> 1;
            base = (base[half].start <= p) ? base + half : base;
            n -= half;
        }
        return p <= base->end ? base : nullptr;
    }
};

// ---------------------------------------------------------------------------
// Registry of live heap blocks, keyed by the caller's pointer. A slot holds
// the key alone (0 marks an empty one): where the block starts and the size
// asked for are in its header, so the table stays small enough to keep its
// probes in cache.

struct LargeRegistry {
    uintptr_t* slots = nullptr;
    size_t mask = 0;
    size_t count = 0;

    static size_t HashOf(uintptr_t key) { return static_cast<size_t>((key >> 4) * 0x9e3779b97f4a7c15ULL >> 20); }

    uintptr_t* Find(uintptr_t key) const {
        if (!slots || key == 0) return nullptr;  // 0 marks an empty slot, never a block
        for (size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
            if (slots[i] == key) return &slots[i];
            if (slots[i] == 0) return nullptr;
        }
    }

    bool Grow() {
        size_t newCap = slots ? (mask + 1) * 2 : 1024;
        auto* fresh = static_cast<uintptr_t*>(std::calloc(newCap, sizeof(uintptr_t)));
        if (!fresh) return false;
        uintptr_t* old = slots;
        size_t oldCap = slots ? mask + 1 : 0;
        slots = fresh;
        mask = newCap - 1;
        for (size_t i = 0; i < oldCap; ++i)
            if (old[i]) Place(old[i]);
        std::free(old);
        return true;
    }

    void Place(uintptr_t key) {
        size_t i = HashOf(key) & mask;
        while (slots[i]) i = (i + 1) & mask;
        slots[i] = key;
    }

    bool Add(uintptr_t key) {
        if ((count + 1) * 2 > (slots ? mask + 1 : 0) && !Grow()) return false;
        Place(key);
        ++count;
        return true;
    }

    // Removes the key at e, shifting later probes back so lookups need no tombstones.
    void Remove(uintptr_t* e) {
        size_t i = static_cast<size_t>(e - slots);
        size_t j = i;
        for (;;) {
            j = (j + 1) & mask;
            if (slots[j] == 0) break;
            size_t home = HashOf(slots[j]) & mask;
            // Move slot j back into the hole at i when its home is not in (i, j].
            bool between = (i <= j) ? (home > i && home <= j) : (home > i || home <= j);
            if (!between) {
                slots[i] = slots[j];
                i = j;
            }
        }
        slots[i] = 0;
        --count;
    }
};

// Where the heap block of a registered pointer starts. An aligned block's
// pointer has the alignment marker and its offset just before it; any other
// pointer sits right after its header, whose last two words are 0.
inline uintptr_t BaseOf(uintptr_t key) {
    const auto* words = reinterpret_cast<const uint32_t*>(key);
    if (words[-2] == MemoryManager::kAlignMarker && (words[-1] & 0x80000000u) != 0)
        return key - (words[-1] & 0x7fffffffu) - MemoryManager::kHeaderBytes;
    return key - MemoryManager::kHeaderBytes;
}

// The size the caller asked for: in the header's full-size word, or for an
// aligned block in the header's last two words (the padded size stays in the
// full-size word).
inline size_t SizeOf(uintptr_t key, uintptr_t base) {
    const auto* words = reinterpret_cast<const uint32_t*>(base);
    uint64_t size;
    std::memcpy(&size, words + (base + MemoryManager::kHeaderBytes == key ? 4 : 6), sizeof size);
    return static_cast<size_t>(size);
}

// ---------------------------------------------------------------------------

constexpr int kPoolCount = 8;

struct State {
    PageTable pages;
    // The pool page that held the last block looked up, and its pool: blocks
    // are mostly freed near where the last one was. Pages of registered pools
    // are never given back, so the range stays theirs.
    uintptr_t lastPageStart = UINTPTR_MAX;
    uintptr_t lastPageEnd = 0;
    CBucketBase* lastPagePool = nullptr;
    LargeRegistry large;
    CBucketBase* pools[kPoolCount] = {};
    bool poolsBuilt = false;
    int64_t totalBytes = 0;
    int64_t totalBlocks = 0;
    MemoryManager::OutOfMemoryHandler oom = nullptr;
    size_t lastFailedSize = 0;
    size_t testFailureSize = 0;
    size_t workerFailureSize = 0;
    bool workerEndingFormOnly = false;  // the worker seam fails only the form that ends the process
    bool testFailures = false;  // either failure size is set
};

constinit State g_state;

constinit CBucket<8, 131072, true> g_pool8;
constinit CBucket<16, 262144, true> g_pool16;
constinit CBucket<32, 262144, true> g_pool32;
constinit CBucket<64, 524288, true> g_pool64;
constinit CBucket<128, 524288, true> g_pool128;
constinit CBucket<256, 1048576, true> g_pool256;
constinit CBucket<512, 2097152, true> g_pool512;
constinit CBucket<16384, 262144, true> g_pool16k;

void BuildPools() {
    CBucketBase* pools[kPoolCount] = {&g_pool8, &g_pool16, &g_pool32, &g_pool64,
                                      &g_pool128, &g_pool256, &g_pool512, &g_pool16k};
    for (int i = 0; i < kPoolCount; ++i) {
        g_state.pools[i] = pools[i];
        pools[i]->Init();
    }
    g_state.poolsBuilt = true;
}

// Pool serving a request, or nullptr for a heap block.
inline CBucketBase* PoolFor(size_t size) {
    if constexpr (!MemoryManager::kPoolsEnabled) {
        return nullptr;
    } else {
        if (size <= 512) {
            if (!g_state.poolsBuilt) BuildPools();
            int cls = size <= 8 ? 0 : (64 - __builtin_clzll(size - 1)) - 3;
            return g_state.pools[cls];
        }
        if (size == 16384) {
            if (!g_state.poolsBuilt) BuildPools();
            return g_state.pools[7];
        }
        return nullptr;
    }
}

// The registered pool whose page holds p, or nullptr.
inline CBucketBase* OwningPool(const void* p) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (at >= g_state.lastPageStart && at <= g_state.lastPageEnd) return g_state.lastPagePool;
    if (!g_state.pages.count) return nullptr;
    const PageRange* r = g_state.pages.Find(at);
    if (!r) return nullptr;
    CBucketBase* pool = *reinterpret_cast<CBucketBase* const*>(r->start + sizeof(void*));
    g_state.lastPageStart = r->start;
    g_state.lastPageEnd = r->end;
    g_state.lastPagePool = pool;
    return pool;
}

void* AllocLarge(size_t size, bool clear) {
    if (size > SIZE_MAX - MemoryManager::kHeaderBytes) return nullptr;
    void* raw = clear ? std::calloc(1, size + MemoryManager::kHeaderBytes) : std::malloc(size + MemoryManager::kHeaderBytes);
    if (!raw) return nullptr;
    auto* words = static_cast<uint32_t*>(raw);
    words[0] = 0;
    words[1] = static_cast<uint32_t>(size);
    words[2] = MemoryManager::kGuard1;
    words[3] = MemoryManager::kGuard2;
    *reinterpret_cast<uint64_t*>(words + 4) = size;  // the full size on 64-bit
    words[6] = words[7] = 0;
    void* user = static_cast<char*>(raw) + MemoryManager::kHeaderBytes;
    if (!g_state.large.Add(reinterpret_cast<uintptr_t>(user))) {
        std::free(raw);
        return nullptr;
    }
    g_state.totalBytes += static_cast<int64_t>(size);
    g_state.totalBlocks += 1;
    return user;
}

void* AllocInternal(size_t size, bool clear) {
    if (CBucketBase* pool = PoolFor(size)) return pool->AllocLocked(clear);
    return AllocLarge(size, clear);
}

bool GuardsIntact(uintptr_t base) {
    const auto* words = reinterpret_cast<const uint32_t*>(base);
    return words[2] == MemoryManager::kGuard1 && words[3] == MemoryManager::kGuard2;
}

void FreeLarge(uintptr_t* e, const void* block) {
    const uintptr_t base = BaseOf(*e);
    const size_t size = SizeOf(*e, base);
    if (!GuardsIntact(base))
        Fatal_Report("Memory manager: guard overwritten before block %p of %zu bytes\n", block, size);
    g_state.totalBytes -= static_cast<int64_t>(size);
    g_state.totalBlocks -= 1;
    g_state.large.Remove(e);
    auto* words = reinterpret_cast<uint32_t*>(base);
    words[2] = words[3] = 0;  // a stale copy of the pointer no longer looks like a block
    std::free(reinterpret_cast<void*>(base));
}

}  // namespace

// ---------------------------------------------------------------------------
// Pools

void CBucketBase::Init() {
    m_pages = nullptr;
    m_freeList = nullptr;
    m_used = 0;
    m_free = 0;
}

bool CBucketBase::Grow() {
    const size_t blockBytes = m_pageBytes + m_elementSize + kBucketPageHeader;
    auto* page = static_cast<unsigned char*>(std::malloc(blockBytes));
    if (!page) return false;
    std::memset(page + sizeof(void*), kPageFill, blockBytes - sizeof(void*));
    *reinterpret_cast<void**>(page) = m_pages;
    *reinterpret_cast<CBucketBase**>(page + sizeof(void*)) = this;
    m_pages = page;
    const uintptr_t start = reinterpret_cast<uintptr_t>(page);
    if (m_registered) g_state.pages.Insert(start, start + blockBytes - 1);
    // First element: the first multiple of the element size past the header.
    uintptr_t first = (start + kBucketPageHeader + m_elementSize) & ~(uintptr_t)(m_elementSize - 1);
    const size_t n = m_pageBytes / m_elementSize - 1;
    // Push in reverse so elements come out in address order.
    for (size_t i = n; i-- > 0;) {
        void* e = reinterpret_cast<void*>(first + i * m_elementSize);
        EncodeLink(e, m_freeList);
        if (m_elementSize >= 16) static_cast<uintptr_t*>(e)[1] = kFreeMark ^ reinterpret_cast<uintptr_t>(e);
        m_freeList = e;
    }
    m_free += static_cast<int64_t>(n);
    return true;
}

void* CBucketBase::Alloc(bool clear) {
    MemoryManagerLock lock;
    return AllocLocked(clear);
}

void* CBucketBase::AllocLocked(bool clear) {
    if constexpr (!MemoryManager::kPoolsEnabled) {
        // Sanitizer build: one heap block per element, so use-after-free is seen.
        void* e = std::aligned_alloc(m_elementSize, m_elementSize);
        if (!e) return nullptr;
        if (clear) std::memset(e, 0, m_elementSize);
        ++m_used;
        return e;
    }
    if (!m_freeList && !Grow()) return nullptr;
    void* e = m_freeList;
    m_freeList = DecodeLink(e);
    --m_free;
    ++m_used;
    if (clear) {
        std::memset(e, 0, m_elementSize);
    } else {
        // A live block carries neither a free mark nor what decodes as a link,
        // even where the caller writes only part of it.
        static_cast<uintptr_t*>(e)[m_elementSize >= 16 ? 1 : 0] = 0;
    }
    return e;
}

bool CBucketBase::Contains(const void* ptr) const {
    const uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
    const size_t blockBytes = m_pageBytes + m_elementSize + kBucketPageHeader;
    for (void* page = m_pages; page; page = *static_cast<void**>(page)) {
        const uintptr_t start = reinterpret_cast<uintptr_t>(page);
        if (p >= start && p < start + blockBytes) return true;
    }
    return false;
}

bool CBucketBase::Release(void* element) {
    MemoryManagerLock lock;
    return ReleaseLocked(element);
}

bool CBucketBase::ReleaseLocked(void* element) {
    if constexpr (!MemoryManager::kPoolsEnabled) {
        if (!element) return false;
        std::free(element);
        --m_used;
        return true;
    }
    const uintptr_t p = reinterpret_cast<uintptr_t>(element);
    if (!m_registered && !Contains(element)) return false;
    if (p & (m_elementSize - 1)) {
        Fatal_Report("Memory manager: %p is not the start of a pool block\n", element);
        return false;
    }
    if (m_elementSize >= 16) {
        if (static_cast<uintptr_t*>(element)[1] == (kFreeMark ^ p)) {
            Fatal_Report("Memory manager: block %p freed twice\n", element);
            return false;
        }
        static_cast<uintptr_t*>(element)[1] = kFreeMark ^ p;
    } else {
        // Too small for a mark: a block whose first word already decodes to
        // the end of the list or a block of this pool is taken as freed twice.
        void* link = DecodeLink(element);
        bool linked = link == nullptr ||
                      ((reinterpret_cast<uintptr_t>(link) & (m_elementSize - 1)) == 0 &&
                       (m_registered ? OwningPool(link) == this : Contains(link)));
        if (linked) {
            Fatal_Report("Memory manager: block %p freed twice\n", element);
            return false;
        }
    }
    EncodeLink(element, m_freeList);
    m_freeList = element;
    --m_used;
    ++m_free;
    return true;
}

bool CBucketBase::Check() {
    MemoryManagerLock lock;
    int64_t visited = 0;
    for (void* e = m_freeList; e; e = DecodeLink(e)) {
        if (!Contains(e)) {
            Fatal_Report("Memory manager: pool free list corrupted (code 1) at %p\n", e);
            std::abort();
        }
        if (++visited > m_free) {
            Fatal_Report("Memory manager: pool free list corrupted (code 1): loop\n");
            std::abort();
        }
    }
    return true;
}

void CBucketBase::ReleaseAllPages() {
    MemoryManagerLock lock;
    void* page = m_pages;
    while (page) {
        void* next = *static_cast<void**>(page);
        std::free(page);
        page = next;
    }
    Init();
}

// ---------------------------------------------------------------------------

constinit SpinMutex g_MemoryManagerMutex{"MemoryManagerMutex"};

void MemoryManager::Init() {
    MemoryManagerLock lock;
    if (kPoolsEnabled && !g_state.poolsBuilt) BuildPools();
}

void MemoryManager::SetOutOfMemoryHandler(OutOfMemoryHandler handler) {
    MemoryManagerLock lock;
    g_state.oom = handler;
}

namespace {

thread_local bool t_workerThread = false;
std::atomic<void (*)()> g_copyHook{nullptr};

// Whether a test seam fails the request (the lock held).
bool FailsForTest(size_t size, bool endingForm) {
    if (g_state.testFailureSize != 0 && size >= g_state.testFailureSize) return true;
    return t_workerThread && g_state.workerFailureSize != 0 && size >= g_state.workerFailureSize &&
           (endingForm || !g_state.workerEndingFormOnly);
}

// A block, or null (the failed size kept) when none can be had. endingForm:
// the caller's failure calls the out-of-memory handler.
void* AllocOrNull(size_t size, bool clear, bool endingForm) {
    MemoryManagerLock lock;
    void* block = g_state.testFailures && FailsForTest(size, endingForm) ? nullptr : AllocInternal(size, clear);
    if (!block) g_state.lastFailedSize = size;
    return block;
}

}  // namespace

void* MemoryManager::TryAlloc(size_t size, const char* file, int line, bool clear) {
    (void)file;
    (void)line;
    return size == 0 ? nullptr : AllocOrNull(size, clear, false);
}

void* MemoryManager::Alloc(size_t size, const char* file, int line, bool clear) {
    (void)file;
    (void)line;
    if (size == 0) return nullptr;
    void* block = AllocOrNull(size, clear, true);
    if (!block && g_state.oom) {
        char text[1024];
        std::snprintf(text, sizeof text, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                      static_cast<unsigned long long>(size));
        g_state.oom(text, 1);
    }
    return block;
}

void* MemoryManager::AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear) {
    (void)file;
    (void)line;
    if (size == 0) return nullptr;
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
        Fatal_Report("Memory manager: alignment %zu is not a power of two\n", alignment);
        return nullptr;
    }
    if (alignment < 8) alignment = 8;  // the marker needs two words before the pointer
    if (size > SIZE_MAX - alignment) return nullptr;
    MemoryManagerLock lock;
    // Pool elements are aligned to their own size, which is at least the
    // alignment whenever the padded request fits a pool; so pooled blocks never move.
    const size_t padded = size + alignment - 1;
    void* block = AllocInternal(padded, false);
    if (!block) return nullptr;
    const uintptr_t p = reinterpret_cast<uintptr_t>(block);
    const uintptr_t aligned = (p + alignment - 1) & ~(uintptr_t)(alignment - 1);
    if (clear) std::memset(reinterpret_cast<void*>(aligned), 0, size);
    if (aligned != p) {
        auto* words = reinterpret_cast<uint32_t*>(aligned);
        words[-2] = kAlignMarker;
        words[-1] = static_cast<uint32_t>(aligned - p) | 0x80000000u;
        // The registry knows the block by the pointer the caller holds; the
        // header keeps the size asked for beside the padded one.
        g_state.large.Remove(g_state.large.Find(p));
        const uint64_t asked = size;
        std::memcpy(reinterpret_cast<uint32_t*>(p - MemoryManager::kHeaderBytes) + 6, &asked, sizeof asked);
        g_state.large.Add(aligned);
        g_state.totalBytes -= static_cast<int64_t>(padded - size);
    }
    return reinterpret_cast<void*>(aligned);
}

void MemoryManager::Free(void* block) {
    if (!block) return;
    MemoryManagerLock lock;
    if (CBucketBase* pool = OwningPool(block)) {
        pool->ReleaseLocked(block);
        return;
    }
    if (uintptr_t* e = g_state.large.Find(reinterpret_cast<uintptr_t>(block))) {
        FreeLarge(e, block);
        return;
    }
    Fatal_Report("Memory manager: freeing %p, which is not an allocated block (freed twice, or not ours)\n", block);
}

size_t MemoryManager::PoolElementSize(const void* ptr) {
    MemoryManagerLock lock;
    CBucketBase* pool = OwningPool(ptr);
    return pool ? pool->ElementSize() : 0;
}

bool MemoryManager::IsPoolElement(const void* ptr) { return PoolElementSize(ptr) != 0; }

size_t MemoryManager::Capacity(const void* ptr) {
    MemoryManagerLock lock;
    if (CBucketBase* pool = OwningPool(ptr)) return pool->ElementSize();
    if (uintptr_t* e = g_state.large.Find(reinterpret_cast<uintptr_t>(ptr))) return SizeOf(*e, BaseOf(*e));
    return 0;
}

namespace {

using BlockAllocator = void* (*)(size_t size, const char* file, int line, bool clear);

// The usable bytes of a block of ours; false (reported) for any other pointer.
bool CapacityOf(void* block, size_t* capacity) {
    MemoryManagerLock lock;
    if (CBucketBase* pool = OwningPool(block)) {
        *capacity = pool->ElementSize();
        return true;
    }
    if (uintptr_t* e = g_state.large.Find(reinterpret_cast<uintptr_t>(block))) {
        *capacity = SizeOf(*e, BaseOf(*e));
        return true;
    }
    DebugConsole_Output("Why are we reallocing a block that we didn't alloc?!\n");
    Fatal_Report("Why are we reallocing a block that we didn't alloc?!\n");
    return false;
}

// The block is the caller's throughout, so its bytes move to the new one
// without the lock: another thread's allocations never wait on the copy of
// a large block (a download's body as it grows).
void* ReAllocWith(BlockAllocator alloc, void* block, size_t newSize, const char* file, int line) {
    if (!block) return alloc(newSize, file, line, true);
    size_t capacity = 0;
    if (!CapacityOf(block, &capacity)) return nullptr;
    if (capacity >= newSize) return block;
    void* grown = alloc(newSize, file, line, true);
    if (!grown) return nullptr;  // the old block stays valid for the caller
    if (auto* hook = g_copyHook.load(std::memory_order_acquire)) hook();
    std::memcpy(grown, block, capacity);
    MemoryManager::Free(block);
    return grown;
}

}  // namespace

void* MemoryManager::ReAlloc(void* block, size_t newSize, const char* file, int line) {
    return ReAllocWith(Alloc, block, newSize, file, line);
}

void* MemoryManager::TryReAlloc(void* block, size_t newSize, const char* file, int line) {
    return ReAllocWith(TryAlloc, block, newSize, file, line);
}

void MemoryManager::SetTestFailureSize(size_t bytes) {
    MemoryManagerLock lock;
    g_state.testFailureSize = bytes;
    g_state.testFailures = g_state.testFailureSize != 0 || g_state.workerFailureSize != 0;
}

void MemoryManager::SetTestWorkerFailureSize(size_t bytes, bool endingFormOnly) {
    MemoryManagerLock lock;
    g_state.workerFailureSize = bytes;
    g_state.workerEndingFormOnly = endingFormOnly;
    g_state.testFailures = g_state.testFailureSize != 0 || g_state.workerFailureSize != 0;
}

void MemoryManager::MarkWorkerThread() { t_workerThread = true; }

void MemoryManager::SetTestCopyHook(void (*hook)()) { g_copyHook.store(hook, std::memory_order_release); }

void* MemoryManager::ReAllocInPlace(void** block, size_t newSize, const char* file, int line) {
    void* p = ReAlloc(*block, newSize, file, line);
    if (p || newSize == 0) *block = p;
    return p;
}

bool MemoryManager::IsAllocated(const void* ptr) {
    if (!ptr) return false;
    MemoryManagerLock lock;
    return g_state.large.Find(reinterpret_cast<uintptr_t>(ptr)) != nullptr;
}

size_t MemoryManager::LastFailedSize() {
    MemoryManagerLock lock;
    return g_state.lastFailedSize;
}

int64_t MemoryManager::TotalBytes() {
    MemoryManagerLock lock;
    return g_state.totalBytes;
}

int64_t MemoryManager::TotalBlocks() {
    MemoryManagerLock lock;
    return g_state.totalBlocks;
}

void MemoryManager::DumpTotal() {
    MemoryManagerLock lock;
    DebugConsole_Output("Total memory used = %ld(0x%08lx) bytes\n", static_cast<long>(g_state.totalBytes),
                        static_cast<unsigned long>(g_state.totalBytes));
}

// Fixed tags of the value runtime.
void* MemAlloc(size_t size) { return MemoryManager::Alloc(size, "Files/Code/Code_Main", 1431, false); }
void* MemRealloc(void* block, size_t size) { return MemoryManager::ReAlloc(block, size, "Files/Code/Code_Main", 1436); }
void MemFree(void* block) { MemoryManager::Free(block); }
void MemFree_2(void* block) { MemoryManager::Free(block); }
