/*
 * Checks the helpers that take an instruction word apart (opcode byte, type nibbles, low 16 bits,
 * branch field), those that build one, and the lookups between opcode bytes, type codes and their
 * text. The tests share no state and need no order: each runs a table of inputs through pure
 * calls. Where a table could silently gain an entry, the whole byte range is walked as well. Words
 * are built with VM_MakeWord and VM_MakeBranch, and a few are written out in hex so that the
 * builders are checked too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/vm/Instruction.h"

namespace test_instruction {

// suffixes is how many type suffixes the mnemonic takes: 2 for conv as in conv.i.v, 1 for push.i,
// 0 for b.
struct OpcodeCase {
    uint32_t byte;
    const char* name;
    int suffixes;
};

TEST(VmInstruction, OpcodeNamesAndSuffixCounts) {
    const OpcodeCase cases[] = {
        {0xC0, "push", 1},    {0x80, "pushv", 1},   {0xC1, "push.l", 1}, {0xC2, "push.g", 1},
        {0xC3, "push.b", 1},  {0x84, "push.i", 1},  {0x45, "pop", 2},    {0x05, "popv", 2},
        {0x86, "dup", 1},     {0x07, "conv", 2},    {0x08, "mul", 2},    {0x09, "div", 2},
        {0x0A, "rem", 2},     {0x0B, "mod", 2},     {0x0C, "add", 2},    {0x0D, "sub", 2},
        {0x0E, "and", 2},     {0x0F, "or", 2},      {0x10, "xor", 2},    {0x11, "neg", 2},
        {0x12, "not", 2},     {0x13, "shl", 2},     {0x14, "shr", 2},    {0x15, "set", 2},
        {0xB6, "b", 0},       {0xB7, "bt", 0},      {0xB8, "bf", 0},     {0x99, "call", 1},
        {0xD9, "call", 1},    {0xBA, "pushenv", 0}, {0xBB, "popenv", 0}, {0x9C, "ret", 1},
        {0x9D, "exit", 1},    {0x9E, "popz", 1},    {0xFF, "break", 0},
    };
    for (const OpcodeCase& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_STREQ(VM_OpcodeName(c.byte), c.name);
        EXPECT_TRUE(VM_IsKnownOpcode(c.byte));
        EXPECT_EQ(VM_SuffixCount(static_cast<uint8_t>(c.byte)), c.suffixes);
    }
    // The rows above cannot notice an opcode that became known without a row, so all 256 byte
    // values are counted. The count is by byte, not name: call counts twice, as 0x99 and 0xD9.
    int known = 0;
    for (uint32_t b = 0; b < 256; ++b) known += VM_IsKnownOpcode(b) ? 1 : 0;
    EXPECT_EQ(known, static_cast<int>(std::size(cases)));
}

TEST(VmInstruction, BytesOutsideTheTableAreUnknown) {
    // Each of these bytes has the low five bits of a known opcode, such as 0xB9 with 0x99 and 0x44
    // with 0x84, so a lookup by those bits alone would accept them.
    for (uint32_t b : {0x00u, 0x06u, 0x16u, 0xFEu, 0x44u, 0xB9u}) {
        SCOPED_TRACE(b);
        EXPECT_STREQ(VM_OpcodeName(b), "unknown");
        EXPECT_FALSE(VM_IsKnownOpcode(b));
    }
}

TEST(VmInstruction, TypeSuffixesAndOperandSizes) {
    const char* suffix[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds", ".~", ".u", "", "", "", "", "", ".e"};
    // Bytes that follow the word in the code, not bytes on the stack: a .v operand takes 4 here,
    // while a value on the stack takes 16.
    const int size[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint32_t t = 0; t < 16; ++t) {
        SCOPED_TRACE(t);
        EXPECT_STREQ(VM_TypeSuffix(t), suffix[t]);
        // The operand size reads the low nibble of the word shifted by 16.
        EXPECT_EQ(VM_OperandSize(0xC0F00000u >> 16 | t), size[t]);
        EXPECT_EQ(VM_OperandSize(VM_MakeWord(0xC0, static_cast<uint8_t>(t), 0, 0) >> 16), size[t]);
        // Types 10 to 14 share the empty suffix, which cannot be turned back into one type and
        // gives -1 below.
        if (suffix[t][0] != '\0') {
            EXPECT_EQ(VM_TypeFromSuffix(suffix[t]), static_cast<int>(t));
        }
    }
    EXPECT_EQ(VM_TypeFromSuffix(""), -1);
    EXPECT_EQ(VM_TypeFromSuffix(".x"), -1);
}

TEST(VmInstruction, InstructionLengthFollowsOperandBitAndType1) {
    // The length is 4 for the word, plus the operand size of type 1 if bit 0x40 of the opcode byte
    // is set. So 0x45 with type 5 gives 4 + 4 = 8, and 0x05 with the same types gives 4.
    struct Case {
        uint32_t word;
        int length;
    } cases[] = {
        {VM_MakeWord(0xC0, 0, 0, 0), 12}, {VM_MakeWord(0xC0, 3, 0, 0), 12}, {VM_MakeWord(0xC0, 2, 0, 0), 8},
        {VM_MakeWord(0xC0, 7, 0, 0), 8},  {VM_MakeWord(0xC0, 9, 0, 0), 4},  {VM_MakeWord(0xC0, 15, 0, 7), 4},
        {VM_MakeWord(0x45, 5, 2, 0), 8},  {VM_MakeWord(0x05, 5, 2, 0), 4},  {VM_MakeWord(0x0C, 0, 0, 0), 4},
        {VM_MakeWord(0xD9, 2, 0, 3), 8},  {VM_MakeWord(0x84, 15, 0, 5), 4}, {VM_MakeBranch(0xB6, -3), 4},
        {0xFFFF0000u, 4},                 {0xFF0F0000u, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(VM_InstructionLength(c.word), c.length);
    }
}

TEST(VmInstruction, WordFields) {
    const uint32_t word = VM_MakeWord(0x15, 2, 0, 0x0300);  // set.i.d with comparison kind 3
    EXPECT_EQ(VM_Opcode(word), 0x15);
    EXPECT_EQ(VM_Slot(word), 21);
    EXPECT_EQ(VM_Type1(word), 2);
    EXPECT_EQ(VM_Type2(word), 0);
    EXPECT_EQ(VM_Mode(word), 3);
    EXPECT_EQ(word, 0x15020300u);

    const uint32_t pushI = VM_MakeWord(0x84, 15, 0, 0xFFFE);
    // The same low 16 bits are signed as an immediate, 0xFFFE being -2, but unsigned as an
    // argument count, 0xFFFF being 65535.
    EXPECT_EQ(VM_Immediate(pushI), -2);
    EXPECT_EQ(VM_ArgCount(VM_MakeWord(0xD9, 2, 0, 0xFFFF)), 65535);
}

TEST(VmInstruction, BranchFieldIsSignedTwentyThreeBits) {
    // The distance counts 4-byte words from the start of the branch itself: at 0x40, -2 words lead
    // to 0x40 - 8 = 0x38.
    struct Case {
        int32_t words;
        int64_t offset;
        int64_t target;
    } cases[] = {
        {-2, 0x40, 0x38}, {5, 0, 20}, {0, 12, 12}, {0x3FFFFF, 0, int64_t{0x3FFFFF} * 4}, {-0x400000, 0, -0x1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        const uint32_t word = VM_MakeBranch(0xB6, c.words);
        EXPECT_EQ(VM_Opcode(word), 0xB6);
        EXPECT_TRUE(VM_IsBranch(word));
        EXPECT_EQ(VM_BranchWords(word), c.words);
        EXPECT_EQ(VM_BranchTarget(word, c.offset), c.target);
    }
    // Bit 23 is not part of the field (it marks pushenv's object form).
    EXPECT_EQ(VM_BranchWords(0xBA800002u), 2);
    EXPECT_TRUE(VM_BranchFits(-0x400000));
    // 0x400000 would set bit 22, the sign bit of the field, and read back as -0x400000.
    EXPECT_FALSE(VM_BranchFits(0x400000));
}

TEST(VmInstruction, MnemonicLookupByName) {
    EXPECT_EQ(VM_OpcodeFromName("call"), 0xD9);
    EXPECT_EQ(VM_OpcodeFromName("push.l"), 0xC1);
    EXPECT_EQ(VM_OpcodeFromName("popenv"), 0xBB);
    EXPECT_EQ(VM_OpcodeFromName("unknown"), -1);
    EXPECT_EQ(VM_OpcodeFromName(nullptr), -1);
    for (uint32_t b = 0; b < 256; ++b) {
        // 0x99 has the name call too, but the lookup by name gives 0xD9, so it cannot make the
        // round trip.
        if (!VM_IsKnownOpcode(b) || b == 0x99) continue;
        EXPECT_EQ(VM_OpcodeFromName(VM_OpcodeName(b)), static_cast<int>(b)) << b;
    }
}

TEST(VmInstruction, OlderNumberingRemap) {
    // Only the low five bits of the opcode byte are renumbered; 0x41 keeps its 0x40 and becomes
    // 0x45. The old comparisons become one set opcode, with the kind (old byte less 0x10) in bits
    // 8 to 15.
    struct Case {
        uint32_t oldWord;
        uint32_t newWord;
    } cases[] = {
        {0xC0020000u, 0xC0020000u},  // push stays
        {0x41050000u, 0x45050000u},  // old slot 1 -> pop
        {0x03020000u, 0x07020000u},  // old 3 -> conv
        {0x04000000u, 0x08000000u},  // old 4 -> mul
        {0x11020000u, 0x15020100u},  // old 0x11 -> set, kind 1
        {0x16000000u, 0x15000600u},  // old 0x16 -> set, kind 6
        {0xB7000002u, 0xB6000002u},  // old 23 -> b
        {0xBF000000u, 0xBF000000u},  // old 31 stays 31
        {0x9D000000u, 0x9C000000u},  // old 29 -> ret
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldWord);
        EXPECT_EQ(VMOpcodeRemap(c.oldWord), c.newWord);
    }
}

TEST(VmInstruction, LittleEndianReads) {
    const uint8_t bytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
    EXPECT_EQ(VM_ReadU32(bytes), 0x04030201u);
    EXPECT_EQ(VM_ReadU64(bytes), 0x8807060504030201ull);
}

}  // namespace test_instruction
