// A bytecode game's CODE entries as code entries: names, blocks and counts,
// the debug side file's line tables and source texts, the load-time block
// check that refuses a corrupt block naming its entry, and the link patches
// that reach entries made while the chunks were read.
#include "engine/runner/BytecodeEntries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/platform/MemoryManager.h"
#include "engine/vm/Disassembly.h"
#include "engine/vm/Validate.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/BytecodeAssembler.h"
#include "tools/datafile/ZnDebugWriter.h"

namespace bytecode_entries {

// A listing that doesn't assemble is reported with the assembler's error, but the test goes on
// with whatever code came out, because a function returning a value can't use ASSERT.
std::vector<uint8_t> Assembled(const std::string& text) {
    AsmResult r;
    EXPECT_TRUE(Bytecode_Assemble(text, &r)) << r.error;
    return r.code;
}

// Stands in for the function lookup during linking. 77 is a value a test can recognise in a
// patched operand; other names are not found.
int32_t FindFunction(const char* name) { return std::strcmp(name, "f") == 0 ? 77 : -1; }

// Tests write a data file in memory, run the early pass, load the chunks and then make code
// entries. Entries may also be made between the early pass and the load, which is how the tests
// imitate chunks that create code while being read.
class BytecodeEntriesTest : public dftest::LoadTest {
protected:
    void SetUp() override {
        dftest::LoadTest::SetUp();
        // Starts from the services in place after the base SetUp and replaces two of them, so the
        // rest keep working as the base set them.
        CodeLinkServices s = CodeLink_Services();
        s.functionFind = FindFunction;
        s.readCodeLocals = nullptr;
        CodeLink_SetServices(&s);
    }
    void TearDown() override {
        // The entries are deleted and the code source is cleared before the base class takes down
        // the loaded data they came from.
        for (CCode* c : made_) delete c;
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        dftest::LoadTest::TearDown();
    }
    // The early pass only (the code entries are then known, nothing patched).
    static void EarlyPass(const std::vector<uint8_t>& bytes) {
        CodeLink_Create(dftest::FillLink);
        // Callers may pass a temporary, so from here on the pass works on the image held by
        // GameData and not on bytes.
        GameData_SetImageCopy(bytes.data(), bytes.size());
        Code_Load(GameData_Image(), GameData_ImageSize());
        // The source needs the number of entries, which is why it is set after Code_Load.
        Code_SetSource({CodeMode::kBytecode, nullptr, 0, CodeLink_CodeCount(), Bytecode_ReadEntry});
    }
    CCode* Make(int32_t index) {
        // The fixture owns the entry and deletes it in TearDown. The vector holds pointers, so
        // pointers returned earlier stay valid as it grows.
        made_.push_back(new CCode(index, false));
        return made_.back();
    }
    static std::vector<uint8_t> Bytes(const VMBuffer* b) {
        // A missing buffer or one without code compares as empty instead of crashing the test.
        return b && b->code ? std::vector<uint8_t>(b->code, b->code + b->size) : std::vector<uint8_t>{};
    }

private:
    std::vector<CCode*> made_;
};

TEST_F(BytecodeEntriesTest, EntriesFillTheirCodeEntriesInBothFormats) {
    const std::vector<uint8_t> a = Assembled("push.d 1.5\nconv.d.v\nret.v\n");
    const std::vector<uint8_t> b = Assembled("push.d 2\nconv.d.v\nexit.i\n");
    for (uint8_t version : {14, 17}) {
        SCOPED_TRACE(int(version));
        GameDescription d;
        d.header.formatVersion = version;
        BytecodeLinkDesc link;
        // The last value packs two fields: the low 13 bits hold the argument count and the bits
        // above them the flags. (1 << 13) | 3 therefore reads back as argCount 3 and argFlags 1.
        link.entries.push_back({"tsl_Script_a", a, 5, uint16_t((1u << 13) | 3u)});
        link.entries.push_back({"tsl_Script_b", b, 0, 0});
        if (version <= 14) {
            std::string error;
            // Older files number the opcodes differently. The code is converted in place before
            // writing, while a and b keep the current numbering to compare the loaded entries
            // with.
            for (BytecodeDesc& e : link.entries) ASSERT_TRUE(Bytecode_ToOldNumbering(&e.code, &error)) << error;
        }
        d.bytecode = link;
        EarlyPass(Write(d));
        ASSERT_TRUE(LoadGameData()) << dftest::g_console;
        ASSERT_TRUE(Bytecode_CheckLoadedEntries()) << GameData_LoadStatus().message;

        const CCode* first = Make(0);
        ASSERT_NE(first->bytecode, nullptr);
        EXPECT_STREQ(first->name, "tsl_Script_a");
        EXPECT_EQ(Bytes(first->bytecode), a);  // the older numbering is translated back
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first->bytecode->code) % 4, 0u);
        // Locals and argument counts are compared only for the newer format.
        if (version > 14) {
            EXPECT_EQ(first->localsCount, 5);
            EXPECT_EQ(first->bytecode->localsCount, 5);
            EXPECT_EQ(first->argCount, 3);
            EXPECT_EQ(first->argFlags, 1);
        }
        const CCode* second = Make(1);
        EXPECT_STREQ(second->name, "tsl_Script_b");
        EXPECT_EQ(Bytes(second->bytecode), b);
        EXPECT_EQ(second->lineTable, nullptr);  // no side file
        EXPECT_STREQ(second->sourceText, "");
        // Lets the next format load from a clean start; the checks on both entries are done by
        // now.
        GameData_Release();
    }
}

TEST_F(BytecodeEntriesTest, ACorruptBlockFailsTheLoadNamingTheEntry) {
    struct Case {
        const char* listing;
        VMBlockError error;
    };
    // push.d takes 4 bytes plus an 8-byte double, so a branch to byte 4 lands inside its operand.
    // A branch to 0x1000 leaves a block of 4 bytes. The last listing gives a single word to an
    // instruction whose operand needs more.
    const Case cases[] = {
        {".word 0x06000000\n", VMBlockError::UnknownOpcode},
        {"push.d 1\nb 0x00000004\n", VMBlockError::BranchIntoInstruction},
        {"b 0x00001000\n", VMBlockError::BranchOutside},
        {".word 0xC0000000\n.word 0\n", VMBlockError::OperandPastEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listing);
        GameDescription d;
        BytecodeLinkDesc link;
        // A sound entry comes first, so the message has to name the entry that failed and not
        // simply the first one.
        link.entries.push_back({"tsl_Script_good", Assembled("push.d 1\npopz.d\n"), 0, 0});
        link.entries.push_back({"tsl_Script_bad", Assembled(c.listing), 0, 0});
        d.bytecode = link;
        EarlyPass(Write(d));
        ASSERT_TRUE(LoadGameData());
        // Clears what the load left in the status, so the message read below comes from the block
        // check alone.
        GameData_LoadStatus().Reset();
        EXPECT_FALSE(Bytecode_CheckLoadedEntries());
        const std::string message = GameData_LoadStatus().message;
        EXPECT_NE(message.find("Data file chunk CODE"), std::string::npos) << message;
        EXPECT_NE(message.find("tsl_Script_bad"), std::string::npos) << message;
        EXPECT_NE(message.find(VM_BlockErrorText(c.error)), std::string::npos) << message;
        GameData_Release();
    }
}

TEST_F(BytecodeEntriesTest, EntriesMadeWhileTheChunksAreReadTakeTheLinkPatches) {
    GameDescription d;
    BytecodeLinkDesc link;
    // The call is assembled with function 0, and the link entry for f names the instruction at
    // offset 0 of this code as its use. Linking must replace that 0 with 77.
    link.entries.push_back({"tsl_Object_o_Create_0", Assembled("call.i 0(0)\npopz.v\n"), 0, 0});
    link.functions.push_back({"f", {{"tsl_Object_o_Create_0", 0}}});
    d.bytecode = link;
    EarlyPass(Write(d));
    // As an object event or room code is made by its chunk, before FUNC.
    const CCode* early = Make(0);
    ASSERT_TRUE(LoadGameData()) << dftest::g_console;
    ASSERT_TRUE(Bytecode_CheckLoadedEntries()) << GameData_LoadStatus().message;
    ASSERT_NE(early->bytecode, nullptr);
    // The operand is the second word of the call, so the block needs at least 8 bytes before bytes
    // 4 to 7 can be read.
    ASSERT_GE(early->bytecode->size, 8);
    uint32_t operand = 0;
    std::memcpy(&operand, early->bytecode->code + 4, 4);
    EXPECT_EQ(operand, 77u);
    const CCode* late = Make(0);
    // An entry made after the load must see the same patched code as one made before it.
    EXPECT_EQ(Bytes(late->bytecode), Bytes(early->bytecode));
}

TEST_F(BytecodeEntriesTest, AFunctionInsideItsParentsBlockEndsWithIt) {
    GameDescription d;
    BytecodeLinkDesc link;
    link.entries.push_back({"tsl_Script_outer", Assembled("push.d 1\npopz.d\npush.d 2\nret.d\n"), 0, 0});
    link.entries.push_back({"tsl_Script_inner", Assembled("exit.i\n"), 0, 0});
    d.bytecode = link;
    std::vector<uint8_t> bytes = Write(d);
    // Make the second entry a function that starts 12 bytes into the first
    // one's block and claims far more than the file holds.
    EarlyPass(bytes);
    const uint32_t outer = CodeLink_CodeEntryOffset(0), inner = CodeLink_CodeEntryOffset(1);
    // The word at byte 12 of an entry is an offset counted from that word itself, so the code
    // starts at outer + 12 plus its value.
    const uint32_t outerCode = outer + 12 + dftest::Get32(bytes, outer + 12);
    dftest::Put32(bytes, inner + 4, 0x100000);
    // Turns the wanted address back into an offset from the entry's own word. With the outer code
    // at 312 and inner at 120, the value is 312 + 12 - 132 = 192, and 132 + 192 leads to 324,
    // which is 12 bytes into the block. Unsigned sums wrap, so this also works for code that lies
    // before the entry.
    dftest::Put32(bytes, inner + 12, outerCode + 12 - (inner + 12));
    dftest::Put32(bytes, inner + 16, 1);
    // The first pass only served to find the entry offsets. The patched bytes need a new pass,
    // because the image already taken in does not see changes made to the vector.
    GameData_Release();
    EarlyPass(bytes);
    const CCode* early = Make(1);  // made while the chunks are read
    ASSERT_TRUE(LoadGameData()) << dftest::g_console;
    ASSERT_TRUE(Bytecode_CheckLoadedEntries()) << GameData_LoadStatus().message;
    const CCode* late = Make(1);
    const std::vector<uint8_t> whole = Assembled("push.d 1\npopz.d\npush.d 2\nret.d\n");
    // The parent holds 12 + 4 + 12 + 4 = 32 bytes, so the function keeps the last 20 however long
    // it claims to be.
    const std::vector<uint8_t> tail(whole.begin() + 12, whole.end());
    EXPECT_EQ(Bytes(late->bytecode), tail);
    EXPECT_EQ(Bytes(early->bytecode), tail);
    EXPECT_STREQ(early->name, "tsl_Script_inner");
}

// The writer lays a child function's words after its parent's, inside the
// parent's block; the entry says it shares that block, and only it is a
// child function. Files of format 14 and below cannot hold one.
TEST_F(BytecodeEntriesTest, AChildFunctionLiesInItsParentsBlock) {
    // exit.i takes 4 bytes and the child 12 + 4 = 16, so the parent's block is expected to hold 20
    // bytes with the child's 16 at its end.
    const std::vector<uint8_t> file = Assembled("exit.i\n"), child = Assembled("push.d 2\nret.d\n");
    GameDescription d;
    BytecodeLinkDesc link;
    link.entries.push_back({"tsl_Script_file", file, 0, 0});
    link.entries.push_back({"tsl_Script_child", child, 0, 1});
    // The parent is given by name and has to be a top-level entry of the same file description.
    link.entries.back().parent = "tsl_Script_file";
    d.bytecode = link;
    EarlyPass(Write(d));
    ASSERT_TRUE(LoadGameData()) << dftest::g_console;
    ASSERT_TRUE(Bytecode_CheckLoadedEntries()) << GameData_LoadStatus().message;
    std::vector<uint8_t> whole = file;
    whole.insert(whole.end(), child.begin(), child.end());
    const CCode* parent = Make(0);
    EXPECT_EQ(Bytes(parent->bytecode), whole);
    EXPECT_FALSE(parent->childFunction);
    const CCode* inner = Make(1);
    EXPECT_EQ(Bytes(inner->bytecode), child);
    EXPECT_TRUE(inner->childFunction);
    GameData_Release();

    // The first name belongs to no entry. The second is the child itself, which exists but is not
    // top-level, so both must be refused with the same message.
    for (const char* parentName : {"tsl_Script_none", "tsl_Script_child"}) {
        BytecodeLinkDesc bad = link;
        bad.entries.back().parent = parentName;
        GameDescription b;
        b.bytecode = bad;
        std::vector<uint8_t> bytes;
        std::string errors;
        EXPECT_FALSE(WriteGameDataBytes(b, &bytes, &errors)) << parentName;
        EXPECT_NE(errors.find("is no top-level entry"), std::string::npos) << errors;
    }
    // Only the format version differs from the description that was written and loaded above, so
    // the refusal can come from nothing else.
    GameDescription old = d;
    old.header.formatVersion = 14;
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_FALSE(WriteGameDataBytes(old, &bytes, &errors));
    EXPECT_NE(errors.find("hold no child functions"), std::string::npos) << errors;
}

TEST_F(BytecodeEntriesTest, TheSideFileGivesLineTablesAndSourceTexts) {
    GameDescription d;
    BytecodeLinkDesc link;
    link.entries.push_back({"tsl_Script_a", Assembled("push.d 1\npopz.d\nexit.i\n"), 0, 0});
    link.entries.push_back({"tsl_Script_b", Assembled("exit.i\n"), 0, 0});
    d.bytecode = link;
    EarlyPass(Write(d));
    ASSERT_TRUE(LoadGameData());

    ZnDebugDesc side;
    side.code.resize(2);
    // Each pair is a code offset and a position in the source. popz.d starts at byte 12, after the
    // 12 bytes of push.d, and position 3 is the b that opens the second line of the text.
    side.code[0].lines = std::vector<ZnDebugLine>{{0, 0}, {12, 3}};
    side.code[0].source = "a;\nb;\n";
    std::vector<uint8_t> sideBytes;
    std::string error;
    ASSERT_TRUE(ZnDebug_Write(side, &sideBytes, &error)) << error;
    auto* image = static_cast<uint8_t*>(MM_ALLOC(sideBytes.size(), false));
    std::memcpy(image, sideBytes.data(), sideBytes.size());
    DebugFile_Parse(image, sideBytes.size());

    const CCode* a = Make(0);
    EXPECT_STREQ(a->sourceText, "a;\nb;\n");
    ASSERT_NE(a->lineTable, nullptr);
    // Two records of 8 bytes each, an offset and a position.
    ASSERT_EQ(a->lineTable->size, 16);
    // Offset 13 has no record of its own; the lookup gives the last record starting at or before
    // it, here the one at 12.
    const DebugLineRecord* line = DebugInfo_FindLine(a->lineTable, 13);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->codeOffset, 12);
    EXPECT_EQ(line->sourcePos, 3);
    EXPECT_EQ(DebugInfo_LineNumber(line, a->sourceText, nullptr), 2);
    // The second element of side.code was left empty, which gives no line table and an empty text,
    // never a null one.
    const CCode* b = Make(1);
    EXPECT_EQ(b->lineTable, nullptr);
    EXPECT_STREQ(b->sourceText, "");
}

TEST_F(BytecodeEntriesTest, ADamagedSideFileCostsOnlyItsTables) {
    GameDescription d;
    BytecodeLinkDesc link;
    link.entries.push_back({"tsl_Script_a", Assembled("exit.i\n"), 0, 0});
    d.bytecode = link;
    EarlyPass(Write(d));
    ASSERT_TRUE(LoadGameData());

    ZnDebugDesc side;
    side.code.resize(1);
    side.code[0].lines = std::vector<ZnDebugLine>{{0, 0}};
    side.code[0].source = "x";
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ZnDebug_Write(side, &bytes, &error)) << error;
    // Every word of the side file in turn becomes a huge count or offset.
    for (size_t at = 8; at + 4 <= bytes.size(); at += 4) {
        // A fresh copy each time keeps exactly one word damaged, so a failure points at the word
        // printed with it.
        std::vector<uint8_t> damaged = bytes;
        // The value is so close to the 32-bit limit that adding 16 wraps to 0. A bounds check that
        // adds first and compares afterwards would let it through.
        dftest::Put32(damaged, at, 0xFFFFFFF0u);
        auto* image = static_cast<uint8_t*>(MM_ALLOC(damaged.size(), false));
        std::memcpy(image, damaged.data(), damaged.size());
        DebugFile_Parse(image, damaged.size());
        const CCode* a = Make(0);
        // A damaged word may cost the entry its table or leave it intact, so both are accepted; a
        // table that is kept must not be larger than the whole side file.
        if (a->lineTable) {
            EXPECT_LE(size_t(a->lineTable->size), damaged.size()) << at;
        }
        EXPECT_NE(a->sourceText, nullptr);
        // Drops the damaged side file before the next one is parsed, so each round starts without
        // tables from the last.
        DebugFile_Parse(nullptr, 0);
    }
}

}  // namespace bytecode_entries
