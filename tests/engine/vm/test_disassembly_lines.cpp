/*
 * Checks how a bytecode offset is turned into a place in the source text. DebugInfo_FindLine picks
 * a record out of a table ordered by offset, and that record's sourcePos then goes to
 * DebugInfo_LineNumber or DebugInfo_SourceLine together with the source. The tests build tables,
 * records and sources by hand, so no script is compiled or run. Source positions count characters,
 * not bytes, which the cases with two-byte characters pin down.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/platform/MemoryManager.h"
#include "engine/vm/Disassembly.h"

namespace test_disassembly_lines {

// A line table as the loader keeps it: `bytes` bytes of records.
struct LineTable {
    VMBuffer buffer;
    // A negative bytes means the full size of the records. A smaller value makes the buffer claim
    // less than was copied, so a test can cut the table off inside a record.
    LineTable(const std::vector<DebugLineRecord>& records, int32_t bytes = -1) {
        const size_t size = records.size() * sizeof(DebugLineRecord);
        buffer.size = bytes < 0 ? static_cast<int32_t>(size) : bytes;
        buffer.code = static_cast<uint8_t*>(MM_ALLOC(size ? size : 1, true));
        // An empty vector may give a null data pointer, which memcpy must not receive even for
        // zero bytes.
        if (size) std::memcpy(buffer.code, records.data(), size);
    }
};

// Offset 19 lies between the records at 8 and 20, so it takes the one at 8 and reads 200.
TEST(VmDebugLines, FindLineTakesTheLastRecordAtOrBeforeTheOffset) {
    LineTable table({{0, 100}, {8, 200}, {20, 300}});
    struct Case {
        int32_t offset;
        int32_t expectedPos;  // -1: no record
    } cases[] = {{19, 200}, {20, 300}, {0, 100}, {7, 100}, {8, 200}, {100000, 300}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const DebugLineRecord* r = DebugInfo_FindLine(&table.buffer, c.offset);
        if (c.expectedPos < 0) {
            EXPECT_EQ(r, nullptr);
        } else {
            // Must be an ASSERT: a null result has to end the test before the next line
            // dereferences it.
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->sourcePos, c.expectedPos);
        }
    }
    // An offset ahead of the first record has no line, even though the table is not empty.
    LineTable late({{4, 1}});
    EXPECT_EQ(DebugInfo_FindLine(&late.buffer, 0), nullptr);
    EXPECT_NE(DebugInfo_FindLine(&late.buffer, 4), nullptr);
    EXPECT_EQ(DebugInfo_FindLine(nullptr, 0), nullptr);
}

TEST(VmDebugLines, RecordCountIsTheLengthOverEight) {
    // 20 bytes hold two whole records; the third is not read.
    LineTable table({{0, 1}, {8, 2}, {16, 3}}, 20);
    ASSERT_NE(DebugInfo_FindLine(&table.buffer, 100), nullptr);
    EXPECT_EQ(DebugInfo_FindLine(&table.buffer, 100)->sourcePos, 2);
    // 4 / 8 gives no records, so even offset 0 finds nothing.
    LineTable tiny({{0, 1}}, 4);
    EXPECT_EQ(DebugInfo_FindLine(&tiny.buffer, 0), nullptr);
}

TEST(VmDebugLines, LineNumberCountsLinesInCharacters) {
    struct Case {
        const char* source;
        int32_t pos;
        int32_t line;
    } cases[] = {
        {"a\nb\nc", 4, 3},
        {"a\nb\nc", 0, 1},
        {"a\nb\nc", 2, 2},
        {"a\nb\nc", 1, 1},      // the line feed itself still belongs to line 1
        {"a\nb\nc", 50, 3},     // past the end: the last byte
        {"\xc3\xa9\n\xc3\xa9\nz", 4, 3},  // two-byte characters count once
        {"x\n#line foo 10\nabc", 16, 3},  // no character before "#line ": an ordinary line
        {"", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " @" + std::to_string(c.pos));
        const DebugLineRecord r{0, c.pos};
        char* name = nullptr;
        EXPECT_EQ(DebugInfo_LineNumber(&r, c.source, &name), c.line);
        // With no marker in effect the name stays null, so the caller has nothing to free.
        EXPECT_EQ(name, nullptr);
    }
}

// Both sources fit the line feeds ahead of the marker, plus its number, minus 2: 1 + 10 - 2 = 9
// here, and 2 - 2 - 2 = -2 below.
TEST(VmDebugLines, LineMarkerSetsNumberAndName) {
    const char* source = "x\n #line foo 10\nabc\n";
    // Position 16 is the line feed that ends the marker's line; 17 and 18 are the a and b after
    // it.
    for (int32_t pos = 16; pos <= 18; ++pos) {
        SCOPED_TRACE(pos);
        const DebugLineRecord r{0, pos};
        char* name = nullptr;
        EXPECT_EQ(DebugInfo_LineNumber(&r, source, &name), 9);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, "foo");
        // The name is handed over to the caller, who releases it with MM_FREE.
        MM_FREE(name);
        EXPECT_EQ(DebugInfo_LineNumber(&r, source, nullptr), 9);
    }
    // Lines before the marker are counted; a signed number is read.
    const char* later = "a\nb\n\t#line gen.x -2\nc";
    const DebugLineRecord r{0, 20};
    char* name = nullptr;
    EXPECT_EQ(DebugInfo_LineNumber(&r, later, &name), 1 + -2 - 1);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "gen.x");
    MM_FREE(name);
}

TEST(VmDebugLines, LineNumberFallbacks) {
    EXPECT_EQ(DebugInfo_LineNumber(nullptr, "abc", nullptr), -1);
    const DebugLineRecord negative{0, -3};
    EXPECT_EQ(DebugInfo_LineNumber(&negative, "abc", nullptr), -1);
    // Past the end of an empty text: the length minus one is negative.
    const DebugLineRecord past{0, 5};
    EXPECT_EQ(DebugInfo_LineNumber(&past, "", nullptr), -1);
}

// A line feed belongs to the line it ends, so position 2 of "ab\ncd" gives "ab". A negative
// position gives the first line here, whereas DebugInfo_LineNumber answers -1 for one.
TEST(VmDebugLines, SourceLineCopiesTheWholeLine) {
    struct Case {
        const char* source;
        int32_t pos;
        const char* line;
    } cases[] = {
        {"first\nsecond\nlast", 0, "first"},
        {"first\nsecond\nlast", 7, "second"},
        {"first\nsecond\nlast", 13, "last"},  // last line without a line feed
        {"first\nsecond\nlast", 16, "last"},
        {"first\nsecond\nlast", 999, "last"},
        {"ab\ncd", 2, "ab"},
        {"ab\ncd", 3, "cd"},
        {"\xc3\xa9\xc3\xa9\nzz", 3, "zz"},  // positions count characters
        {"", 0, ""},
        {"only", -4, "only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " @" + std::to_string(c.pos));
        const DebugLineRecord r{0, c.pos};
        EXPECT_STREQ(DebugInfo_SourceLine(&r, c.source), c.line);
    }
    EXPECT_STREQ(DebugInfo_SourceLine(nullptr, "abc"), "<unknown source line>");
}

// The result holds at most 255 bytes and never part of a character: 127 two-byte characters fill
// 254, and another would need byte 256, so it is dropped whole.
TEST(VmDebugLines, SourceLineStopsBeforeByte256WithWholeCharacters) {
    const std::string ascii(300, 'a');
    const DebugLineRecord r{0, 10};
    EXPECT_EQ(std::string(DebugInfo_SourceLine(&r, ascii.c_str())), std::string(255, 'a'));
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += "\xc3\xa9";
    const std::string got = DebugInfo_SourceLine(&r, wide.c_str());
    EXPECT_EQ(got.size(), 254u);
    EXPECT_EQ(got, wide.substr(0, 254));
}

}  // namespace test_disassembly_lines
