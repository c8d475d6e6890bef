// The check of a bytecode block's opcodes, operands and branch targets before
// it runs.
#include "engine/vm/Validate.h"

#include <cstdio>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/vm/Instruction.h"

namespace {

// The break form of popenv leaves the block without using its branch field.
bool UsesBranchTarget(uint32_t word) {
    // A branch word that also carries an operand counts as having no target here, so the second
    // walk of VM_CheckBlock skips it.
    if (!VM_IsBranch(word) || VM_HasOperand(word)) return false;
    return !(VM_Opcode(word) == VMOp_PopEnv && ((word >> 16) & 0xFF) == 0xF0);
}

}  // namespace

// Works in two walks: the first steps from instruction to instruction and flags where each one
// starts, the second tests branch targets against those flags. One walk would not do, since a
// forward branch names a place not yet reached. Size 0 passes even with a null code pointer.
VMBlockCheck VM_CheckBlock(const uint8_t* code, int32_t size) {
    VMBlockCheck check;
    if (size < 0 || (size > 0 && code == nullptr)) {
        check.error = VMBlockError::BadBlock;
        return check;
    }
    // Instruction starts are word-aligned: one flag per word.
    std::vector<uint8_t> starts(static_cast<size_t>(size) / 4 + 1, 0);
    int32_t offset = 0;
    while (offset < size) {
        check.offset = offset;
        // With size 10 and offset 8 only 2 bytes remain, and reading a word there would run past
        // the block.
        if (size - offset < 4) {
            check.error = VMBlockError::TruncatedWord;
            return check;
        }
        const uint32_t word = VM_ReadU32(code + offset);
        // The opcode is tested before the length is asked for, so the walk never advances by the
        // length of an unknown instruction.
        if (!VM_IsKnownOpcode(VM_Opcode(word))) {
            check.error = VMBlockError::UnknownOpcode;
            return check;
        }
        const int32_t length = VM_InstructionLength(word);
        // At offset 8 of a 12-byte block, a length of 8 exceeds the 4 bytes left and is refused.
        if (length > size - offset) {
            check.error = VMBlockError::OperandPastEnd;
            return check;
        }
        // Only the first word is flagged; operand words stay 0, which is how a branch into them is
        // found.
        starts[static_cast<size_t>(offset) / 4] = 1;
        offset += length;
    }
    starts[static_cast<size_t>(size) / 4] = 1;  // the end: a branch there leaves the code

    // Reads need no bounds tests here: the first walk took the same steps and proved them inside
    // the block.
    for (offset = 0; offset < size;) {
        const uint32_t word = VM_ReadU32(code + offset);
        if (UsesBranchTarget(word)) {
            const int64_t target = VM_BranchTarget(word, offset);
            check.offset = offset;
            check.target = target;
            // Must come before the flag lookup, which uses the target as an index. A target equal
            // to size is allowed and finds the end flag.
            if (target < 0 || target > size) {
                check.error = VMBlockError::BranchOutside;
                return check;
            }
            if (!starts[static_cast<size_t>(target) / 4]) {
                check.error = VMBlockError::BranchIntoInstruction;
                return check;
            }
        }
        offset += VM_InstructionLength(word);
    }
    // A fresh result, because check may still hold the offset and target of the last branch
    // examined.
    return VMBlockCheck{};
}

const char* VM_BlockErrorText(VMBlockError error) {
    switch (error) {
    case VMBlockError::None: return "no fault";
    case VMBlockError::BadBlock: return "the block has no bytes for its size";
    case VMBlockError::TruncatedWord: return "instruction word cut off at the end of the block";
    case VMBlockError::UnknownOpcode: return "unknown opcode";
    case VMBlockError::OperandPastEnd: return "operand past the end of the block";
    case VMBlockError::BranchOutside: return "branch target outside the block";
    case VMBlockError::BranchIntoInstruction: return "branch target inside an instruction";
    }
    // Reached only by a value outside the enumeration.
    return "unknown fault";
}

bool VM_ValidateBlock(const char* entryName, const uint8_t* code, int32_t size, char* message, size_t messageSize) {
    const VMBlockCheck check = VM_CheckBlock(code, size);
    if (check.error == VMBlockError::None) return true;
    // The verdict stands without a message buffer; on success the buffer is left untouched.
    if (message == nullptr || messageSize == 0) return false;
    const char* name = entryName ? entryName : "<unnamed>";
    const char* text = VM_BlockErrorText(check.error);
    switch (check.error) {
    case VMBlockError::BadBlock:
        std::snprintf(message, messageSize, "Bytecode of %s: %s (size %d)", name, text, size);
        break;
    case VMBlockError::UnknownOpcode:
        // Indexing code is possible here because this error is set only after a whole word was
        // read at that offset.
        std::snprintf(message, messageSize, "Bytecode of %s: %s 0x%02x at offset 0x%08x", name, text,
                      static_cast<unsigned>(code[check.offset + 3]), static_cast<uint32_t>(check.offset));
        break;
    case VMBlockError::BranchOutside:
    case VMBlockError::BranchIntoInstruction:
        std::snprintf(message, messageSize, "Bytecode of %s: %s (%lld) at offset 0x%08x", name, text,
                      static_cast<long long>(check.target), static_cast<uint32_t>(check.offset));
        break;
    default:
        std::snprintf(message, messageSize, "Bytecode of %s: %s at offset 0x%08x", name, text,
                      static_cast<uint32_t>(check.offset));
        break;
    }
    return false;
}

bool VM_ValidateBlock(const char* entryName, const VMBuffer* block, char* message, size_t messageSize) {
    // A null block is treated as an empty one and so returns true.
    if (block == nullptr) return VM_ValidateBlock(entryName, nullptr, 0, message, messageSize);
    return VM_ValidateBlock(entryName, block->code, block->size, message, messageSize);
}
