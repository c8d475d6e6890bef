// The checked reader over the data image and the chunk-loader table.
#include "engine/datafile/DataReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/Fatal.h"

namespace data_reader {

// Checks the bounds-checked reader over a byte image and the table that ties chunk tags to loaders
// and resets. The fixture hands out readers over one twelve-byte image, all reporting into the
// same status, and collects the printed text here through the debug output hook. Failed reads
// return 0 or null instead of stopping, so the tests look at the result, the reader's failed state
// and the status message together. The chunk table outlives each test, so tests that register
// loaders take them out again.
std::string g_console;
void Capture(const char* text) { g_console += text; }

class DataReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_console.clear();
        // The hook that was there before is kept so that TearDown can put it back.
        previous_ = DebugOutput_SetHook(Capture);
        // 0..3: 0x04030201, 4..7: "abc\0", 8..11: "xyz" without a terminator at the end.
        bytes_ = {1, 2, 3, 4, 'a', 'b', 'c', 0, 'x', 'y', 'z', 'w'};
    }
    void TearDown() override { DebugOutput_SetHook(previous_); }
    // Every reader shares status_, so a test that goes on after a failure resets it and takes a
    // new reader.
    DataReader Reader() { return DataReader(bytes_.data(), bytes_.size(), "TEST", &status_); }

    std::vector<uint8_t> bytes_;
    DataLoadStatus status_;
    DebugOutputHook previous_ = nullptr;
};

TEST_F(DataReaderTest, ReadsLittleEndianValues) {
    DataReader r = Reader();
    EXPECT_EQ(r.U8(0), 1u);
    EXPECT_EQ(r.U16(0), 0x0201u);
    EXPECT_EQ(r.U32(0), 0x04030201u);
    EXPECT_EQ(r.I16(2), 0x0403);
    // The byte at offset 0 is the lowest: 01 02 03 04 'a' 'b' 'c' 00 gives 0x00636261 in the upper
    // half and 0x04030201 in the lower.
    EXPECT_EQ(r.U64(0), 0x0063626104030201ull);
    EXPECT_FALSE(r.Failed());

    // Holds 1.0f as 0x3F800000 in four bytes, then 1.0 as 0x3FF0000000000000 in eight.
    std::vector<uint8_t> f = {0, 0, 0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f};
    DataReader fr(f.data(), f.size(), "TEST", &status_);
    EXPECT_EQ(fr.F32(0), 1.0f);
    EXPECT_EQ(fr.F64(4), 1.0);
    EXPECT_FALSE(fr.Failed());
}

TEST_F(DataReaderTest, ReadPastTheEndFailsOnceWithTheChunkNamed) {
    DataReader r = Reader();
    EXPECT_EQ(r.U32(9, "count"), 0u);  // 9 + 4 > 12
    EXPECT_TRUE(r.Failed());
    EXPECT_TRUE(status_.failed);
    EXPECT_NE(std::string(status_.message).find("Data file chunk TEST: count"), std::string::npos) << status_.message;
    // Later failures keep the first message and print nothing more.
    const std::string first = status_.message;
    const std::string console = g_console;
    EXPECT_EQ(r.U8(100), 0u);
    EXPECT_EQ(first, status_.message);
    EXPECT_EQ(console, g_console);
    // The console holds the first message and one line break, so the second failure printed
    // nothing.
    EXPECT_EQ(console, first + "\n");
}

TEST_F(DataReaderTest, OffsetsNearTheTopOfTheRangeDoNotWrap) {
    DataReader r = Reader();
    // Adding offset and size would wrap to 2 here and look as if it were inside the 12 bytes, so
    // the check cannot rest on that sum.
    EXPECT_FALSE(r.Has(UINT64_MAX - 1, 4));
    EXPECT_FALSE(r.Has(4, UINT64_MAX));
    EXPECT_EQ(r.U32(UINT64_MAX - 2), 0u);
    EXPECT_TRUE(r.Failed());
}

TEST_F(DataReaderTest, ArrayCountTimesSizeOverflowIsCaught) {
    DataReader r = Reader();
    // Three records of 4 bytes fill the 12 bytes exactly. A fourth would need 16.
    EXPECT_TRUE(r.CheckArray(0, 3, 4));
    EXPECT_FALSE(r.CheckArray(0, 4, 4));
    EXPECT_TRUE(status_.failed);
    status_.Reset();
    DataReader r2 = Reader();
    // 2^62 * 8 wraps to 0 in 64 bits: must still fail.
    EXPECT_FALSE(r2.CheckArray(0, uint64_t(1) << 62, 8, "records"));
    EXPECT_NE(std::string(status_.message).find("too large"), std::string::npos) << status_.message;
}

TEST_F(DataReaderTest, StringsNeedATerminatorInsideTheFile) {
    DataReader r = Reader();
    EXPECT_EQ(r.String(0), nullptr);  // 0 is "no string"
    EXPECT_FALSE(r.Failed());
    EXPECT_STREQ(r.String(4), "abc");
    // A string may start in the middle of another one; only a terminator further on is needed.
    EXPECT_STREQ(r.String(6), "c");
    EXPECT_EQ(r.String(8, "name"), nullptr);  // "xyzw" runs to the end
    EXPECT_TRUE(r.Failed());
    EXPECT_NE(std::string(status_.message).find("no terminator"), std::string::npos);
    status_.Reset();
    DataReader r2 = Reader();
    // Offset 12 is one past the last byte, so not even an empty string fits there.
    EXPECT_EQ(r2.String(12), nullptr);
    EXPECT_TRUE(r2.Failed());
}

TEST_F(DataReaderTest, WindowsBoundReadsButStringsMayPointAnywhere) {
    DataReader r = Reader();
    DataReader w = r.Window(4, 4);
    // Offsets in a window still count from the start of the image, so the first byte of this
    // window is 4, not 0.
    EXPECT_EQ(w.U8(4), 'a');
    EXPECT_EQ(w.U8(7), 0);
    EXPECT_STREQ(w.String(4), "abc");
    EXPECT_FALSE(w.Failed());
    // Offset 0 lies inside the file but before the window, so the read fails and the message gives
    // the window's range.
    EXPECT_EQ(w.U32(0), 0u);  // before the window
    EXPECT_TRUE(w.Failed());
    EXPECT_NE(std::string(status_.message).find("the chunk [4, 8)"), std::string::npos) << status_.message;

    status_.Reset();
    DataReader r2 = Reader();
    // The range would end at 14, past the 12 bytes. The parent reader is marked as failed, and the
    // window returned allows no reads.
    DataReader bad = r2.Window(10, 4);
    EXPECT_TRUE(r2.Failed());
    EXPECT_FALSE(bad.Has(10, 1));
}

TEST_F(DataReaderTest, ListsAreCheckedWhole) {
    std::vector<uint8_t> b = {2, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0};
    DataReader r(b.data(), b.size(), "LIST", &status_);
    uint32_t count = 0;
    ASSERT_TRUE(r.List(0, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(r.ListEntry(0, 0), 7u);
    EXPECT_EQ(r.ListEntry(0, 1), 9u);
    // Three entries need 4 + 3 * 4 = 16 bytes, and there are 12. The count goes back to 0, so a
    // caller looping over it does nothing.
    b[0] = 3;  // one entry more than the bytes hold
    EXPECT_FALSE(r.List(0, &count));
    EXPECT_EQ(count, 0u);
}

TEST_F(DataReaderTest, PatchesOnlyCheckedOffsets) {
    DataReader r = Reader();
    EXPECT_TRUE(r.PutU32(0, 0xAABBCCDD));
    EXPECT_EQ(bytes_[0], 0xDD);
    EXPECT_EQ(bytes_[3], 0xAA);
    EXPECT_TRUE(r.PutI16(10, -2));
    EXPECT_EQ(r.I16(10), -2);
    const std::vector<uint8_t> before = bytes_;
    // Four bytes at offset 10 would end at 14. The write is refused as a whole, so the two bytes
    // that would fit stay unchanged too.
    EXPECT_FALSE(r.PutU32(10, 1));
    EXPECT_EQ(before, bytes_);
}

TEST_F(DataReaderTest, AReaderWithoutStatusFailsLocally) {
    // With a null status the failure is kept in the reader alone and nothing is printed.
    DataReader r(bytes_.data(), bytes_.size(), "NONE", nullptr);
    EXPECT_EQ(r.U32(20), 0u);
    EXPECT_TRUE(r.Failed());
    EXPECT_TRUE(g_console.empty());
}

// ---------------------------------------------------------------------------
// Chunk-loader table

std::vector<std::string> g_calls;
// Two separate loaders let the table tests see by address which one is registered.
bool LoadA(DataChunk&) { return true; }
bool LoadB(DataChunk&) { return false; }
void ResetObjects() { g_calls.push_back("OBJT"); }
void ResetSprites() { g_calls.push_back("SPRT"); }
void ResetOptions() { g_calls.push_back("OPTN"); }
void ResetExtra1() { g_calls.push_back("XTR1"); }
void ResetExtra2() { g_calls.push_back("XTR2"); }

TEST(DataFileChunkTable, RegistersReplacesAndRemoves) {
    DataFile_RegisterChunk("ZZZ1", LoadA);
    EXPECT_EQ(DataFile_FindChunkLoader("ZZZ1"), &LoadA);
    DataFile_RegisterChunk("ZZZ1", LoadB);
    EXPECT_EQ(DataFile_FindChunkLoader("ZZZ1"), &LoadB);
    // Registering a null loader removes the tag.
    DataFile_RegisterChunk("ZZZ1", nullptr);
    EXPECT_EQ(DataFile_FindChunkLoader("ZZZ1"), nullptr);
}

TEST(DataFileChunkTable, ResetsRunInTheResourceOrderThenInRegistrationOrder) {
    // Other modules may have registered real loaders for these tags: keep them.
    struct Saved {
        const char* tag;
        DataChunkLoader load;
        DataChunkReset reset;
    };
    std::vector<Saved> saved;
    for (const char* t : {"OPTN", "OBJT", "SPRT"})
        saved.push_back({t, DataFile_FindChunkLoader(t), DataFile_FindChunkReset(t)});
    g_calls.clear();
    // Registered out of order on purpose: the resets of SPRT, OBJT and OPTN must follow the fixed
    // resource order, while XTR2 and XTR1 come last in the order they were added.
    DataFile_RegisterChunk("XTR2", LoadA, ResetExtra2);
    DataFile_RegisterChunk("OPTN", LoadA, ResetOptions);
    DataFile_RegisterChunk("XTR1", LoadA, ResetExtra1);
    DataFile_RegisterChunk("OBJT", LoadA, ResetObjects);
    DataFile_RegisterChunk("SPRT", LoadA, ResetSprites);
    DataFile_RunResets();
    // Takes the test's own tags out first, then puts back what was saved. A tag that had no loader
    // before is registered with null and so stays out.
    for (const char* t : {"XTR2", "OPTN", "XTR1", "OBJT", "SPRT"}) DataFile_RegisterChunk(t, nullptr);
    for (const Saved& s : saved) DataFile_RegisterChunk(s.tag, s.load, s.reset);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"SPRT", "OBJT", "OPTN", "XTR2", "XTR1"}));
}

TEST(DataFileChunkTable, KnowsTheTagsOfTheMainPass) {
    for (const char* t : {"GEN8", "OBJT", "TXTR", "TPAG", "STRG", "VARI", "STAT", "AUDO", "EMBI"})
        EXPECT_TRUE(DataFile_IsKnownChunk(DataFile_TagWord(t))) << t;
    EXPECT_FALSE(DataFile_IsKnownChunk(DataFile_TagWord("ZZZZ")));
    // Tags are compared by their exact bytes, so lower case does not match.
    EXPECT_FALSE(DataFile_IsKnownChunk(DataFile_TagWord("gen8")));
    // The first letter goes in the lowest byte: 'F' is 0x46 and 'M' is 0x4D, the order in which
    // the reader sees the tag as a 32-bit value.
    EXPECT_EQ(DataFile_TagWord("FORM"), 0x4D524F46u);
}

}  // namespace data_reader
