// The plain-record array's resize as the wave-slot table uses it: length 0
// frees the storage (also when there is none), growing keeps every record
// and zero-fills the new ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/platform/MemoryManager.h"
#include "engine/platform/cARRAY.h"

namespace array_structure_length {

struct Slot {
    bool inUse;
    int32_t kind;
    void* sound;
    int32_t words[2];
};

// Fills records from..to-1 with marks of their index.
void Mark(cARRAY_STRUCTURE<Slot>& a, int from, int to) {
    for (int i = from; i < to; ++i) a[i] = Slot{true, i + 1, &a, {i * 10, i * 100}};
}

bool IsMarked(const Slot& s, int i) {
    return s.inUse && s.kind == i + 1 && s.words[0] == i * 10 && s.words[1] == i * 100 && s.sound != nullptr;
}
bool IsZero(const Slot& s) { return !s.inUse && s.kind == 0 && s.sound == nullptr && s.words[0] == 0 && s.words[1] == 0; }

TEST(ArrayStructureLength, ZeroOnAnArrayWithoutStorageLeavesItEmpty) {
    MemoryManager::Init();
    cARRAY_STRUCTURE<Slot> a;
    a.SetLength(0);
    EXPECT_EQ(a.Length(), 0);
    EXPECT_EQ(a.m_items, nullptr);
}

TEST(ArrayStructureLength, GrowingKeepsTheRecordsAndZeroFillsTheNewOnes) {
    MemoryManager::Init();
    struct Case {
        const char* title;
        std::vector<int> lengths;  // set one after the other; each step marks its new records
    };
    const Case cases[] = {
        {"one at a time from empty", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"a jump, then one more", {3, 40, 41}},
        {"shorter, then longer again within the storage", {8, 2, 5}},
        {"back to empty, then one", {4, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        cARRAY_STRUCTURE<Slot> a;
        int length = 0;
        for (int n : c.lengths) {
            SCOPED_TRACE(n);
            a.SetLength(n);
            ASSERT_EQ(a.Length(), n);
            if (n == 0) {
                EXPECT_EQ(a.m_items, nullptr);
            }
            const int kept = n < length ? n : length;
            for (int i = 0; i < kept; ++i) EXPECT_TRUE(IsMarked(a[i], i)) << i;
            for (int i = kept; i < n; ++i) EXPECT_TRUE(IsZero(a[i])) << i;
            Mark(a, kept, n);
            length = n;
        }
    }
}

}  // namespace array_structure_length
