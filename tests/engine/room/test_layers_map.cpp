// The layers' id map: random operation sequences checked against
// std::unordered_map, growth past 60 %, removal with backward shift, keys whose
// hashes collide, and the slot block made on the first insert.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/platform/MemoryManager.h"
#include "engine/platform/OpenHashMap.h"

namespace test_layers_map {

struct Record {
    int32_t n;
};

class OpenHashMapTest : public ::testing::Test {
protected:
    void SetUp() override { MemoryManager::Init(); }

    // The map holds exactly the reference's entries.
    static void ExpectSame(const OpenHashMap<Record>& map, const std::unordered_map<int32_t, Record*>& reference) {
        ASSERT_EQ(map.Count(), static_cast<int32_t>(reference.size()));
        for (const auto& [key, value] : reference) EXPECT_EQ(map.Find(key), value) << key;
        int32_t walked = 0;
        map.ForEach([&](int32_t key, Record* value) {
            ++walked;
            auto it = reference.find(key);
            ASSERT_NE(it, reference.end()) << key;
            EXPECT_EQ(it->second, value);
        });
        EXPECT_EQ(walked, map.Count());
    }
};

struct SequenceCase {
    const char* what;
    uint32_t seed;
    int32_t keyRange;  // keys drawn from [base, base + range)
    int32_t base;
    int32_t operations;
};

TEST_F(OpenHashMapTest, RandomSequencesAgreeWithTheStandardMap) {
    const SequenceCase cases[] = {
        {"dense small keys", 1, 64, 0, 4000},
        {"instance ids", 2, 5000, 100000, 20000},
        {"negative and positive", 3, 3000, -1500, 20000},
        {"wide keys", 4, 0x7FFFFFFF, -0x3FFFFFFF, 20000},
    };
    std::vector<Record> records(64);
    for (int32_t i = 0; i < 64; ++i) records[size_t(i)].n = i;
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(c.seed);
        std::uniform_int_distribution<int64_t> key(c.base, int64_t(c.base) + c.keyRange - 1);
        std::uniform_int_distribution<int> op(0, 9);
        std::uniform_int_distribution<int> value(0, 63);
        OpenHashMap<Record> map;
        std::unordered_map<int32_t, Record*> reference;
        for (int32_t step = 0; step < c.operations; ++step) {
            const int32_t k = static_cast<int32_t>(key(random));
            const int o = op(random);
            if (o < 5) {  // insert or overwrite
                Record* v = &records[size_t(value(random))];
                ASSERT_TRUE(map.Insert(k, v));
                reference[k] = v;
            } else if (o < 8) {
                EXPECT_EQ(map.Remove(k), reference.erase(k) == 1) << k;
            } else {
                auto it = reference.find(k);
                EXPECT_EQ(map.Find(k), it == reference.end() ? nullptr : it->second) << k;
            }
            if (step % 997 == 0) ExpectSame(map, reference);
        }
        ExpectSame(map, reference);
        // Emptied again key by key.
        std::vector<int32_t> keys;
        for (const auto& entry : reference) keys.push_back(entry.first);
        for (int32_t k : keys) EXPECT_TRUE(map.Remove(k));
        EXPECT_EQ(map.Count(), 0);
        for (int32_t k : keys) EXPECT_EQ(map.Find(k), nullptr);
    }
}

TEST_F(OpenHashMapTest, TheCapacityDoublesOncePastSixtyPercent) {
    OpenHashMap<Record> map;
    Record r{0};
    EXPECT_EQ(map.Capacity(), 128u);
    EXPECT_FALSE(map.HasSlots());
    // Threshold 76: the insert made with 77 entries present doubles first.
    for (int32_t k = 0; k < 77; ++k) map.Insert(k * 7, &r);
    EXPECT_EQ(map.Capacity(), 128u);
    map.Insert(77 * 7, &r);
    EXPECT_EQ(map.Capacity(), 256u);
    for (int32_t k = 0; k < 78; ++k) EXPECT_EQ(map.Find(k * 7), &r);
    // An overwrite does not count.
    map.Insert(0, &r);
    EXPECT_EQ(map.Count(), 78);
}

TEST_F(OpenHashMapTest, RemovingShiftsTheFollowingEntriesBackSoTheyStayFindable) {
    // A small map whose keys share home slots: every removal order keeps the rest.
    OpenHashMap<Record> map(8);
    std::vector<Record> records(5);
    std::vector<int32_t> keys;
    for (int32_t k = 0; keys.size() < 4; ++k)
        if ((OpenHashMap<Record>::HashOf(k) & 7u) == 3u) keys.push_back(k);
    for (size_t i = 0; i < keys.size(); ++i) map.Insert(keys[i], &records[i]);
    for (size_t gone = 0; gone < keys.size(); ++gone) {
        EXPECT_TRUE(map.Remove(keys[gone]));
        EXPECT_FALSE(map.Remove(keys[gone]));
        for (size_t i = gone + 1; i < keys.size(); ++i) EXPECT_EQ(map.Find(keys[i]), &records[i]);
    }
    EXPECT_EQ(map.Count(), 0);
}

TEST_F(OpenHashMapTest, KeysWithTheSameHashAreKeptApart) {
    // The hash drops the top bit, so k and k + 2^31 share it; one key class hashes to 0.
    OpenHashMap<Record> map;
    Record a{1}, b{2};
    const int32_t k = -14;
    const int32_t twin = static_cast<int32_t>(static_cast<uint32_t>(k) + 0x80000000u);
    ASSERT_EQ(OpenHashMap<Record>::HashOf(k), OpenHashMap<Record>::HashOf(twin));
    map.Insert(k, &a);
    EXPECT_EQ(map.Find(twin), nullptr);
    map.Insert(twin, &b);
    EXPECT_EQ(map.Find(k), &a);
    EXPECT_EQ(map.Find(twin), &b);
    EXPECT_TRUE(map.Remove(k));
    EXPECT_EQ(map.Find(twin), &b);

    // The key whose raw hash is 0 is stored and found like any other.
    uint32_t inverse = 506952113u;  // Newton steps: the multiplier's inverse mod 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - 506952113u * inverse;
    const int32_t zero = static_cast<int32_t>((0u - inverse) & 0x7FFFFFFFu);
    ASSERT_EQ((static_cast<uint32_t>(zero) * 506952113u + 1u) & 0x7FFFFFFFu, 0u);
    ASSERT_NE(zero, 0);
    map.Insert(zero, &a);
    EXPECT_EQ(map.Find(zero), &a);
    EXPECT_EQ(map.Count(), 2);
}

TEST_F(OpenHashMapTest, FreedSlotsAreMadeAgainOnTheNextInsertWithTheCapacityKept) {
    OpenHashMap<Record> map;
    Record r{0};
    for (int32_t k = 0; k < 200; ++k) map.Insert(k, &r);
    const uint32_t capacity = map.Capacity();
    map.FreeSlots();
    EXPECT_FALSE(map.HasSlots());
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Find(5), nullptr);
    EXPECT_FALSE(map.Remove(5));
    EXPECT_EQ(map.Capacity(), capacity);
    EXPECT_TRUE(map.Insert(5, &r));
    EXPECT_EQ(map.Find(5), &r);
}

}  // namespace test_layers_map
