// The debug side file beside a bytecode game: written tables read back by the
// runner's side-file reader, and line marks turned into source positions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/datafile/GameData.h"
#include "engine/platform/MemoryManager.h"
#include "engine/vm/Disassembly.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/BytecodeAssembler.h"
#include "tools/datafile/ZnDebugWriter.h"

namespace bytecode_zndebug {

using dftest::g_console;

uint32_t At(const uint8_t* image, uint32_t offset) { return VM_ReadU32(image + offset); }

class ZnDebugTest : public dftest::LoadTest {
protected:
    // Hands a copy of the bytes to the runner's reader (it takes the block over).
    void Parse(const std::vector<uint8_t>& bytes) {
        uint8_t* copy = static_cast<uint8_t*>(MM_ALLOC(bytes.size(), false));
        std::memcpy(copy, bytes.data(), bytes.size());
        ASSERT_TRUE(DebugFile_Parse(copy, bytes.size()));
    }
    std::string TextAt(uint32_t offset) {
        const uint8_t* image = DebugFile_Image();
        const uint32_t length = At(image, offset - 4);
        EXPECT_EQ(image[offset + length], 0) << "text not terminated";
        return std::string(reinterpret_cast<const char*>(image + offset), length);
    }
};

TEST_F(ZnDebugTest, TablesReadBackThroughTheRunner) {
    ZnDebugDesc d;
    d.code.resize(3);
    d.code[0].lines = std::vector<ZnDebugLine>{{0, 0}, {8, 6}};
    d.code[0].source = "a = 1\nb = 2\n";
    d.code[2].source = "only";
    d.instances = {"inst_A", "inst_Bee"};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ZnDebug_Write(d, &bytes, &error)) << error;
    Parse(bytes);
    EXPECT_NE(g_console.find("Process Chunk: DBGI   "), std::string::npos);
    EXPECT_NE(g_console.find("Process Chunk: INST   "), std::string::npos);
    const uint8_t* image = DebugFile_Image();
    EXPECT_EQ(bytes.size() % 4, 0u);  // every chunk keeps its words aligned

    const DebugTable& dbgi = DebugFile_DBGI();
    ASSERT_EQ(dbgi.count, 3u);
    const uint32_t table = At(dbgi.entries, 0);
    ASSERT_NE(table, 0u);
    EXPECT_EQ(At(image, table), 4u);  // words that follow
    EXPECT_EQ(At(image, table + 4), 0u);
    EXPECT_EQ(At(image, table + 12), 8u);
    EXPECT_EQ(At(image, table + 16), 6u);
    EXPECT_EQ(At(dbgi.entries, 4), 0u);  // no table
    EXPECT_EQ(At(dbgi.entries, 8), 0u);

    const DebugTable& scpt = DebugFile_SCPT();
    ASSERT_EQ(scpt.count, 3u);
    EXPECT_EQ(TextAt(At(image, At(scpt.entries, 0))), "a = 1\nb = 2\n");
    EXPECT_EQ(At(scpt.entries, 4), 0u);  // no source
    EXPECT_EQ(TextAt(At(image, At(scpt.entries, 8))), "only");

    const DebugTable& inst = DebugFile_INST();
    ASSERT_EQ(inst.count, 2u);
    EXPECT_EQ(TextAt(At(inst.entries, 0)), "inst_A");
    EXPECT_EQ(TextAt(At(inst.entries, 4)), "inst_Bee");
}

TEST_F(ZnDebugTest, AnEmptyDescriptionGivesEmptyTables) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ZnDebug_Write(ZnDebugDesc{}, &bytes, &error)) << error;
    Parse(bytes);
    EXPECT_EQ(DebugFile_Size(), bytes.size());
    EXPECT_EQ(DebugFile_DBGI().count, 0u);
    EXPECT_NE(DebugFile_DBGI().entries, nullptr);  // the chunk is there
    EXPECT_EQ(DebugFile_SCPT().count, 0u);
    EXPECT_EQ(DebugFile_INST().count, 0u);
}

TEST(ZnDebugWriter, UnorderedOrNegativeLineTablesAreRefused) {
    const std::vector<std::vector<ZnDebugLine>> bad = {
        {{8, 0}, {4, 2}},
        {{-4, 0}},
        {{0, -1}},
    };
    for (const auto& lines : bad) {
        ZnDebugDesc d;
        d.code.resize(2);
        d.code[1].lines = lines;
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(ZnDebug_Write(d, &bytes, &error));
        EXPECT_NE(error.find("code 1: line record"), std::string::npos) << error;
    }
}

TEST(ZnDebugWriter, LineMarksBecomeCharacterPositions) {
    // Line 1 holds a two-byte character: positions count characters.
    const std::string source = "x = \"\xC3\xA9\"\ny\nzz\n";
    AsmResult r;
    ASSERT_TRUE(Bytecode_Assemble(".line 1\npush.i.e 1\n.line 2\n.line 3\npopz.i\n.pos 3\npopz.i\n"
                                  ".line 40\nexit.i\n",
                                  &r))
        << r.error;
    const ZnDebugCode code = ZnDebug_CodeFromAsm(r, source);
    ASSERT_TRUE(code.lines.has_value());
    const std::vector<ZnDebugLine>& lines = *code.lines;
    ASSERT_EQ(lines.size(), 4u);  // the two marks at offset 4 keep the later
    EXPECT_EQ(lines[0].codeOffset, 0);
    EXPECT_EQ(lines[0].sourcePos, 0);
    EXPECT_EQ(lines[1].codeOffset, 4);
    EXPECT_EQ(lines[1].sourcePos, 10);  // "x = "é"\n" is 8 characters, "y\n" 2 more
    EXPECT_EQ(lines[2].sourcePos, 3);
    EXPECT_EQ(lines[3].codeOffset, 12);
    EXPECT_EQ(lines[3].sourcePos, 13);  // past the last line: the end of the text
    EXPECT_EQ(code.source, source);

    // The runtime's own lookup turns the positions back into the marked lines.
    const int32_t expected[] = {1, 3};
    for (int i = 0; i < 2; ++i) {
        const DebugLineRecord rec{lines[size_t(i)].codeOffset, lines[size_t(i)].sourcePos};
        EXPECT_EQ(DebugInfo_LineNumber(&rec, source.c_str(), nullptr), expected[i]);
    }
}

}  // namespace bytecode_zndebug
