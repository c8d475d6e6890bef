// Checks a bytecode block before anything runs or lists it: bytecode comes
// from files, so every word must be a known opcode, every operand must lie
// inside the block and every branch must land on an instruction start (or the
// block's end, which leaves the code).
#pragma once

#include <cstddef>
#include <cstdint>

class VMBuffer;

enum class VMBlockError : uint8_t {
    None,
    BadBlock,               // negative size, or no bytes for a non-empty block
    TruncatedWord,          // fewer than 4 bytes left for an instruction word
    UnknownOpcode,
    OperandPastEnd,
    BranchOutside,          // target before the start or past the end
    BranchIntoInstruction,  // target inside an instruction (its operand)
};

struct VMBlockCheck {
    VMBlockError error = VMBlockError::None;
    int32_t offset = 0;  // the offending instruction's offset
    int64_t target = 0;  // the branch target, for the branch errors
};

// The first fault of the block, in offset order.
VMBlockCheck VM_CheckBlock(const uint8_t* code, int32_t size);

// Short text of a fault ("operand past the end of the block", ...).
const char* VM_BlockErrorText(VMBlockError error);

// True when the block is sound; otherwise false with a message naming the
// entry, the fault and its offset written to `message` (cut to fit).
bool VM_ValidateBlock(const char* entryName, const uint8_t* code, int32_t size, char* message, size_t messageSize);
bool VM_ValidateBlock(const char* entryName, const VMBuffer* block, char* message, size_t messageSize);
