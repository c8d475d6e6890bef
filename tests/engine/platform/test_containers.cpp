// Key hashes, the chained table, the robin-hood maps, the growable arrays and
// the pointer lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/Fatal.h"
#include "engine/platform/Hash.h"
#include "engine/platform/List.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/ProbeHashMap.h"
#include "engine/platform/cARRAY.h"

namespace containers {

// Holds the reports in the order they arrive. SetUp empties it, so a test can count its own
// reports from zero.
std::vector<std::string> g_fatal;
// Returns to its caller, so the code that reported the failure runs on. That lets tests check what
// a container looks like after a refused call.
void RecordFatal(const char* text) { g_fatal.emplace_back(text); }

// Records fatal reports instead of exiting, and checks that nothing leaked.
class ContainersTest : public ::testing::Test {
protected:
    // The order matters: the manager is initialised before its statistics are read, and the block
    // count is taken last as the baseline for TearDown.
    void SetUp() override {
        MemoryManager::Init();
        g_fatal.clear();
        // The handler that was in place comes back as the return value and is kept, so TearDown
        // can restore it for later tests.
        m_oldFatal = Fatal_SetHandler(RecordFatal);
        m_blocks = MemoryManager::TotalBlocks();
    }
    // Runs after the locals of the test body are destroyed, so containers declared there have
    // already released their storage. Globals have not, and must be freed by the test itself.
    void TearDown() override {
        Fatal_SetHandler(m_oldFatal);
        EXPECT_EQ(MemoryManager::TotalBlocks(), m_blocks) << "large blocks leaked";
    }
    FatalHandler m_oldFatal = nullptr;
    // Large-block count at the start of the test. Comparing against it, not against zero, keeps
    // blocks that existed earlier out of the leak check.
    int64_t m_blocks = 0;
};

// A block large enough to bypass the pools, so the statistics see it.
void* LargeBlock() { return MM_ALLOC(600, true); }

// ---------------------------------------------------------------------------
// Key hashes

TEST(ContainerHashes, HashIntMatchesFibonacciForm) {
    // 1 - key * 0x61C8864F and key * 0x9E3779B1 + 1 are the same function mod 2^32.
    std::mt19937 rng(7);
    // The edge keys come first, then 1000 more from a fixed seed, so a failing key turns up again
    // on the next run.
    std::vector<int32_t> keys = {0, 1, -1, 2, 100000, INT32_MAX, INT32_MIN};
    for (int i = 0; i < 1000; ++i) keys.push_back(static_cast<int32_t>(rng()));
    for (int32_t k : keys) {
        // The two multipliers add up to 2^32, so multiplying by one is the negative of multiplying
        // by the other. The cast to unsigned makes the wrap-around well defined, for negative keys
        // too.
        const uint32_t fib = static_cast<uint32_t>(k) * 0x9E3779B1u + 1u;
        EXPECT_EQ(Hash_Int(k), fib & 0x7fffffffu) << k;
    }
    EXPECT_EQ(Hash_Int(0), 1u);
    // With key -1 the form 1 - key * 0x61C8864F becomes 1 + 0x61C8864F. Bit 31 is already clear
    // there, so the mask changes nothing.
    EXPECT_EQ(Hash_Int(-1), 0x61C88650u);
}

TEST(ContainerHashes, Murmur3KnownValues) {
    struct Case {
        const char* text;
        // Given separately because the text may contain zero bytes: the entry with four of them
        // would measure 0 with strlen, yet has to be hashed as one full block.
        size_t length;
        uint32_t seed;
        uint32_t expected;
    };
    // Published check values of MurmurHash3 x86 32-bit; they cover tails of 0 to 3
    // bytes, several blocks, bytes above 0x7f and non-zero seeds.
    const Case cases[] = {
        {"", 0, 0, 0},
        {"", 0, 1, 0x514E28B7u},
        {"", 0, 0xffffffffu, 0x81F16F39u},
        {"\0\0\0\0", 4, 0, 0x2362F9DEu},
        {"aaaa", 4, 0x9747b28cu, 0x5A97808Au},
        {"aaa", 3, 0x9747b28cu, 0x283E0130u},
        {"aa", 2, 0x9747b28cu, 0x5D211726u},
        {"a", 1, 0x9747b28cu, 0x7FA09EA6u},
        {"abcd", 4, 0x9747b28cu, 0xF0478627u},
        {"abc", 3, 0x9747b28cu, 0xC84A62DDu},
        {"ab", 2, 0x9747b28cu, 0x74875592u},
        {"Hello, world!", 13, 0x9747b28cu, 0x24884CBAu},
        {"\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80", 16, 0x9747b28cu, 0xD58063C1u},
        {"abc", 3, 0, 0xB3DD93FAu},
        {"Hello, world!", 13, 1234, 0xFAF6CDB3u},
        {"The quick brown fox jumps over the lazy dog", 43, 0x9747b28cu, 0x2FA826CDu},
        {"The quick brown fox jumps over the lazy dog", 43, 0, 0x2E4FF723u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hash_Murmur3(c.text, c.length, c.seed), c.expected) << '"' << c.text << "\" seed " << c.seed;
}

TEST(ContainerHashes, HashStringIsSeedZeroWithBit31Cleared) {
    EXPECT_EQ(Hash_String(""), 0u);
    EXPECT_EQ(Hash_String(nullptr), 0u);
    // 0xB3DD93FA has bit 31 set; the text hash drops it.
    EXPECT_EQ(Hash_String("abc"), 0x33DD93FAu);
    // Bit 31 is clear in this value, so it equals the seed 0 entry of the table above unchanged.
    EXPECT_EQ(Hash_String("The quick brown fox jumps over the lazy dog"), 0x2E4FF723u);
    // The terminator takes no part, and the text stops at it.
    const char embedded[] = "ab\0cd";
    EXPECT_EQ(Hash_String(embedded), Hash_Murmur3("ab", 2, 0) & 0x7fffffffu);
}

// The probe maps mark a free slot with hash 0, so a used slot must store something else. Bit 31 is
// dropped first and a zero result then becomes 1: 0x80000000 turns into 0 and then 1, while
// 0x80000005 turns into 5.
TEST(ContainerHashes, StoredHashNeverZero) {
    struct Case {
        uint32_t in;
        int32_t out;
    };
    const Case cases[] = {{0, 1}, {0x80000000u, 1}, {1, 1}, {5, 5}, {0x80000005u, 5}, {0x7fffffffu, 0x7fffffff}};
    for (const Case& c : cases) EXPECT_EQ(Hash_Stored(c.in), c.out) << c.in;
}

// The integer key whose hash is 0: key * 0x61C8864F == 1 mod 2^31, i.e. the
// inverse of the (odd) multiplier, found by Newton's iteration.
int32_t KeyWithZeroHash() {
    // An odd number is its own inverse mod 8, which gives the 3 starting bits. The steps reach 6,
    // 12, 24 and 48 bits, so the inverse is exact mod 2^32 after four and the fifth leaves it as
    // it is. Then 1 - key * c is 0.
    const uint32_t c = 0x61C8864Fu;
    uint32_t inv = c;  // correct to 3 bits; each step doubles that
    for (int i = 0; i < 5; ++i) inv *= 2u - c * inv;
    return static_cast<int32_t>(inv);
}

// The value stored under key, or -1 when the key is absent.
template <typename K>
int ValueOf(const ProbeMap<K, int>& m, K key) {
    // The -1 is unambiguous as long as the stored values are not negative, which holds for the
    // tests that use this helper.
    auto* s = m.Find(key);
    return s ? s->value : -1;
}

// ---------------------------------------------------------------------------
// Chained table

struct Item {
    int id;
};

// Global tables must be usable before static constructors run.
constinit Hash<Item> g_globalTable(512);
// constinit makes the build fail if the constructor cannot be evaluated at compile time, so the
// requirement is checked before any test runs.
constinit StringHash<int> g_globalNames(128);

TEST_F(ContainersTest, GlobalTablesNeedNoConstructor) {
    Item a{1};
    EXPECT_EQ(g_globalTable.Find(3), nullptr);
    ASSERT_TRUE(g_globalTable.Insert(3, &a));
    // 515 & 511 is 3, so this lookup reaches the chain that holds key 3 and has to turn it down by
    // comparing keys.
    EXPECT_EQ(g_globalTable.Find(515), nullptr);  // same bucket of 512
    EXPECT_EQ(g_globalTable.Find(3), &a);
    // The table outlives the test, so its storage has to be given back here, before TearDown
    // compares block counts. The names table below is freed for the same reason.
    g_globalTable.Free();
    EXPECT_EQ(g_globalTable.Count(), 0);
    EXPECT_EQ(g_globalTable.Find(3), nullptr);
    EXPECT_EQ(StringHash_Find(&g_globalNames, "x"), -1);
    StringHash_Insert(&g_globalNames, "x", 5);
    EXPECT_EQ(g_globalNames.m_capacity, 128);
    EXPECT_EQ(ValueOf(g_globalNames, "x"), 5);
    g_globalNames.Free();
}

TEST_F(ContainersTest, HashBucketCountRoundsUpToPowerOfTwo) {
    // A power of two lets key & (count - 1) choose the bucket. Requests of zero or less end up
    // with a single bucket: both 0 and -5 give 1.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {3, 4}, {100, 128}, {512, 512}, {-5, 1}};
    for (auto [asked, got] : cases) {
        Hash<Item> h(asked);
        EXPECT_EQ(h.BucketCount(), got) << asked;
    }
}

TEST_F(ContainersTest, HashInsertFindDeleteAndDuplicates) {
    Hash<Item> h(8);
    Item a{1}, b{2}, c{3};
    EXPECT_EQ(h.Find(5), nullptr);  // no buckets yet
    EXPECT_FALSE(h.Delete(5));
    ASSERT_TRUE(h.Insert(5, &a));
    ASSERT_TRUE(h.Insert(13, &b));  // same bucket as 5
    // Insert does not replace. The new node goes behind the older one in the chain, so Find keeps
    // returning &a until that node is deleted.
    ASSERT_TRUE(h.Insert(5, &c));   // a second node with the same key
    EXPECT_EQ(h.Count(), 3);
    EXPECT_EQ(h.Find(5), &a);
    EXPECT_EQ(h.Find(13), &b);
    EXPECT_EQ(h.Find(21), nullptr);  // same bucket, absent key
    // Each call removes one node, so a key inserted twice needs two deletions before Find returns
    // null and a third Delete returns false.
    EXPECT_TRUE(h.Delete(5));        // the first node goes
    EXPECT_EQ(h.Find(5), &c);
    EXPECT_EQ(h.Count(), 2);
    EXPECT_TRUE(h.Delete(5));
    EXPECT_EQ(h.Find(5), nullptr);
    EXPECT_FALSE(h.Delete(5));
    EXPECT_EQ(h.Find(13), &b);
    EXPECT_EQ(h.Count(), 1);
}

TEST_F(ContainersTest, HashIteratesInBucketThenChainOrder) {
    Hash<Item> h(4);
    const int keys[] = {6, 1, 5, 3, -3, 2};
    std::vector<Item> items;
    // All items are in place before the first pointer is handed to the table. Inserting during
    // this loop would leave dangling pointers whenever push_back moved the vector's storage.
    for (int k : keys) items.push_back(Item{k});
    for (Item& it : items) ASSERT_TRUE(h.Insert(it.id, &it));

    // Bucket = key & 3: bucket 1 holds 1, 5, -3 (in insertion order), bucket 2 holds 6, 2, bucket 3 holds 3.
    const std::vector<int> expected = {1, 5, -3, 6, 2, 3};
    std::vector<int> seen;
    HashIterator it;
    // IteratorStep is static, so the iterator itself carries the table, along with the current
    // bucket and node.
    for (Item* v = h.IteratorFirst(&it); v; v = Hash<Item>::IteratorStep(&it)) {
        EXPECT_EQ(it.node->key, v->id);
        seen.push_back(v->id);
    }
    EXPECT_EQ(seen, expected);
    // Bucket -1 with a null node is the end state, which further calls recognise and leave alone.
    EXPECT_EQ(it.bucket, -1);
    EXPECT_EQ(it.node, nullptr);
    EXPECT_EQ(Hash<Item>::IteratorStep(&it), nullptr);  // stays at the end
    EXPECT_EQ(Hash<Item>::IteratorNext(&it), nullptr);

    // IteratorNext from a bucket index gives the first node of the first non-empty bucket at or after it.
    HashIterator at{2, nullptr, &h};
    // Bucket 2 is itself occupied, so the search stops there at the head of its chain, key 6, and
    // the index stays 2.
    Item* v = Hash<Item>::IteratorNext(&at);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->id, 6);
    EXPECT_EQ(at.bucket, 2);
    // Set up while the table is still full but used after it has been emptied. The search then
    // passes all four buckets and finishes in the end state.
    HashIterator none{0, nullptr, &h};
    h.Delete(1);
    h.Delete(5);
    h.Delete(-3);
    h.Delete(6);
    h.Delete(2);
    h.Delete(3);
    EXPECT_EQ(Hash<Item>::IteratorNext(&none), nullptr);
    EXPECT_EQ(none.bucket, -1);
}

// Shared by the tests that use Counted. Each sets it back to 0 before creating objects.
int g_destroyed = 0;
struct Counted {
    virtual ~Counted() { ++g_destroyed; }
    char payload[700] = {};  // a large block when it lives in the memory manager
};

TEST_F(ContainersTest, HashClearDisposesByMode) {
    struct Case {
        int mode;
        int destroyed;
    };
    // Delete and destroy-free run the three destructors, keep and free run none. For the free mode
    // the released memory shows up in the fixture's block count, not in this counter.
    const Case cases[] = {{kHashClearKeep, 0}, {kHashClearDelete, 3}, {kHashClearFree, 0}, {kHashClearDestroyFree, 3}};
    for (const Case& c : cases) {
        g_destroyed = 0;
        Hash<Counted> h(4);
        std::vector<Counted*> made;
        for (int k = 0; k < 3; ++k) {
            // The allocation has to match the way Clear disposes of the object: plain new for the
            // delete mode, placement into a manager block for the modes that free through the
            // manager.
            Counted* v = c.mode == kHashClearDelete ? new Counted : new (MM_ALLOC(sizeof(Counted), true)) Counted;
            made.push_back(v);
            // Keys 0, 4 and 8 are all 0 under the mask 3, so Clear has to follow a chain and not
            // just take the head of each bucket.
            ASSERT_TRUE(h.Insert(k * 4, v));  // one chain
        }
        h.Clear(c.mode);
        EXPECT_EQ(h.Count(), 0) << c.mode;
        EXPECT_EQ(h.Find(0), nullptr);
        EXPECT_EQ(g_destroyed, c.destroyed) << c.mode;
        // In this mode the objects still belong to the caller. They are destroyed and freed by
        // hand, after the counter was checked, or TearDown would report their blocks as leaked.
        if (c.mode == kHashClearKeep) {
            for (Counted* v : made) {
                v->~Counted();
                MM_FREE(v);
            }
        }
        // A cleared table takes new entries.
        Item x{9};
        Hash<Item> h2(4);
        ASSERT_TRUE(h2.Insert(1, &x));
        // x lives on the stack, so Clear without an argument must not dispose of the objects it
        // drops.
        h2.Clear();
        ASSERT_TRUE(h2.Insert(1, &x));
        EXPECT_EQ(h2.Find(1), &x);
    }
}

// ---------------------------------------------------------------------------
// ProbeHashMap


TEST_F(ContainersTest, ProbeInitCapacityAndThreshold) {
    struct Case {
        int asked;
        int capacity;
        int threshold;
    };
    // Threshold is (int)(capacity * 0.6f).
    const Case cases[] = {{0, 8, 4}, {-3, 8, 4}, {1, 1, 0}, {8, 8, 4}, {16, 16, 9}, {17, 32, 19}, {128, 128, 76}, {1000, 1024, 614}};
    // For 17 the capacity rounds up to 32 and 32 * 0.6 = 19.2 is cut to 19. A capacity of 1 gives
    // 0.6 and so threshold 0. Unlike the chained table, zero or negative requests take 8 slots.
    for (const Case& c : cases) {
        ProbeHashMap<int> m;
        ASSERT_TRUE(m.Init(c.asked));
        EXPECT_EQ(m.m_capacity, c.capacity) << c.asked;
        EXPECT_EQ(m.m_mask, c.capacity - 1) << c.asked;
        EXPECT_EQ(m.m_growThreshold, c.threshold) << c.asked;
        EXPECT_EQ(m.m_count, 0);
        for (int i = 0; i < m.m_capacity; ++i) EXPECT_EQ(m.m_slots[i].hash, 0);
    }
}

TEST_F(ContainersTest, ProbeSameKeyTwiceKeepsOneSlot) {
    ProbeHashMap<int> m(16);
    m.Insert(42, 1);
    m.Insert(7, 2);
    m.Insert(42, 3);
    EXPECT_EQ(m.Count(), 2);
    ASSERT_NE(m.Find(42), nullptr);
    EXPECT_EQ(m.Find(42)->value, 3);
    int used = 0;
    // Looks at the raw slots because Find stops at the first match and would hide a second, stale
    // slot for the same key.
    for (int i = 0; i < m.m_capacity; ++i) used += m.m_slots[i].hash > 0 && m.m_slots[i].key == 42;
    EXPECT_EQ(used, 1);
}

TEST_F(ContainersTest, ProbeGrowsAtEleventhInsertionOfSixteen) {
    ProbeHashMap<int> m(16);
    ASSERT_TRUE(m.Init());
    // The threshold for 16 slots is 9, and growth happens when the count is already above it on
    // entry. The tenth insertion finds 9 and stays; the eleventh finds 10 and doubles the table.
    for (int k = 0; k < 10; ++k) m.Insert(k * 37, k);
    EXPECT_EQ(m.m_capacity, 16);
    EXPECT_EQ(m.Count(), 10);
    m.Insert(1000, 10);
    EXPECT_EQ(m.m_capacity, 32);
    EXPECT_EQ(m.m_growThreshold, 19);
    EXPECT_EQ(m.Count(), 11);
    for (int k = 0; k < 10; ++k) {
        ASSERT_NE(m.Find(k * 37), nullptr) << k;
        EXPECT_EQ(m.Find(k * 37)->value, k);
    }
    EXPECT_EQ(m.Find(1000)->value, 10);
}

TEST_F(ContainersTest, ProbeUninitialisedMapIsEmptyAndInitsOnInsert) {
    ProbeHashMap<int> m(64);
    // No slot array exists yet. Lookups, walks and Remove have to cope with that, and the first
    // Insert creates the array with the capacity given to the constructor.
    EXPECT_EQ(m.FindSlot(3), -1);
    EXPECT_EQ(m.Find(3), nullptr);
    int cursor = 0;
    EXPECT_EQ(m.Next(cursor, nullptr), nullptr);
    EXPECT_EQ(m.NthEntry(0, nullptr), nullptr);
    EXPECT_FALSE(m.Remove(3));
    m.Insert(3, 30);
    EXPECT_EQ(m.m_capacity, 64);
    EXPECT_EQ(m.Find(3)->value, 30);

    ProbeHashMap<int> d;  // no preset: the default capacity
    d.Insert(1, 1);
    EXPECT_EQ(d.m_capacity, ProbeHashMap<int>::kDefaultCapacity);
}

TEST_F(ContainersTest, ProbeKeyWithZeroHashIsFound) {
    const int32_t zero = KeyWithZeroHash();
    ASSERT_EQ(Hash_Int(zero), 0u);
    // Key 0 hashes to 1, the slot hash the zero-hash key is stored under; and
    // zero ^ bit 31 has the same 31-bit hash. All three must stay apart.
    const int32_t twin = static_cast<int32_t>(static_cast<uint32_t>(zero) ^ 0x80000000u);
    ASSERT_EQ(Hash_Int(0), 1u);
    ASSERT_EQ(Hash_Int(twin), 0u);
    ProbeHashMap<int> m(8);
    // All three keys are stored with hash 1 and so share home slot 1 of 8. Comparing the keys is
    // what tells them apart.
    m.Insert(zero, 100);
    m.Insert(0, 200);
    m.Insert(twin, 300);
    EXPECT_EQ(m.Count(), 3);
    EXPECT_EQ(ValueOf(m, zero), 100);
    EXPECT_EQ(ValueOf(m, 0), 200);
    EXPECT_EQ(ValueOf(m, twin), 300);
    int cursor = 0, key = 0, seen = 0;
    while (m.Next(cursor, &key)) ++seen;
    EXPECT_EQ(seen, 3);
    // The other two may sit behind the removed key in the same run, so the removal must not leave
    // a gap that cuts them off.
    EXPECT_TRUE(m.Remove(zero));
    EXPECT_EQ(m.Find(zero), nullptr);
    EXPECT_EQ(ValueOf(m, 0), 200);
    EXPECT_EQ(ValueOf(m, twin), 300);
}

// Every used slot is found where it sits, and no slot is further from home
// than robin-hood order allows (each run's distances grow by at most one).
template <typename K, typename V>
void CheckProbeInvariants(const ProbeMap<K, V>& m) {
    // A failed ASSERT leaves just this helper. The calling test carries on, though it is marked as
    // failed.
    int used = 0;
    for (int i = 0; i < m.m_capacity; ++i) {
        const auto& s = m.m_slots[i];
        if (s.hash == 0) continue;
        ++used;
        ASSERT_EQ(m.FindSlot(s.key), i);
        // Adding the capacity before subtracting makes the index wrap: with 8 slots, the one
        // before slot 0 is (0 + 7) & 7 = 7.
        const int prev = (i + m.m_capacity - 1) & m.m_mask;
        const auto& p = m.m_slots[prev];
        // Steps from the home slot, counted around the end of the table. With 8 slots, home 6 and
        // index 1, this is (8 + 1 - 6) & 7 = 3.
        const int dist = (m.m_capacity + i - (s.hash & m.m_mask)) & m.m_mask;
        if (p.hash == 0) {
            ASSERT_EQ(dist, 0) << "slot " << i << " sits after a gap away from home";
        } else {
            const int pdist = (m.m_capacity + prev - (p.hash & m.m_mask)) & m.m_mask;
            // If the previous entry is 1 step from home, this one may be at most 2. At 3 it would
            // have been further from home than that entry when it passed it, and should have taken
            // its slot.
            ASSERT_LE(dist, pdist + 1) << "slot " << i;
        }
    }
    ASSERT_EQ(used, m.m_count);
}

TEST_F(ContainersTest, ProbeMatchesReferenceMapUnderRandomOperations) {
    // Starts small so that the run goes through several growth steps.
    ProbeHashMap<int64_t> m(8);
    std::unordered_map<int32_t, int64_t> ref;
    std::mt19937 rng(12345);
    for (int step = 0; step < 20000; ++step) {
        // Small key range so that replacements and removals of present keys are common;
        // some keys far out and negative for spread.
        int32_t key = static_cast<int32_t>(rng() % 600) - 300;
        if (rng() % 8 == 0) key = static_cast<int32_t>(rng());
        const int op = static_cast<int>(rng() % 10);
        // Out of ten operations on average six insert or replace, two remove and two look up, so
        // the map fills while removals keep disturbing its runs.
        if (op < 6) {
            // The shift gives values of up to 40 bits, so a value cut to 32 bits on the way would
            // show.
            const int64_t value = static_cast<int64_t>(rng()) << 8;
            m.Insert(key, value);
            ref[key] = value;
        } else if (op < 8) {
            EXPECT_EQ(m.Remove(key), ref.erase(key) == 1) << key;
        } else {
            auto* s = m.Find(key);
            auto r = ref.find(key);
            ASSERT_EQ(s != nullptr, r != ref.end()) << key;
            if (s) {
                EXPECT_EQ(s->value, r->second);
            }
        }
        ASSERT_EQ(m.Count(), static_cast<int>(ref.size()));
        // One above the threshold is allowed because the check comes before the insertion: with 16
        // slots the count may reach 10 against a threshold of 9.
        ASSERT_LE(m.Count(), m.m_growThreshold + 1);
        // The full check looks up every used slot, so it runs on every 997th step and once more at
        // the end.
        if (step % 997 == 0) CheckProbeInvariants(m);
    }
    CheckProbeInvariants(m);
    for (auto& [k, v] : ref) {
        ASSERT_NE(m.Find(k), nullptr) << k;
        EXPECT_EQ(m.Find(k)->value, v);
    }
}

TEST_F(ContainersTest, ProbeNextAndNthEntryWalkSlotOrder) {
    ProbeHashMap<int> m(32);
    // Fifteen entries stay below the threshold of 19 for 32 slots, so the table does not grow and
    // the slot order read below stays valid.
    for (int k = 0; k < 15; ++k) m.Insert(k * 11 - 40, k);
    std::vector<int> slotOrder;
    for (int i = 0; i < m.m_capacity; ++i)
        if (m.m_slots[i].hash > 0) slotOrder.push_back(m.m_slots[i].key);
    ASSERT_EQ(slotOrder.size(), 15u);

    std::vector<int> viaNext;
    int cursor = 0, key = 0;
    // The cursor is passed by reference and moves past the returned slot, so the loop passes no
    // other state. At the end it equals the capacity.
    while (auto* s = IntHash_Next(&m, cursor, &key)) {
        EXPECT_EQ(s->key, key);
        viaNext.push_back(key);
    }
    EXPECT_EQ(viaNext, slotOrder);
    EXPECT_EQ(cursor, m.m_capacity);
    EXPECT_EQ(m.Next(cursor, &key), nullptr);
    int negative = -1;
    EXPECT_EQ(m.Next(negative, &key), nullptr);

    for (int n = 0; n < 15; ++n) {
        int k = 0;
        auto* s = m.NthEntry(n, &k);
        ASSERT_NE(s, nullptr) << n;
        EXPECT_EQ(k, slotOrder[static_cast<size_t>(n)]);
        // Undoes the key formula: k = 3 made the key -7, and (-7 + 40) / 11 is 3 again.
        EXPECT_EQ(s->value, (k + 40) / 11);
    }
    int untouched = 12345;
    EXPECT_EQ(m.NthEntry(15, &untouched), nullptr);  // n == count
    EXPECT_EQ(m.NthEntry(16, &untouched), nullptr);
    EXPECT_EQ(m.NthEntry(-1, &untouched), nullptr);
    // A failed NthEntry leaves the caller's key variable as it was.
    EXPECT_EQ(untouched, 12345);
}

TEST_F(ContainersTest, ProbeClearFreeAndReinit) {
    ProbeHashMap<int> m(16);
    for (int k = 0; k < 8; ++k) m.Insert(k, k);
    // Clear empties the slots but keeps the array at its capacity, whereas Free below gives the
    // array up.
    m.Clear();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.m_capacity, 16);
    EXPECT_EQ(m.Find(3), nullptr);
    m.Insert(3, 33);
    EXPECT_EQ(m.Find(3)->value, 33);
    m.Free();
    EXPECT_EQ(m.m_slots, nullptr);
    EXPECT_EQ(m.Find(3), nullptr);
    m.Insert(4, 44);  // re-made on demand
    EXPECT_EQ(m.Find(4)->value, 44);
    ASSERT_TRUE(m.Init());  // Init empties
    EXPECT_EQ(m.Find(4), nullptr);
}

TEST_F(ContainersTest, ProbeRefusesAHugeCapacity) {
    ProbeHashMap<int> m;
    // The limit is 2^30. One more would round up to 2^31, which a 32-bit int cannot hold, so Init
    // reports and returns false without allocating.
    EXPECT_FALSE(m.Init(ProbeHashMap<int>::kMaxCapacity + 1));
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], "Hash table cannot hold 1073741825 slots\n");
    EXPECT_EQ(m.m_slots, nullptr);
}

TEST_F(ContainersTest, ProbeLargeTablesAreReleased) {
    // Arrays past 512 bytes are large blocks, which the fixture counts.
    {
        ProbeHashMap<void*> m(8);
        // The table grows many times here. Each outgrown array has to be released as well as the
        // last one, or the block count would not return to its start.
        for (int k = 0; k < 5000; ++k) m.Insert(k, &m);
        EXPECT_GT(MemoryManager::TotalBlocks(), m_blocks);
        EXPECT_EQ(m.Count(), 5000);
    }
}

// ---------------------------------------------------------------------------
// StringHash

TEST_F(ContainersTest, StringHashFindsByTextNotPointer) {
    StringHash<int> names(128);
    ASSERT_TRUE(StringHash_Init(&names));
    const char* stored[] = {"s_player", "s_wall", "o_enemy", "", "room0"};
    for (int i = 0; i < 5; ++i) StringHash_Insert(&names, stored[i], i);
    EXPECT_EQ(names.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        const std::string copy = stored[i];  // a different pointer, equal text
        const int slot = StringHash_Find(&names, copy.c_str());
        ASSERT_GE(slot, 0) << copy;
        EXPECT_EQ(names.m_slots[slot].value, i);
        // Compares pointers, not text: the map refers to the caller's string and makes no copy. A
        // key therefore has to stay alive and unchanged while its entry exists.
        EXPECT_EQ(names.m_slots[slot].key, stored[i]);
    }
    EXPECT_EQ(StringHash_Find(&names, "s_playe"), -1);
    EXPECT_EQ(StringHash_Find(&names, "s_player2"), -1);
    EXPECT_EQ(StringHash_Find(&names, nullptr), -1);
    names.Insert(nullptr, 9);  // ignored
    EXPECT_EQ(names.Count(), 5);
}

TEST_F(ContainersTest, StringHashEqualTextIsOneKey) {
    StringHash<int> names(16);
    std::string first = "score", second = "score";
    names.Insert(first.c_str(), 1);
    names.Insert(second.c_str(), 2);
    EXPECT_EQ(names.Count(), 1);
    auto* s = names.Find("score");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->value, 2);
    // Replacing a value also replaces the key pointer, so from here on it is the second string
    // that has to outlive the entry.
    EXPECT_EQ(s->key, second.c_str());  // the map now refers to the newer text
}

TEST_F(ContainersTest, StringHashKeepsTextsWithTheSameHashApart) {
    // Find two different texts with the same 31-bit hash (a birthday search).
    std::unordered_map<uint32_t, std::string> seen;
    std::string a, b;
    // With 2^31 possible hashes a pair is expected after roughly 58000 texts, so the bound leaves
    // ample room. The loop ends at the first pair.
    for (int i = 0; i < 2000000 && a.empty(); ++i) {
        std::string t = "name_" + std::to_string(i);
        // emplace keeps an existing entry and returns it, which yields the earlier text with the
        // same hash.
        auto [it, fresh] = seen.emplace(Hash_String(t.c_str()), t);
        if (!fresh) {
            a = it->second;
            b = t;
        }
    }
    ASSERT_FALSE(a.empty()) << "no colliding pair found";
    ASSERT_NE(a, b);
    ASSERT_EQ(Hash_String(a.c_str()), Hash_String(b.c_str()));

    StringHash<int> names(8);
    names.Insert(a.c_str(), 1);
    // The stored hash matches but the text does not, so equal hashes alone must not count as a
    // hit.
    EXPECT_EQ(names.Find(b.c_str()), nullptr);
    names.Insert(b.c_str(), 2);
    EXPECT_EQ(names.Count(), 2);
    EXPECT_EQ(ValueOf(names, a.c_str()), 1);
    EXPECT_EQ(ValueOf(names, b.c_str()), 2);
    EXPECT_TRUE(names.Remove(a.c_str()));
    EXPECT_EQ(names.Find(a.c_str()), nullptr);
    EXPECT_EQ(ValueOf(names, b.c_str()), 2);
}

TEST_F(ContainersTest, StringHashGrowKeepsEveryName) {
    StringHash<int> names(8);
    std::vector<std::string> texts;
    // All texts are made before any is inserted. A later push_back could move the strings, and
    // short ones keep their characters inside the object, so their c_str() pointers would change.
    for (int i = 0; i < 300; ++i) texts.push_back("var" + std::to_string(i * 7919));
    for (int i = 0; i < 300; ++i) StringHash_Insert(&names, texts[static_cast<size_t>(i)].c_str(), i);
    EXPECT_EQ(names.m_capacity, 512);  // 300 needs a threshold of at least 300: 0.6 * 512 = 307
    const int before = names.m_capacity;
    // Doubles the table whatever its load. Every entry has to be placed again under the wider
    // mask, which the invariant check and the lookups below confirm.
    StringHash_Grow(&names);
    EXPECT_EQ(names.m_capacity, before * 2);
    EXPECT_EQ(names.Count(), 300);
    CheckProbeInvariants(names);
    for (int i = 0; i < 300; ++i) {
        const int slot = StringHash_Find(&names, texts[static_cast<size_t>(i)].c_str());
        ASSERT_GE(slot, 0) << i;
        EXPECT_EQ(names.m_slots[slot].value, i);
    }
    int cursor = 0;
    const char* key = nullptr;
    int walked = 0;
    while (IntHash_Next(&names, cursor, &key)) {
        EXPECT_NE(names.Find(key), nullptr);
        ++walked;
    }
    EXPECT_EQ(walked, 300);
}

// ---------------------------------------------------------------------------
// Arrays

TEST_F(ContainersTest, ArrayMemoryGrowKeepsEntriesAndAddsNulls) {
    cARRAY_MEMORY<char*> a;
    a.SetLength(4);
    for (int i = 0; i < 4; ++i) {
        a[i] = static_cast<char*>(LargeBlock());
        a[i][0] = static_cast<char>('a' + i);
    }
    char* kept[4];
    // The block addresses are saved before the growth to show that the array moves its pointers
    // and leaves the blocks where they are.
    std::copy(a.begin(), a.end(), kept);
    a.SetLength(8);
    EXPECT_EQ(a.Length(), 8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a[i], kept[i]);
        EXPECT_EQ(a[i][0], 'a' + i);
    }
    for (int i = 4; i < 8; ++i) EXPECT_EQ(a[i], nullptr) << i;
    EXPECT_EQ(a.Get(8), nullptr);
    EXPECT_EQ(a.Get(-1), nullptr);
    EXPECT_EQ(a.Get(2), kept[2]);
}

TEST_F(ContainersTest, ArrayMemoryShrinkReleasesAndRegrowReadsNull) {
    cARRAY_MEMORY<char*> a;
    a.SetLength(6);
    for (int i = 0; i < 6; ++i) a[i] = static_cast<char*>(LargeBlock());
    // Six pointers are too small for a large block, so the array's own storage does not affect
    // this count, and the drop of four below comes from the elements alone.
    const int64_t withSix = MemoryManager::TotalBlocks();
    a.SetLength(2);
    EXPECT_EQ(a.Length(), 2);
    EXPECT_EQ(MemoryManager::TotalBlocks(), withSix - 4);  // the four dropped blocks are freed
    a.SetLength(6);
    // A leftover pointer here would refer to a freed block, which the array would free a second
    // time later on.
    for (int i = 2; i < 6; ++i) EXPECT_EQ(a[i], nullptr) << i;
}

TEST_F(ContainersTest, ArrayMemoryClearFreesEveryElement) {
    cARRAY_MEMORY<void*> a;
    a.SetLength(5);
    a[0] = LargeBlock();
    a[1] = MM_ALLOC(16, false);  // a pool-sized block: freed as well
    a[3] = LargeBlock();
    // Elements 2 and 4 were left null, so Clear also has to get past empty entries.
    a.Clear();
    EXPECT_EQ(a.Length(), 0);
    EXPECT_EQ(a.m_items, nullptr);
    a.Clear();  // twice is harmless
    a.SetLength(2);
    a[1] = LargeBlock();
    a.SetLength(0);  // the same as Clear
    EXPECT_EQ(a.m_items, nullptr);
}

TEST_F(ContainersTest, ArraySetLengthRejectsNegative) {
    cARRAY_MEMORY<char*> a;
    a.SetLength(3);
    // The recording handler returns, so the call must stop by itself after the report and leave
    // the length as it was.
    a.SetLength(-2);
    EXPECT_EQ(a.Length(), 3);
    cARRAY_STRUCTURE<int> s;
    s.SetLength(-1);
    EXPECT_EQ(s.Length(), 0);
    ASSERT_EQ(g_fatal.size(), 2u);
    EXPECT_EQ(g_fatal[0], "Array length -2 is negative\n");
}

TEST_F(ContainersTest, ArrayClassDeletesDroppedObjects) {
    g_destroyed = 0;
    {
        cARRAY_CLASS<Counted*> a;
        a.SetLength(4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], nullptr);
        a[0] = new Counted;
        a[1] = new Counted;
        a[3] = new Counted;  // a[2] stays null and is skipped
        Counted* first = a[0];
        a.SetLength(4);  // same length: nothing
        EXPECT_EQ(g_destroyed, 0);
        a.SetLength(2);
        // Shrinking from 4 to 2 drops the null a[2] and the object in a[3], so one destructor
        // runs.
        EXPECT_EQ(g_destroyed, 1);
        a.SetLength(5);
        EXPECT_EQ(a[0], first);
        for (int i = 2; i < 5; ++i) EXPECT_EQ(a[i], nullptr);
        a.SetLength(0);
        EXPECT_EQ(g_destroyed, 3);
        EXPECT_EQ(a.m_items, nullptr);
        a.SetLength(1);
        a[0] = new Counted;
    }
    EXPECT_EQ(g_destroyed, 4);  // the destructor deletes what is left
}

struct Wave {
    int32_t id;
    float volume;
    void* sound;
};

TEST_F(ContainersTest, ArrayStructureAddRemoveAndSetLength) {
    cARRAY_STRUCTURE<Wave> w;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(w.Add(Wave{i, i * 0.5f, nullptr}), i);
    EXPECT_EQ(w.Length(), 50);
    EXPECT_TRUE(w.RemoveAt(0));
    // The first removal moved everything down by one, so index 10 now holds id 11. That is why the
    // expected list lacks 0 and 11.
    EXPECT_TRUE(w.RemoveAt(10));
    // Two removals leave 48 records, so 48 is the first index past the end.
    EXPECT_FALSE(w.RemoveAt(48));
    EXPECT_FALSE(w.RemoveAt(-1));
    ASSERT_EQ(w.Length(), 48);
    std::vector<int> ids;
    for (const Wave& x : w) ids.push_back(x.id);
    std::vector<int> expected;
    for (int i = 1; i < 50; ++i)
        if (i != 11) expected.push_back(i);
    EXPECT_EQ(ids, expected);

    // Adding an element of the array itself while the block moves.
    cARRAY_STRUCTURE<Wave> v;
    v.Add(Wave{7, 1.0f, &v});
    // The argument refers to a record inside the array's own storage. Add has to keep its value
    // intact when the storage moves, or later records would hold garbage.
    for (int i = 0; i < 40; ++i) v.Add(v[0]);
    for (const Wave& x : v) EXPECT_EQ(x.id, 7);

    w.SetLength(3);
    w.SetLength(6);  // within the old storage: must still read zero
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(w[i].id, 0);
        EXPECT_EQ(w[i].sound, nullptr);
    }
    EXPECT_EQ(w.Get(6), nullptr);
    w.SetLength(1000);
    EXPECT_EQ(w[999].id, 0);
    // Id 0 was removed earlier, so the first record is id 1. It must survive both the shrinking
    // and the move to larger storage.
    EXPECT_EQ(w[0].id, 1);
}

// ---------------------------------------------------------------------------
// Pointer lists

TEST_F(ContainersTest, ListAddRemoveIndexIterate) {
    List<Item> l;
    // Sized up front, so the addresses handed to the list stay valid.
    std::vector<Item> items(20);
    for (int i = 0; i < 20; ++i) {
        items[static_cast<size_t>(i)].id = i;
        EXPECT_EQ(l.Add(&items[static_cast<size_t>(i)]), i);
    }
    EXPECT_EQ(l.Count(), 20);
    EXPECT_EQ(l.IndexOf(&items[7]), 7);
    EXPECT_TRUE(l.Remove(&items[7]));
    EXPECT_FALSE(l.Remove(&items[7]));
    EXPECT_TRUE(l.RemoveAt(0));
    // Two removals from 20 leave 18 entries, with 17 as the last valid index.
    EXPECT_FALSE(l.RemoveAt(18));
    EXPECT_EQ(l.Get(18), nullptr);
    EXPECT_EQ(l.Get(-1), nullptr);
    EXPECT_EQ(l.IndexOf(&items[7]), -1);
    std::vector<int> ids;
    for (Item* p : l) ids.push_back(p->id);
    std::vector<int> expected;
    for (int i = 1; i < 20; ++i)
        if (i != 7) expected.push_back(i);
    EXPECT_EQ(ids, expected);
    l.Set(0, &items[0]);
    EXPECT_EQ(l[0]->id, 0);
    // Drops the pointers without touching the items, which belong to the vector. The next Add
    // starts again at index 0.
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Add(&items[3]), 0);
}

TEST_F(ContainersTest, SLinkedListAddRemoveIndexIterate) {
    SLinkedList<Item> l;
    Item a{1}, b{2}, c{3}, d{4};
    EXPECT_EQ(l.First(), nullptr);
    EXPECT_EQ(l.Get(0), nullptr);
    EXPECT_FALSE(l.Remove(&a));
    l.Add(&a);
    l.Add(&b);
    l.Add(&c);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Get(2), &c);
    EXPECT_EQ(l.Get(3), nullptr);
    // Removing the tail has to move the list's end back to b. Otherwise d would be linked behind
    // the removed node and the walk below would miss it.
    EXPECT_TRUE(l.Remove(&c));  // the tail: a later Add must still append
    l.Add(&d);
    EXPECT_TRUE(l.Remove(&a));  // the head
    std::vector<int> ids;
    for (Item* p : l) ids.push_back(p->id);
    EXPECT_EQ(ids, (std::vector<int>{2, 4}));
    EXPECT_EQ(l.First(), &b);
    EXPECT_TRUE(l.Remove(&b));
    EXPECT_TRUE(l.Remove(&d));
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.First(), nullptr);
    // Removing the last node must reset the end of the list as well as its head, or this Add would
    // attach c to a node that is gone.
    l.Add(&c);  // the list is whole again after being emptied
    EXPECT_EQ(l.Get(0), &c);
    EXPECT_EQ(l.Count(), 1);
}

}  // namespace containers
