// Allocation routing, guards, realloc rules, statistics and bad-pointer reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace memory_manager {

// RecordFatal returns after noting the text, so the code that reported carries on. This lets a
// test check what a refused call gives back and count how many reports it made.
std::vector<std::string> g_fatalTexts;
void RecordFatal(const char* text) { g_fatalTexts.emplace_back(text); }

// Calls append here, so the string holds the whole output since SetUp. A test can demand an exact
// match, as the statistics test does, or search for one line.
std::string g_output;
void RecordOutput(const char* text) { g_output += text; }

class MemoryManagerTest : public ::testing::Test {
protected:
    // Init runs again before each test of this fixture, while the previous handlers are still in
    // place. The records are cleared before the recording hooks go in, so a test starts from empty
    // ones.
    void SetUp() override {
        MemoryManager::Init();
        g_fatalTexts.clear();
        g_output.clear();
        m_oldFatal = Fatal_SetHandler(RecordFatal);
        m_oldOutput = DebugOutput_SetHook(RecordOutput);
    }
    void TearDown() override {
        Fatal_SetHandler(m_oldFatal);
        DebugOutput_SetHook(m_oldOutput);
    }
    // Both setters return the handler they replace. It is kept here so that TearDown can put it
    // back and no later test reports into these records.
    FatalHandler m_oldFatal = nullptr;
    DebugOutputHook m_oldOutput = nullptr;
};

// This must be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper and the test body would run on.
#define REQUIRE_POOLS() \
    if (!MemoryManager::kPoolsEnabled) GTEST_SKIP() << "pools are off in the sanitizer build"

// A request for no bytes gives null rather than a block, and freeing null does nothing. Neither
// counts as an error, so the fatal record stays empty.
TEST_F(MemoryManagerTest, ZeroSizeAndNull) {
    EXPECT_EQ(MM_ALLOC(0, false), nullptr);
    MemoryManager::Free(nullptr);
    EXPECT_TRUE(g_fatalTexts.empty());
}

TEST_F(MemoryManagerTest, RoutingBySize) {
    REQUIRE_POOLS();
    struct Case { size_t size; size_t pool; };
    // The sizes sit on both sides of each boundary, and pool 0 means the heap. A request takes the
    // smallest element that holds it, so 17 goes to 32, but that stops at 512. Only a request of
    // exactly 16384 gets the 16384-byte pool: 16383 is not rounded up to it and goes to the heap.
    const Case cases[] = {{1, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {33, 64}, {100, 128},
                          {200, 256}, {512, 512}, {513, 0}, {16383, 0}, {16384, 16384}, {16385, 0}};
    for (const Case& c : cases) {
        void* p = MM_ALLOC(c.size, false);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(MemoryManager::PoolElementSize(p), c.pool) << c.size;
        // IsAllocated answers for heap blocks only. A live pool block gives false, so it can't be
        // used to ask whether any pointer is in use.
        EXPECT_EQ(MemoryManager::IsAllocated(p), c.pool == 0) << c.size;
        // Heap cases carry pool 0, which must not reach the remainder below.
        if (c.pool) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.pool, 0u) << "pool blocks align to their size";
        }
        // Writing every requested byte before the free shows that the block is really that large:
        // an overrun would hit a neighbour or a guard.
        std::memset(p, 0xab, c.size);
        MM_FREE(p);
    }
    EXPECT_TRUE(g_fatalTexts.empty());
}

// At 1000 bytes the request is past the 512-byte pool, so it has a heap header whether pools are
// on or not.
TEST_F(MemoryManagerTest, LargeBlockHeader) {
    auto* p = static_cast<unsigned char*>(MM_ALLOC(1000, false));
    ASSERT_NE(p, nullptr);
    uint32_t words[4];
    // The four words fill the bytes from p - 32 up to p - 16: a zero, the size asked for, then the
    // two guards. Anything that reads or moves the header depends on this layout.
    std::memcpy(words, p - 32, sizeof words);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 1000u);
    EXPECT_EQ(words[2], MemoryManager::kGuard1);
    EXPECT_EQ(words[3], MemoryManager::kGuard2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    MM_FREE(p);
}

TEST_F(MemoryManagerTest, ClearFlagZeroes) {
    // With pools on, 24 lands in a 32-byte element, 700 on the heap and 16384 in the pool of that
    // size, so the clear flag is tried on each path.
    for (size_t size : {24u, 700u, 16384u}) {
        // Dirty a block first so the clear is what makes it zero.
        void* dirty = MM_ALLOC(size, false);
        std::memset(dirty, 0x5a, size);
        MM_FREE(dirty);
        auto* p = static_cast<unsigned char*>(MM_ALLOC(size, true));
        for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << size << " at " << i;
        MM_FREE(p);
    }
}

TEST_F(MemoryManagerTest, ReAllocRules) {
    // Grows only when the capacity is too small; growth is zero-filled; never shrinks.
    auto* p = static_cast<unsigned char*>(MM_ALLOC(20, false));
    std::memset(p, 7, 20);
    if (MemoryManager::kPoolsEnabled) {
        // Capacity is that of the element, not of the request: 30 still fits into 32, so the
        // pointer must not change.
        EXPECT_EQ(MM_REALLOC(p, 30), p) << "a 20-byte request lives in a 32-byte element";
        // All 32 bytes are filled, beyond the 30 asked for, because the next growth is expected to
        // carry the whole element over.
        std::memset(p, 7, 32);
    }
    // 40 exceeds both possible capacities, so the block moves. With pools, 32 bytes are kept and
    // 32 to 39 are zeroed; without them the capacity was 20, so zeros start at byte 20.
    auto* q = static_cast<unsigned char*>(MM_REALLOC(p, 40));
    ASSERT_NE(q, nullptr);
    if (MemoryManager::kPoolsEnabled) {
        EXPECT_NE(q, p);
        for (int i = 0; i < 32; ++i) EXPECT_EQ(q[i], 7);
        for (int i = 32; i < 40; ++i) EXPECT_EQ(q[i], 0);
    } else {
        for (int i = 0; i < 20; ++i) EXPECT_EQ(q[i], 7);
        for (int i = 20; i < 40; ++i) EXPECT_EQ(q[i], 0);
    }
    EXPECT_EQ(MM_REALLOC(q, 10), q) << "never shrinks";
    auto* big = static_cast<unsigned char*>(MM_REALLOC(q, 5000));
    // Only bytes from 40 on are compared. With pools q has a 64-byte element, so its bytes 40 to
    // 63, which were never asked for, must read as zero too, as must everything above them.
    for (int i = 5; i < 5000; ++i) {
        if (i >= 40) {
            ASSERT_EQ(big[i], 0);
        }
    }
    EXPECT_EQ(MM_REALLOC(big, 4000), big);
    MM_FREE(big);
    // Reallocating null acts as an allocation. The whole block counts as growth, so it comes back
    // zeroed up to its last byte, 63.
    void* fresh = MM_REALLOC(nullptr, 64);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(fresh)[63], 0);
    MM_FREE(fresh);
    EXPECT_TRUE(g_fatalTexts.empty());
}

// The function takes the address of the caller's pointer and updates it as well as returning the
// new block. Growing from 600 to 7000 can't be done in place, so slot must change. Only q is
// freed, since the move gave up p.
TEST_F(MemoryManagerTest, ReAllocInPlaceStoresThePointer) {
    void* p = MM_ALLOC(600, false);
    void* slot = p;
    void* q = MemoryManager::ReAllocInPlace(&slot, 7000, __FILE__, __LINE__);
    EXPECT_EQ(slot, q);
    EXPECT_NE(q, p);
    MM_FREE(q);
}

// A pointer the manager does not own gives null and exactly one fatal report. The same text also
// goes to the debug output, so both records are checked.
TEST_F(MemoryManagerTest, ReAllocOfForeignPointerIsFatal) {
    int onStack = 0;
    EXPECT_EQ(MM_REALLOC(&onStack, 100), nullptr);
    ASSERT_EQ(g_fatalTexts.size(), 1u);
    EXPECT_EQ(g_fatalTexts[0], "Why are we reallocing a block that we didn't alloc?!\n");
    EXPECT_NE(g_output.find("Why are we reallocing a block that we didn't alloc?!\n"), std::string::npos);
}

TEST_F(MemoryManagerTest, AlignedAllocation) {
    // Small sizes with small alignments may be met by a pool element, while larger pairs need the
    // heap. Each pair must satisfy the same promises: aligned, cleared for the full size and
    // accepted by the ordinary free.
    for (size_t align : {16u, 64u, 256u, 4096u}) {
        for (size_t size : {10u, 100u, 3000u}) {
            auto* p = static_cast<unsigned char*>(MemoryManager::AllocAligned(size, align, __FILE__, __LINE__, true));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
            for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0);
            std::memset(p, 1, size);
            // IsAllocated is false for pool blocks, so it is asked only when the block came from
            // elsewhere.
            if (!MemoryManager::IsPoolElement(p)) {
                EXPECT_TRUE(MemoryManager::IsAllocated(p));
            }
            MM_FREE(p);
        }
    }
    EXPECT_TRUE(g_fatalTexts.empty());
}

TEST_F(MemoryManagerTest, AlignedMarkerWhenMoved) {
    auto* p = static_cast<unsigned char*>(MemoryManager::AllocAligned(5000, 4096, __FILE__, __LINE__, false));
    uint32_t marker[2];
    // A moved block carries two words directly before the pointer: the marker, then a word with
    // its top bit set and a value below the alignment in the other 31 bits.
    std::memcpy(marker, p - 8, sizeof marker);
    // A heap block is 16-byte aligned, so reaching 4096 almost always moves it.
    if (MemoryManager::IsAllocated(p) && marker[0] == MemoryManager::kAlignMarker) {
        EXPECT_NE(marker[1] & 0x80000000u, 0u);
        EXPECT_LT(marker[1] & 0x7fffffffu, 4096u);
    }
    const int64_t before = MemoryManager::TotalBlocks();
    // The caller frees the moved pointer itself. The free must find the block it belongs to and
    // take exactly one off the count.
    MM_FREE(p);
    EXPECT_EQ(MemoryManager::TotalBlocks(), before - 1);
}

// A heap block's capacity is the size asked for, also when it was moved to
// meet an alignment; no pointer at all has none.
TEST_F(MemoryManagerTest, CapacityIsTheSizeAskedFor) {
    void* plain = MM_ALLOC(1000, false);
    void* aligned = MemoryManager::AllocAligned(5000, 4096, __FILE__, __LINE__, false);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(MemoryManager::Capacity(plain), 1000u);
    // The 5000 leaves out whatever was added to reach the alignment. The byte total follows the
    // same rule, so it drops by exactly 5000 when this block is freed.
    EXPECT_EQ(MemoryManager::Capacity(aligned), 5000u);
    EXPECT_EQ(MemoryManager::Capacity(nullptr), 0u);
    EXPECT_FALSE(MemoryManager::IsAllocated(nullptr));
    const int64_t bytes = MemoryManager::TotalBytes();
    MM_FREE(aligned);
    EXPECT_EQ(MemoryManager::TotalBytes(), bytes - 5000);
    MM_FREE(plain);
    EXPECT_TRUE(g_fatalTexts.empty());
}

TEST_F(MemoryManagerTest, StatisticsCountOnlyLargeBlocks) {
    const int64_t bytes = MemoryManager::TotalBytes();
    const int64_t blocks = MemoryManager::TotalBlocks();
    void* small = MM_ALLOC(100, false);
    void* large = MM_ALLOC(10000, false);
    // With pools on, the 100-byte request adds nothing and only the 10000-byte block is counted.
    // With them off the small one is not in a pool either, so these sums are not checked.
    if (MemoryManager::kPoolsEnabled) {
        EXPECT_EQ(MemoryManager::TotalBytes(), bytes + 10000);
        EXPECT_EQ(MemoryManager::TotalBlocks(), blocks + 1);
    }
    MemoryManager::DumpTotal();
    char expect[128];
    const long total = static_cast<long>(MemoryManager::TotalBytes());
    std::snprintf(expect, sizeof expect, "Total memory used = %ld(0x%08lx) bytes\n", total, static_cast<unsigned long>(total));
    // The comparison is exact, so DumpTotal must write this one line and nothing else may have
    // been written since SetUp.
    EXPECT_EQ(g_output, expect);
    MM_FREE(small);
    MM_FREE(large);
    EXPECT_EQ(MemoryManager::TotalBytes(), bytes);
    EXPECT_EQ(MemoryManager::TotalBlocks(), blocks);
}

TEST_F(MemoryManagerTest, DoubleFreeIsReported) {
    // Each size class and the heap path; the second free must be refused, not corrupt anything.
    for (size_t size : {8u, 16u, 48u, 512u, 2000u, 16384u}) {
        // Clearing for each size keeps the expected count at one, so a report from an earlier size
        // can't stand in for a missing one.
        g_fatalTexts.clear();
        void* p = MM_ALLOC(size, false);
        std::memset(p, 0x11, size);
        MM_FREE(p);
        MM_FREE(p);
        ASSERT_EQ(g_fatalTexts.size(), 1u) << size;
        EXPECT_NE(g_fatalTexts[0].find("Memory manager:"), std::string::npos);
        // The allocator still hands out distinct blocks afterwards.
        void* a = MM_ALLOC(size, false);
        void* b = MM_ALLOC(size, false);
        EXPECT_NE(a, b) << size;
        MM_FREE(a);
        MM_FREE(b);
    }
}

// Frees that go from one pool's page to another's, to the heap and to a
// pointer next to a pool page each find their own block's owner, not the
// page the last free found.
TEST_F(MemoryManagerTest, FreesAcrossPoolsAndTheHeapEachFindTheirOwner) {
    REQUIRE_POOLS();
    // From the second round on, the first free follows whatever the previous round looked up last,
    // so a remembered page that no longer fits would show.
    for (int round = 0; round < 3; ++round) {
        void* small = MM_ALLOC(16, false);
        void* mid = MM_ALLOC(200, false);
        void* large = MM_ALLOC(3000, false);
        ASSERT_EQ(MemoryManager::PoolElementSize(small), 16u);
        ASSERT_EQ(MemoryManager::PoolElementSize(mid), 256u);
        EXPECT_EQ(MemoryManager::PoolElementSize(large), 0u);
        EXPECT_EQ(MemoryManager::PoolElementSize(nullptr), 0u);
        const int64_t blocks = MemoryManager::TotalBlocks();
        MM_FREE(small);
        MM_FREE(large);  // a heap block, after the 16-byte pool's page was found
        // The count covers heap blocks, so of the two frees just made only the large one lowers
        // it.
        EXPECT_EQ(MemoryManager::TotalBlocks(), blocks - 1);
        MM_FREE(mid);
        // Each freed once: a second free of any is still caught.
        for (void* p : {small, mid}) {
            g_fatalTexts.clear();
            MM_FREE(p);
            EXPECT_EQ(g_fatalTexts.size(), 1u) << round;
        }
        int onStack = 0;
        g_fatalTexts.clear();
        MM_FREE(&onStack);
        EXPECT_EQ(g_fatalTexts.size(), 1u);
    }
}

TEST_F(MemoryManagerTest, ForeignPointerIsReported) {
    int onStack = 0;
    MM_FREE(&onStack);
    ASSERT_EQ(g_fatalTexts.size(), 1u);
    EXPECT_NE(g_fatalTexts[0].find("not an allocated block"), std::string::npos);
    EXPECT_FALSE(MemoryManager::IsAllocated(&onStack));
}

TEST_F(MemoryManagerTest, GuardOverwriteIsReported) {
    auto* p = static_cast<unsigned char*>(MM_ALLOC(3000, false));
    // The first guard is the word at p - 24 to p - 21, so this hits its third byte. Flipping all
    // eight bits makes sure the value differs, whatever the guard is.
    p[-22] ^= 0xff;  // inside the first guard
    MM_FREE(p);
    ASSERT_EQ(g_fatalTexts.size(), 1u);
    EXPECT_NE(g_fatalTexts[0].find("guard overwritten"), std::string::npos);
}

TEST_F(MemoryManagerTest, OutOfMemoryHandler) {
    // A lambda passed as a plain function pointer can't capture, so what it sees goes into
    // statics.
    static std::string seen;
    static int fatalFlag = -1;
    MemoryManager::SetOutOfMemoryHandler([](const char* text, int fatal) {
        seen = text;
        fatalFlag = fatal;
    });
    // With a 64-bit size_t, adding the 32 bytes that precede a heap block would wrap this round to
    // 23. The request must fail instead of yielding a tiny block, and the text must give the size
    // asked for.
    const size_t huge = SIZE_MAX - 8;
    EXPECT_EQ(MemoryManager::Alloc(huge, __FILE__, __LINE__, false), nullptr);
    MemoryManager::SetOutOfMemoryHandler(nullptr);
    EXPECT_EQ(seen, "Memory allocation failed: Attempting to allocate " + std::to_string(huge) + " bytes\n");
    EXPECT_EQ(fatalFlag, 1);
}

// Blocks sized by outside input: a request that cannot be served is null
// for the caller to report, and the handler that ends the process is not
// called; the plain forms still call it. The test seam fails requests from a
// size on, whichever form asks.
TEST_F(MemoryManagerTest, TryFormsFailWithoutTheHandler) {
    static int handlerCalls = 0;
    // A static keeps its value when the test is repeated in one process, so it is reset here.
    handlerCalls = 0;
    MemoryManager::SetOutOfMemoryHandler([](const char*, int) { ++handlerCalls; });
    const size_t huge = SIZE_MAX - 8;
    EXPECT_EQ(MM_TRY_ALLOC(huge, false), nullptr);
    EXPECT_EQ(MemoryManager::LastFailedSize(), huge);
    void* small = MM_TRY_ALLOC(100, true);
    ASSERT_NE(small, nullptr);
    static_cast<unsigned char*>(small)[0] = 7;
    EXPECT_EQ(MM_TRY_REALLOC(small, huge), nullptr);  // the block stays the caller's
    EXPECT_EQ(static_cast<unsigned char*>(small)[0], 7);
    EXPECT_EQ(handlerCalls, 0);

    // The limit itself fails: 4095 is served and 4096 is not.
    MemoryManager::SetTestFailureSize(4096);
    void* below = MM_TRY_ALLOC(4095, false);
    EXPECT_NE(below, nullptr);
    EXPECT_EQ(MM_TRY_ALLOC(4096, false), nullptr);
    // Small holds 100 bytes and would have to grow, so the seam applies to this request too. The
    // block must outlive this second refusal, because it is grown for real further down.
    EXPECT_EQ(MM_TRY_REALLOC(small, 8192), nullptr);
    EXPECT_EQ(handlerCalls, 0);
    // The plain form meets the same seam and also returns null, but it calls the handler, so the
    // count goes from 0 to 1.
    EXPECT_EQ(MM_ALLOC(5000, false), nullptr);
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(MemoryManager::LastFailedSize(), 5000u);
    // Zero switches the seam off, so the 8192 bytes refused above are now granted.
    MemoryManager::SetTestFailureSize(0);
    void* grown = MM_TRY_REALLOC(small, 8192);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(grown)[0], 7);
    MemoryManager::SetOutOfMemoryHandler(nullptr);
    MM_FREE(below);
    MM_FREE(grown);
}

// A block that grows is copied into its new place without the allocator's
// lock, so no other thread's allocation waits while a large one grows: the
// seam called just before the copy finds the lock free, from a pool block
// and from a heap block alike, and the bytes arrive whole.
std::vector<bool> g_lockHeldAtCopy;
void NoteLockAtCopy() { g_lockHeldAtCopy.push_back(g_MemoryManagerMutex.HeldByThisThread()); }

TEST_F(MemoryManagerTest, AGrowingBlockIsCopiedWithoutTheLock) {
    g_lockHeldAtCopy.clear();
    MemoryManager::SetTestCopyHook(NoteLockAtCopy);
    // With pools on, the pairs go from a pool element to the heap, from heap to heap, and from 1
    // MiB to 3 MiB.
    const size_t sizes[][2] = {{40, 600}, {600, 5000}, {size_t{1} << 20, size_t{3} << 20}};
    for (const auto& s : sizes) {
        auto* block = static_cast<unsigned char*>(MM_ALLOC(s[0], false));
        ASSERT_NE(block, nullptr);
        // The factor 7 makes the byte run through all 256 values before it repeats: 36 gives 252
        // and 37 gives 3. Bytes copied to the wrong place would therefore show.
        for (size_t i = 0; i < s[0]; ++i) block[i] = static_cast<unsigned char>(i * 7);
        auto* grown = static_cast<unsigned char*>(MM_TRY_REALLOC(block, s[1]));
        ASSERT_NE(grown, nullptr);
        for (size_t i = 0; i < s[0]; ++i) ASSERT_EQ(grown[i], static_cast<unsigned char>(i * 7)) << s[0] << " at " << i;
        MM_FREE(grown);
    }
    // While a caller holds the lock itself, it is held at the copy too: the seam sees that.
    {
        // The calls below take the lock again on this thread, so this relies on it being
        // re-entrant. It also proves the seam can report true, without which three false entries
        // would mean little.
        MemoryManagerLock held;
        void* block = MM_ALLOC(600, false);
        void* grown = MM_REALLOC(block, 5000);
        MM_FREE(grown);
    }
    MemoryManager::SetTestCopyHook(nullptr);
    // Three growths in the loop and one under the lock give four copies. The size must be right
    // before the entries are read by index.
    ASSERT_EQ(g_lockHeldAtCopy.size(), 4u);
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(g_lockHeldAtCopy[i]) << "copy " << i << " ran under the lock";
    EXPECT_TRUE(g_lockHeldAtCopy[3]);
    EXPECT_TRUE(g_fatalTexts.empty());
}

TEST_F(MemoryManagerTest, ManyBlocksStayDistinctAndIntact) {
    // Fill many blocks of mixed sizes with their own pattern, free half, refill, check.
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    for (int i = 0; i < 5000; ++i) {
        // Sizes run from 1 to 1500: block 0 has 1 byte, block 1 has 98 and block 16 has 53. With
        // pools on, requests up to 512 and heap requests alternate closely.
        size_t size = 1 + (static_cast<size_t>(i) * 97) % 1500;
        auto* p = static_cast<unsigned char*>(MM_ALLOC(size, false));
        std::memset(p, i & 0xff, size);
        blocks.emplace_back(p, size);
    }
    for (size_t i = 0; i < blocks.size(); i += 2) {
        MM_FREE(blocks[i].first);
        blocks[i].first = nullptr;
    }
    for (size_t i = 1; i < blocks.size(); i += 2) {
        // The place in the vector equals the number used for the fill, so block 257 must still
        // hold 1 in every byte after its neighbours were freed.
        for (size_t k = 0; k < blocks[i].second; ++k) ASSERT_EQ(blocks[i].first[k], i & 0xff);
        MM_FREE(blocks[i].first);
    }
    EXPECT_TRUE(g_fatalTexts.empty()) << (g_fatalTexts.empty() ? "" : g_fatalTexts[0]);
}

TEST_F(MemoryManagerTest, ConcurrentAllocFree) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            std::vector<void*> mine;
            for (int i = 0; i < 20000; ++i) {
                // Sizes from 1 to 800 reach the pools and the heap, and the thread number shifts
                // the sequence so that the threads don't ask for the same sizes in step.
                size_t size = 1 + static_cast<size_t>((i * 31 + t * 7) % 800);
                auto* p = static_cast<unsigned char*>(MM_ALLOC(size, false));
                p[0] = static_cast<unsigned char>(t);
                mine.push_back(p);
                // Each thread keeps 64 blocks alive and frees the oldest first. Its first byte
                // must still be this thread's number; another number would mean that two threads
                // were given the same block.
                if (mine.size() > 64) {
                    EXPECT_EQ(static_cast<unsigned char*>(mine.front())[0], t);
                    MM_FREE(mine.front());
                    mine.erase(mine.begin());
                }
            }
            for (void* p : mine) MM_FREE(p);
        });
    }
    // The fatal record is read only after all threads have ended, so no thread can still be adding
    // to it.
    for (auto& th : threads) th.join();
    EXPECT_TRUE(g_fatalTexts.empty());
}

TEST(CBucketTest, PrivatePoolRefusesForeignBlocks) {
    if (!MemoryManager::kPoolsEnabled) GTEST_SKIP() << "pools are off in the sanitizer build";
    CBucket<32768, 1048576, false> stackBlocks;
    stackBlocks.Init();
    void* a = stackBlocks.Alloc(false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 32768, 0u);
    // The page has room for 32 blocks but gives 31, and one is now taken, so 30 are left.
    EXPECT_EQ(stackBlocks.FreeCount(), 1048576 / 32768 - 2) << "a page holds 31 blocks";
    EXPECT_FALSE(MemoryManager::IsPoolElement(a)) << "private pools are not in the page table";
    int onStack = 0;
    // The bucket refuses by returning false, so this test needs no fatal recorder. The refusal
    // must leave the bucket able to take back its own block on the next line.
    EXPECT_FALSE(stackBlocks.Release(&onStack));
    EXPECT_TRUE(stackBlocks.Release(a));
    EXPECT_TRUE(stackBlocks.Check());
    EXPECT_EQ(stackBlocks.UsedCount(), 0);
    stackBlocks.ReleaseAllPages();
}

}  // namespace memory_manager
