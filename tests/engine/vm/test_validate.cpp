/*
 * Feeds hand-built bytecode blocks to the block checker and pins which fault it reports, at which
 * byte offset and with which text. Blocks are written as 32-bit words, flattened to bytes and
 * passed to VM_CheckBlock, whose result carries an error, an offset and, for branch faults, a
 * target. VM_ValidateBlock is tested on top of that, as a yes/no answer plus a message written
 * into the caller's buffer. Tables of cases run under SCOPED_TRACE, so a failure names the row by
 * its index.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/platform/MemoryManager.h"
#include "engine/vm/Instruction.h"
#include "engine/vm/Validate.h"

namespace test_validate {

// Splits each word into four bytes with the lowest first, so 0x9D000000 becomes 00 00 00 9D and
// the opcode is the last byte of its word.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

VMBlockCheck Check(const std::vector<uint8_t>& block) {
    return VM_CheckBlock(block.data(), static_cast<int32_t>(block.size()));
}

// Exit takes no operand, which makes it the filler word that shifts a later fault to offset 4 or
// 8.
constexpr uint32_t kExit = 0x9D000000u;
constexpr uint32_t kPushD = 0xC0000000u;  // 8-byte operand
constexpr uint32_t kPushI = 0xC0020000u;  // 4-byte operand

TEST(VmValidate, SoundBlocksPass) {
    // Branch distances count words from the branch's own word. In the loop block the bf is word 2,
    // so +2 reaches word 4, the end of the block, and the b is word 3, so -3 reaches word 0.
    const std::vector<uint8_t> blocks[] = {
        {},
        Words({kExit}),
        Words({kPushD, 0, 0x3FF00000, kPushI, 5, 0x0C000000, 0x9E000000, kExit}),
        // A loop: bf forward to the end of the block, b back to the start.
        Words({kPushI, 1, VM_MakeBranch(0xB8, 2), VM_MakeBranch(0xB6, -3)}),
        // Branches onto the last instruction and onto the end (which leaves the code).
        Words({VM_MakeBranch(0xB7, 3), kPushI, 1, VM_MakeBranch(0xB6, 1)}),
        // with-block: pushenv to its popenv, popenv back to the body; the break
        // form of popenv ignores its branch field.
        Words({kPushI, 0, VM_MakeBranch(0xBA, 2), 0x9E000000, VM_MakeBranch(0xBB, -1), 0xBBF07777u}),
        Words({0xFFFF0000u, 0xFF0F0000u, VM_MakeWord(0x84, 15, 0, 3), VM_MakeWord(0xC0, 9, 0, 0)}),
        Words({0xD9020002u, 100001, 0x99050000u, 0x45250000u, 0xA0000007u}),
    };
    for (size_t i = 0; i < std::size(blocks); ++i) {
        SCOPED_TRACE(i);
        const VMBlockCheck check = Check(blocks[i]);
        EXPECT_EQ(check.error, VMBlockError::None) << VM_BlockErrorText(check.error) << " at " << check.offset;
    }
}

TEST(VmValidate, CorruptBlocksGiveTheFirstFault) {
    // The offset is that of the faulty instruction's first byte, not of its operand or of the
    // branch target.
    struct Case {
        std::vector<uint8_t> block;
        VMBlockError error;
        int32_t offset;
    };
    std::vector<uint8_t> cut = Words({kExit, kExit});
    // Seven bytes remain, so the second word starts at offset 4 with only three of its four bytes.
    cut.pop_back();
    // A push.d needs 12 bytes with its operand, so one following word is too little. In the last
    // row the branch at 0 would leave the 12-byte block, yet the unknown opcode at 8 is reported
    // because branches are judged after the whole block is split into instructions.
    const Case cases[] = {
        {Words({kPushD, 0}), VMBlockError::OperandPastEnd, 0},
        {Words({kExit, kPushI}), VMBlockError::OperandPastEnd, 4},
        {Words({kExit, 0xC0030000u, 1}), VMBlockError::OperandPastEnd, 4},
        {cut, VMBlockError::TruncatedWord, 4},
        {Words({kExit, 0x06000000u}), VMBlockError::UnknownOpcode, 4},
        {Words({0x16000000u}), VMBlockError::UnknownOpcode, 0},
        {Words({0xFE000000u}), VMBlockError::UnknownOpcode, 0},
        // Into the operand of push.d (offsets 4 and 8 are inside it).
        {Words({kPushD, 0, 0, VM_MakeBranch(0xB6, -2)}), VMBlockError::BranchIntoInstruction, 12},
        {Words({VM_MakeBranch(0xB7, 2), kPushI, 7}), VMBlockError::BranchIntoInstruction, 0},
        {Words({kExit, VM_MakeBranch(0xB6, -2)}), VMBlockError::BranchOutside, 4},
        {Words({VM_MakeBranch(0xB8, 2)}), VMBlockError::BranchOutside, 0},
        {Words({kExit, VM_MakeBranch(0xBA, 0x3FFFFF)}), VMBlockError::BranchOutside, 4},
        {Words({kExit, VM_MakeBranch(0xBB, -0x400000)}), VMBlockError::BranchOutside, 4},
        // Structure faults come before branch faults, whatever their order.
        {Words({VM_MakeBranch(0xB6, 5), kExit, 0x06000000u}), VMBlockError::UnknownOpcode, 8},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const VMBlockCheck check = Check(cases[i].block);
        EXPECT_EQ(check.error, cases[i].error) << VM_BlockErrorText(check.error);
        EXPECT_EQ(check.offset, cases[i].offset);
    }
}

TEST(VmValidate, BranchFaultsReportTheTarget) {
    // The branch sits at byte 4 and goes back two words, so its target is 4 - 8 = -4. A target may
    // therefore be negative and has to stay signed.
    const VMBlockCheck check = Check(Words({kExit, VM_MakeBranch(0xB6, -2)}));
    EXPECT_EQ(check.target, -4);
    // Here the branch is at byte 12 and lands on 12 - 8 = 4, the first operand word of push.d.
    const VMBlockCheck inside = Check(Words({kPushD, 0, 0, VM_MakeBranch(0xB6, -2)}));
    EXPECT_EQ(inside.target, 4);
}

TEST(VmValidate, BadBlockShapes) {
    // A real address isolates the negative size as the only thing wrong in the last check; a null
    // pointer is accepted only with size 0.
    const uint8_t byte = 0;
    EXPECT_EQ(VM_CheckBlock(nullptr, 0).error, VMBlockError::None);
    EXPECT_EQ(VM_CheckBlock(nullptr, 4).error, VMBlockError::BadBlock);
    EXPECT_EQ(VM_CheckBlock(&byte, -1).error, VMBlockError::BadBlock);
}

TEST(VmValidate, MessageNamesTheEntryFaultAndOffset) {
    // The push.d starts at 8 and would end at 20, while the block ends at 16. The message gives
    // offset 8.
    const std::vector<uint8_t> block = Words({kExit, kExit, kPushD, 0});
    char message[256];
    EXPECT_FALSE(VM_ValidateBlock("tsl_Script_broken", block.data(), static_cast<int32_t>(block.size()), message,
                                  sizeof message));
    EXPECT_STREQ(message, "Bytecode of tsl_Script_broken: operand past the end of the block at offset 0x00000008");

    const std::vector<uint8_t> unknown = Words({0x06000000u});
    EXPECT_FALSE(VM_ValidateBlock("e", unknown.data(), 4, message, sizeof message));
    EXPECT_STREQ(message, "Bytecode of e: unknown opcode 0x06 at offset 0x00000000");

    const std::vector<uint8_t> branch = Words({kPushD, 0, 0, VM_MakeBranch(0xB6, -2)});
    EXPECT_FALSE(VM_ValidateBlock("e", branch.data(), 16, message, sizeof message));
    EXPECT_STREQ(message, "Bytecode of e: branch target inside an instruction (4) at offset 0x0000000c");

    // A short buffer gets a cut message, and a null buffer is allowed.
    char small[12];
    EXPECT_FALSE(VM_ValidateBlock("long_entry_name", unknown.data(), 4, small, sizeof small));
    // Eleven characters fit in front of the terminator, so the cut text fills the buffer exactly
    // and still ends in a zero.
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
    EXPECT_FALSE(VM_ValidateBlock("e", unknown.data(), 4, nullptr, 0));

    // A passing block must leave the buffer alone, so callers may read the message only after a
    // false result.
    std::strcpy(message, "untouched");
    const std::vector<uint8_t> good = Words({kExit});
    EXPECT_TRUE(VM_ValidateBlock("e", good.data(), 4, message, sizeof message));
    EXPECT_STREQ(message, "untouched");
}

TEST(VmValidate, ChecksACodeEntryBuffer) {
    const std::vector<uint8_t> block = Words({kPushI, 3, kExit});
    VMBuffer buffer;
    // The overload for a VMBuffer takes the length from its size field, so lowering that field
    // below cuts the block without touching the bytes.
    buffer.size = static_cast<int32_t>(block.size());
    buffer.code = static_cast<uint8_t*>(MM_ALLOC(block.size(), false));
    std::memcpy(buffer.code, block.data(), block.size());
    char message[128] = "";
    EXPECT_TRUE(VM_ValidateBlock("ok", &buffer, message, sizeof message));
    buffer.size = 4;  // the operand of push.i now lies past the end
    EXPECT_FALSE(VM_ValidateBlock("cut", &buffer, message, sizeof message));
    EXPECT_NE(std::string(message).find("cut"), std::string::npos);
    // No buffer is an empty block: nothing to run, nothing wrong.
    EXPECT_TRUE(VM_ValidateBlock("none", static_cast<const VMBuffer*>(nullptr), message, sizeof message));
}

}  // namespace test_validate
