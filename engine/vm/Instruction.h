// The bytecode instruction format: little-endian 32-bit words, some followed
// by a 4- or 8-byte operand. Shared by the reader that checks blocks, the
// disassembler, the interpreter and the tools that write bytecode, so every
// field layout and table lives here and nowhere else.
#pragma once

#include <cstdint>
#include <cstring>

// Value types carried in the type nibbles of a word.
enum VMDataType : uint8_t {
    VMDataType_Double = 0,     // ".d"
    VMDataType_Float = 1,      // ".f"
    VMDataType_Int32 = 2,      // ".i"
    VMDataType_Int64 = 3,      // ".l"
    VMDataType_Bool = 4,       // ".b"
    VMDataType_Variable = 5,   // ".v"
    VMDataType_String = 6,     // ".s"
    VMDataType_DebugString = 7,  // ".ds"
    VMDataType_Delete = 8,     // ".~"
    VMDataType_Undefined = 9,  // ".u"
    VMDataType_Error = 15,     // ".e": 16-bit immediate in the word
};

// Opcode bytes (top byte of the word).
enum VMOpcode : uint8_t {
    VMOp_Push = 0xC0,
    VMOp_PushV = 0x80,
    VMOp_PushLocal = 0xC1,
    VMOp_PushGlobal = 0xC2,
    VMOp_PushBuiltin = 0xC3,
    VMOp_PushI = 0x84,
    VMOp_Pop = 0x45,
    VMOp_PopV = 0x05,
    VMOp_Dup = 0x86,
    VMOp_Conv = 0x07,
    VMOp_Mul = 0x08,
    VMOp_Div = 0x09,
    VMOp_Rem = 0x0A,
    VMOp_Mod = 0x0B,
    VMOp_Add = 0x0C,
    VMOp_Sub = 0x0D,
    VMOp_And = 0x0E,
    VMOp_Or = 0x0F,
    VMOp_Xor = 0x10,
    VMOp_Neg = 0x11,
    VMOp_Not = 0x12,
    VMOp_Shl = 0x13,
    VMOp_Shr = 0x14,
    VMOp_Set = 0x15,
    VMOp_B = 0xB6,
    VMOp_Bt = 0xB7,
    VMOp_Bf = 0xB8,
    VMOp_CallV = 0x99,   // calls the function value on top of the stack
    VMOp_Call = 0xD9,    // calls by function index (int32 operand)
    VMOp_PushEnv = 0xBA,
    VMOp_PopEnv = 0xBB,
    VMOp_Ret = 0x9C,
    VMOp_Exit = 0x9D,
    VMOp_PopZ = 0x9E,
    VMOp_Break = 0xFF,
};

// Opcode byte bits.
inline constexpr uint8_t kVMOpHasOperand = 0x40;  // an operand follows, sized by type 1
inline constexpr uint8_t kVMOpBranch = 0x20;      // low 23 bits are a word offset
inline constexpr uint8_t kVMOpOneType = 0x80;     // with bit 5 clear: only type 1 is shown
inline constexpr uint8_t kVMOpSlotMask = 0x1F;    // handler slot

// VariableRef operand bits.
inline constexpr uint32_t kVarRefIdMask = 0x0FFFFFFFu;
inline constexpr uint32_t kVarRefClearFlag = 1u << 28;
inline constexpr uint32_t kVarRefSelectorInWord = 1u << 29;
inline constexpr uint32_t kVarRefSelectorPlus100000 = 1u << 30;
inline constexpr uint32_t kVarRefNoIndex = 1u << 31;

// Function index ranges of `call` with an int32 operand.
inline constexpr int32_t kVMCallScriptBase = 100000;
inline constexpr int32_t kVMCallScriptExecute = 499999;
inline constexpr int32_t kVMCallExtensionBase = 500000;

// Breakpoint words handed to the debugger.
inline constexpr uint32_t kVMBreakpointWord = 0xFFFF0000u;
inline constexpr uint32_t kVMBreakpointWord2 = 0xFF0F0000u;

// Operand bytes by type code; shared with the interpreter and VM_OperandSize.
inline constexpr uint8_t kVMOperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};

// Field accessors of an instruction word.
constexpr uint8_t VM_Opcode(uint32_t word) { return static_cast<uint8_t>(word >> 24); }
constexpr uint8_t VM_Slot(uint32_t word) { return static_cast<uint8_t>((word >> 24) & kVMOpSlotMask); }
constexpr uint8_t VM_Type1(uint32_t word) { return static_cast<uint8_t>((word >> 16) & 0xF); }
constexpr uint8_t VM_Type2(uint32_t word) { return static_cast<uint8_t>((word >> 20) & 0xF); }
constexpr uint8_t VM_Mode(uint32_t word) { return static_cast<uint8_t>((word >> 8) & 0xFF); }
constexpr int16_t VM_Immediate(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
constexpr uint16_t VM_ArgCount(uint32_t word) { return static_cast<uint16_t>(word & 0xFFFF); }
constexpr bool VM_HasOperand(uint32_t word) { return (VM_Opcode(word) & kVMOpHasOperand) != 0; }
constexpr bool VM_IsBranch(uint32_t word) { return (VM_Opcode(word) & kVMOpBranch) != 0; }
// Sign-extended 23-bit branch field, in words.
constexpr int32_t VM_BranchWords(uint32_t word) {
    return static_cast<int32_t>((word & 0x7FFFFFu) ^ 0x400000u) - 0x400000;
}
// Byte offset a branch at `offset` goes to (may lie outside the block).
constexpr int64_t VM_BranchTarget(uint32_t word, int64_t offset) {
    return offset + int64_t{VM_BranchWords(word)} * 4;
}

// Operand size in bytes for the word shifted right by 16 (low 4 bits = type 1).
constexpr int32_t VM_OperandSize(uint32_t wordShifted16) { return kVMOperandSize[wordShifted16 & 0xF]; }
// Whole instruction length: 4, plus the operand when opcode bit 6 is set.
constexpr int32_t VM_InstructionLength(uint32_t word) {
    return 4 + (VM_HasOperand(word) ? VM_OperandSize(word >> 16) : 0);
}
// How many type suffixes the listing shows: 0 for branches, 1 with bit 7, else 2.
constexpr int VM_SuffixCount(uint8_t opcode) {
    if (opcode & kVMOpBranch) return 0;
    return (opcode & kVMOpOneType) ? 1 : 2;
}

// Builders for words (tools and tests).
constexpr uint32_t VM_MakeWord(uint8_t opcode, uint8_t type1, uint8_t type2, uint16_t low16) {
    return (uint32_t{opcode} << 24) | (uint32_t{type2 & 0xFu} << 20) | (uint32_t{type1 & 0xFu} << 16) | low16;
}
constexpr uint32_t VM_MakeBranch(uint8_t opcode, int32_t words) {
    return (uint32_t{opcode} << 24) | (static_cast<uint32_t>(words) & 0x7FFFFFu);
}
// Whether a signed word count fits the 23-bit branch field.
constexpr bool VM_BranchFits(int64_t words) { return words >= -0x400000 && words <= 0x3FFFFF; }

// Little-endian reads from a byte block (no alignment assumed).
inline uint32_t VM_ReadU32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint64_t VM_ReadU64(const uint8_t* p) { return uint64_t{VM_ReadU32(p)} | (uint64_t{VM_ReadU32(p + 4)} << 32); }

// Suffix text of a type code (".d" ... ".e"; empty for 10 to 14).
const char* VM_TypeSuffix(uint32_t type);
// Mnemonic of an opcode byte; "unknown" for bytes outside the opcode table.
const char* VM_OpcodeName(uint32_t opcode);
// True for the opcode bytes of the table.
bool VM_IsKnownOpcode(uint32_t opcode);
// Opcode byte for a mnemonic, or -1; "call" gives 0xD9 (the operand form).
int VM_OpcodeFromName(const char* name);
// Type code for a suffix text with its dot (".d"), or -1; "" is not accepted.
int VM_TypeFromSuffix(const char* suffix);

// Older-format numbering: new slot for an old low-5-bit slot.
inline constexpr uint8_t kVMOpcodeRemap[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                               15, 16, 17, 18, 19, 20, 21, 21, 21, 21, 21,
                                               21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
// Rewrites one older-format word to the current numbering.
constexpr uint32_t VMOpcodeRemap(uint32_t word) {
    const uint8_t op = VM_Opcode(word);
    const uint8_t slot = kVMOpcodeRemap[op & kVMOpSlotMask];
    uint32_t out = (word & 0x00FFFFFFu) | (uint32_t{static_cast<uint8_t>((op & 0xE0) | slot)} << 24);
    if (slot == 21) out = (out & 0xFFFF00FFu) | (uint32_t{static_cast<uint8_t>(op - 16)} << 8);
    return out;
}
