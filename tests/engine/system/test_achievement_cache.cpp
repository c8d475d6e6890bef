// The achievement post queue: the file format read as outside input (a
// truncated entry ends the load), a loaded file written back byte for byte and
// never rewritten by the load, the size limit and the idle step.
#include "engine/system/AchievementCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/io/FileTestSupport.h"

namespace achievement_cache {

// Builds one entry's bytes with the real serialiser, so the tests that use it as input rest on the
// layout checked byte by byte in AnEntryIsKindNameAndValueLittleEndian.
std::vector<uint8_t> Entry(int32_t kind, const std::string& name, int32_t value) {
    std::vector<uint8_t> out;
    AchievementCacheEntry e{kind, std::vector<char>(name.begin(), name.end()), value};
    // The characters copied from the string come without a terminator, and the entry needs one to
    // end its name: "ab" becomes three bytes, and an empty name is still one.
    e.name.push_back('\0');
    AchievementCache_Serialise({e}, &out);
    return out;
}
std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Drops bytes from the end. The drop must not exceed the size, because the unsigned subtraction
// would wrap round to a huge length.
std::vector<uint8_t> Cut(std::vector<uint8_t> a, size_t drop) {
    a.resize(a.size() - drop);
    return a;
}

TEST(AchievementCacheFormat, AnEntryIsKindNameAndValueLittleEndian) {
    // Four different bytes in the value make the byte order visible: 0x01020304 comes out as 4, 3,
    // 2, 1. The whole entry is 4 + 3 + 4 = 11 bytes.
    const std::vector<uint8_t> bytes = Entry(2, "ab", 0x01020304);
    const std::vector<uint8_t> expected = {2, 0, 0, 0, 'a', 'b', 0, 4, 3, 2, 1};
    EXPECT_EQ(bytes, expected);
}

TEST(AchievementCacheFormat, ParsingStopsAtTheFirstTruncatedEntry) {
    const std::vector<uint8_t> one = Entry(1, "score", 250);
    const std::vector<uint8_t> two = Entry(3, "medal", -7);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t entries;
    };
    // Both sample entries are 14 bytes: a 4-byte kind, five letters with their zero, and a 4-byte
    // value. Cut(one, 1) therefore leaves three bytes of value, and Cut(two, 3) leaves one; in the
    // latter case the whole entry before it still counts.
    const Case cases[] = {
        {"empty", {}, 0},
        {"one whole entry", one, 1},
        {"kind cut short", {1, 0, 0}, 0},
        {"name without its zero", {1, 0, 0, 0, 'a', 'b'}, 0},
        {"value cut short", Cut(one, 1), 0},
        {"two whole entries", Join(one, two), 2},
        {"two and a kind", Join(Join(one, two), {9, 0, 0, 0}), 2},
        {"one and a cut second", Join(one, Cut(two, 3)), 1},
        {"an empty name", Entry(2, "", 5), 1},
    };
    for (const Case& c : cases) {
        std::vector<AchievementCacheEntry> read;
        // The returned count and the growth of the vector are checked apart, so a half-read entry
        // left in the vector would show.
        EXPECT_EQ(AchievementCache_Parse(c.bytes.data(), c.bytes.size(), &read), c.entries) << c.what;
        EXPECT_EQ(read.size(), c.entries) << c.what;
    }
    std::vector<AchievementCacheEntry> read;
    const std::vector<uint8_t> both = Join(one, two);
    ASSERT_EQ(AchievementCache_Parse(both.data(), both.size(), &read), 2u);
    EXPECT_EQ(read[1].kind, 3);
    // Reading the name as a C string works because the parsed name keeps its terminating zero.
    EXPECT_STREQ(read[1].name.data(), "medal");
    EXPECT_EQ(read[1].value, -7);
    std::vector<uint8_t> again;
    AchievementCache_Serialise(read, &again);
    EXPECT_EQ(again, both);
}

class AchievementCacheFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: the folder must exist before it is mapped, and the path is built from
        // the mapped save folder. A failed ASSERT here also keeps the test body from running.
        ASSERT_TRUE(dir_.Made());
        ASSERT_TRUE(folders_.Use(dir_.Path(), true, false));
        // The queue outlives a single test, so it is emptied and made unavailable both before and
        // after each one.
        AchievementCache_Clear();
        AchievementCache_SetAvailable(false);
        path_ = filetest::MappedFolders::save + AchievementCache_FileName();
    }
    void TearDown() override {
        AchievementCache_Clear();
        AchievementCache_SetAvailable(false);
    }
    // Replaces the whole file. Binary mode keeps the bytes from being translated, and the stream
    // closes on return, so a following load sees everything.
    void WriteCache(const std::vector<uint8_t>& bytes) {
        std::ofstream f(path_, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> ReadCache() {
        const std::string s = filetest::ReadFile(path_);
        return std::vector<uint8_t>(s.begin(), s.end());
    }

    filetest::TempFolder dir_{"achievement_cache"};
    filetest::MappedFolders folders_;
    std::string path_;
};

TEST_F(AchievementCacheFile, TheFileIsNamedAfterThePlayerFolder) {
    EXPECT_STREQ(AchievementCache_FileName(), "playerachievementcache.dat");
}

TEST_F(AchievementCacheFile, ATwoEntryCacheIsWrittenBackExactly) {
    const std::vector<uint8_t> bytes = Join(Entry(1, "high_score", 123456), Entry(2, "first_win", 100));
    WriteCache(bytes);
    AchievementCache_Load();
    EXPECT_EQ(AchievementCache_Count(), 2);
    std::filesystem::remove(path_);  // the shut-down save must make it again
    AchievementCache_Save();
    EXPECT_EQ(ReadCache(), bytes);
}

TEST_F(AchievementCacheFile, LoadingATruncatedFileKeepsTheWholeEntriesAndLeavesTheFileAlone) {
    // Each whole entry is 10 bytes, so the file holds 10 + 8 bytes and the second value has only
    // two of its four.
    const std::vector<uint8_t> bytes = Join(Entry(1, "a", 1), Cut(Entry(2, "b", 2), 2));
    WriteCache(bytes);
    AchievementCache_Load();
    EXPECT_EQ(AchievementCache_Count(), 1);
    // Had the load saved what it kept, the file would now be 10 bytes long instead of 18.
    EXPECT_EQ(ReadCache(), bytes);
}

TEST_F(AchievementCacheFile, AMissingFileLoadsNothingAndAnEmptyCacheWritesNothing) {
    AchievementCache_Load();
    EXPECT_EQ(AchievementCache_Count(), 0);
    AchievementCache_Save();
    EXPECT_FALSE(filetest::Exists(path_));
}

TEST_F(AchievementCacheFile, LoadingOnlyFillsAnEmptyCache) {
    // The add writes the file too, so the two-entry file has to be put in place after it.
    ASSERT_TRUE(AchievementCache_Add(1, "held", 3));
    WriteCache(Join(Entry(1, "x", 1), Entry(2, "y", 2)));
    AchievementCache_Load();
    // A load that appended would give 3 and one that replaced would give 2.
    EXPECT_EQ(AchievementCache_Count(), 1);
}

TEST_F(AchievementCacheFile, AnAddWritesTheFileAtOnce) {
    ASSERT_TRUE(AchievementCache_Add(3, "medal", 9));
    EXPECT_EQ(ReadCache(), Entry(3, "medal", 9));
}

TEST_F(AchievementCacheFile, AnAddIsRefusedOnceMoreThanTheLimitIsHeld) {
    std::vector<uint8_t> bytes;
    // The inclusive bound makes one entry more than the limit. The load takes them all, so the
    // limit is applied by the add and not by the load.
    for (int i = 0; i <= kAchievementCacheMaxEntries; ++i) {
        const std::vector<uint8_t> e = Entry(1, "s", i);
        bytes.insert(bytes.end(), e.begin(), e.end());
    }
    WriteCache(bytes);
    AchievementCache_Load();
    ASSERT_EQ(AchievementCache_Count(), kAchievementCacheMaxEntries + 1);
    EXPECT_FALSE(AchievementCache_Add(1, "one more", 0));
    EXPECT_EQ(AchievementCache_Count(), kAchievementCacheMaxEntries + 1);
}

TEST_F(AchievementCacheFile, TheStepSendsNothingWhileUnavailable) {
    // The unknown kind 7 stands first, so it is the entry the first available step meets.
    WriteCache(Join(Entry(7, "odd kind", 1), Entry(1, "score", 2)));
    AchievementCache_Load();
    for (int i = 0; i < 3; ++i) AchievementCache_Step();
    EXPECT_EQ(AchievementCache_Count(), 2);
    // Once available, an entry of an unknown kind is dropped, then the cache
    // waits before the next send.
    AchievementCache_SetAvailable(true);
    AchievementCache_Step();
    EXPECT_EQ(AchievementCache_Count(), 1);
    // Runs past the retry wait, so the remaining score gets its turn and must still be held
    // afterwards.
    for (int i = 0; i < kAchievementCacheRetryWait + 5; ++i) AchievementCache_Step();
    EXPECT_EQ(AchievementCache_Count(), 1);  // a score is sent; nothing answers here
}

}  // namespace achievement_cache
