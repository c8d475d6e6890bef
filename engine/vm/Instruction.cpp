// The opcodes' names and type suffixes, and the test of a known opcode.
#include "engine/vm/Instruction.h"

namespace {

// Pairs a whole opcode byte, not a handler slot, with its mnemonic: push (0xC0) and pushv (0x80)
// share slot 0 yet need separate rows.
struct OpcodeRow {
    uint8_t byte;
    const char* name;
};

constexpr OpcodeRow kOpcodes[] = {
    {VMOp_Push, "push"},      {VMOp_PushV, "pushv"},     {VMOp_PushLocal, "push.l"}, {VMOp_PushGlobal, "push.g"},
    {VMOp_PushBuiltin, "push.b"}, {VMOp_PushI, "push.i"}, {VMOp_Pop, "pop"},         {VMOp_PopV, "popv"},
    {VMOp_Dup, "dup"},        {VMOp_Conv, "conv"},       {VMOp_Mul, "mul"},          {VMOp_Div, "div"},
    {VMOp_Rem, "rem"},        {VMOp_Mod, "mod"},         {VMOp_Add, "add"},          {VMOp_Sub, "sub"},
    {VMOp_And, "and"},        {VMOp_Or, "or"},           {VMOp_Xor, "xor"},          {VMOp_Neg, "neg"},
    {VMOp_Not, "not"},        {VMOp_Shl, "shl"},         {VMOp_Shr, "shr"},          {VMOp_Set, "set"},
    {VMOp_B, "b"},            {VMOp_Bt, "bt"},           {VMOp_Bf, "bf"},            {VMOp_Call, "call"},
    {VMOp_CallV, "call"},     {VMOp_PushEnv, "pushenv"}, {VMOp_PopEnv, "popenv"},    {VMOp_Ret, "ret"},
    {VMOp_Exit, "exit"},      {VMOp_PopZ, "popz"},       {VMOp_Break, "break"},
};

// Indexed by type code, so the order must follow VMDataType; the empty strings keep ".e" at 15 and
// leave no null for strcmp.
constexpr const char* kSuffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                       ".~", ".u", "",   "",   "",   "",   "",   ".e"};

}  // namespace

// The mask keeps the index within the table: 0x52 reads entry 2, ".i".
const char* VM_TypeSuffix(uint32_t type) { return kSuffixes[type & 0xF]; }

// Expects the opcode already shifted down; a whole word such as 0xC0020000 matches no row.
const char* VM_OpcodeName(uint32_t opcode) {
    for (const OpcodeRow& row : kOpcodes)
        if (row.byte == opcode) return row.name;
    return "unknown";
}

// A valid slot is not enough: 0xC5 shares slot 5 with pop (0x45) but has no row, so it gives
// false.
bool VM_IsKnownOpcode(uint32_t opcode) {
    for (const OpcodeRow& row : kOpcodes)
        if (row.byte == opcode) return true;
    return false;
}

// Matches the full, case-sensitive text: "push.l" gives 0xC1, not push with a ".l" suffix.
int VM_OpcodeFromName(const char* name) {
    if (name == nullptr) return -1;
    // The first row of a name wins: "call" is listed with its operand form first.
    for (const OpcodeRow& row : kOpcodes)
        if (std::strcmp(row.name, name) == 0) return row.byte;
    return -1;
}

int VM_TypeFromSuffix(const char* suffix) {
    // Without the empty check, "" would match the first blank entry and return 10.
    if (suffix == nullptr || suffix[0] == '\0') return -1;
    for (int t = 0; t < 16; ++t)
        if (std::strcmp(kSuffixes[t], suffix) == 0) return t;
    return -1;
}
