// The engine's allocator: small blocks from fixed-size pools carved out of large
// pages, everything else from the general heap behind a 32-byte guarded header.
// One re-entrant lock ("MemoryManagerMutex") serialises it; the value runtime
// holds the same lock around reference-count decrements.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/platform/Mutex.h"

// Allocation tag helpers: every engine allocation names its source file and line.
#define MM_ALLOC(size, clear) MemoryManager::Alloc((size), __FILE__, __LINE__, (clear))
#define MM_REALLOC(ptr, size) MemoryManager::ReAlloc((ptr), (size), __FILE__, __LINE__)
#define MM_FREE(ptr) MemoryManager::Free(ptr)
// As MM_ALLOC and MM_REALLOC, but a request that cannot be served gives null
// without the out-of-memory handler, which ends the process: for blocks sized
// by outside input (a downloaded body, a decoded image), whose failure is the
// caller's to report.
#define MM_TRY_ALLOC(size, clear) MemoryManager::TryAlloc((size), __FILE__, __LINE__, (clear))
#define MM_TRY_REALLOC(ptr, size) MemoryManager::TryReAlloc((ptr), (size), __FILE__, __LINE__)

struct MemoryManager {
    // Header words of a large block, counted from the allocation start.
    static constexpr uint32_t kGuard1 = 0xdeadc0de;   // 24 bytes before the caller's pointer
    static constexpr uint32_t kGuard2 = 0xbaadb00b;   // 20 bytes before the caller's pointer
    static constexpr uint32_t kAlignMarker = 0x1234abcd;
    static constexpr size_t kHeaderBytes = 32;

#if defined(ENGINE_MM_MALLOC)
    static constexpr bool kPoolsEnabled = false;      // sanitizer build: every block is a heap block
#else
    static constexpr bool kPoolsEnabled = true;
#endif

    static void Init();
    static void* Alloc(size_t size, const char* file, int line, bool clear);
    static void* AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear);
    static void* ReAlloc(void* block, size_t newSize, const char* file, int line);
    static void* TryAlloc(size_t size, const char* file, int line, bool clear);
    static void* TryReAlloc(void* block, size_t newSize, const char* file, int line);
    static void* ReAllocInPlace(void** block, size_t newSize, const char* file, int line);
    static void Free(void* block);
    static bool IsAllocated(const void* ptr);
    static void DumpTotal();

    // Out-of-memory handler: receives the message text and the fatal flag.
    using OutOfMemoryHandler = void (*)(const char* text, int fatal);
    static void SetOutOfMemoryHandler(OutOfMemoryHandler handler);
    static size_t LastFailedSize();   // size of the last request that could not be served
    // Test seam: every request of at least `bytes` bytes fails as if memory
    // had run out, through the handler or not as its call asks (0: none).
    static void SetTestFailureSize(size_t bytes);
    // Test seam: the same for requests made on threads marked as workers
    // (MarkWorkerThread) alone, so a test sees a worker's allocations fail
    // while the main thread's go on (0: none); with endingFormOnly only the
    // requests whose failure calls the handler fail.
    static void SetTestWorkerFailureSize(size_t bytes, bool endingFormOnly = false);
    // Marks the calling thread as a worker (the HTTP client's threads), for
    // the seam above; nothing else reads the mark.
    static void MarkWorkerThread();
    // Test seam: called on the growing thread just before a block that grows
    // is copied into its new place (null: nothing is called).
    static void SetTestCopyHook(void (*hook)());

    // Diagnostics.
    static int64_t TotalBytes();      // bytes in large blocks in use
    static int64_t TotalBlocks();     // large blocks in use
    static bool IsPoolElement(const void* ptr);
    static size_t PoolElementSize(const void* ptr);  // 0 when ptr is not inside a pool page
    static size_t Capacity(const void* ptr);         // usable bytes of a block of ours, 0 otherwise
};

// "MemoryManagerMutex": held for each allocator operation and, by the value
// runtime, around reference-count decrements. Re-entrant.
extern SpinMutex g_MemoryManagerMutex;
inline void MemoryManager_Lock() { g_MemoryManagerMutex.Lock(); }
inline void MemoryManager_Unlock() { g_MemoryManagerMutex.Unlock(); }

// RAII form of MemoryManager_Lock / MemoryManager_Unlock.
struct MemoryManagerLock {
    MemoryManagerLock() { MemoryManager_Lock(); }
    ~MemoryManagerLock() { MemoryManager_Unlock(); }
    MemoryManagerLock(const MemoryManagerLock&) = delete;
    MemoryManagerLock& operator=(const MemoryManagerLock&) = delete;
};

// Forwarders with fixed tags, used by the value runtime.
void* MemAlloc(size_t size);
void* MemRealloc(void* block, size_t size);
void MemFree(void* block);
void MemFree_2(void* block);

// ---------------------------------------------------------------------------
// Fixed-size pools. The allocator owns a set of registered pools; owners may
// also keep private pools of their own (bytecode stack blocks, value cells).

class CBucketBase {
public:
    virtual void Init();
    virtual bool Check();              // walks the free list; stops the program on corruption
    virtual size_t ElementSize() const { return m_elementSize; }
    virtual bool Release(void* element);
    virtual ~CBucketBase() = default;

    void* Alloc(bool clear);           // pops the free list, growing by one page when empty
    int64_t UsedCount() const { return m_used; }
    int64_t FreeCount() const { return m_free; }
    bool Contains(const void* ptr) const;  // inside one of this pool's pages
    void ReleaseAllPages();            // for private pools that their owner tears down
    void* AllocLocked(bool clear);     // as Alloc, for callers that hold MemoryManagerMutex
    bool ReleaseLocked(void* element); // as Release, likewise

protected:
    constexpr CBucketBase(size_t elementSize, size_t pageBytes, bool registered)
        : m_elementSize(elementSize), m_pageBytes(pageBytes), m_registered(registered) {}
    bool Grow();

    friend struct MemoryManager;
    friend struct MemoryManagerInternal;

    void* m_pages = nullptr;           // first word of a page links to the next
    void* m_freeList = nullptr;
    int64_t m_used = 0;
    int64_t m_free = 0;
    const size_t m_elementSize;
    const size_t m_pageBytes;
    const bool m_registered;
};

template <size_t kElementSize, size_t kPageBytes, bool kRegistered>
class CBucket final : public CBucketBase {
    static_assert((kElementSize & (kElementSize - 1)) == 0 && kElementSize >= 8, "power-of-two elements");
public:
    constexpr CBucket() : CBucketBase(kElementSize, kPageBytes, kRegistered) {}
};

// Size of a page header: next-page link and owning pool, pointer-wide each.
inline constexpr size_t kBucketPageHeader = 2 * sizeof(void*);
