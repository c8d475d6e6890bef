// The trace listing of bytecode blocks and the lookup of a code offset's source
// line.
#include "engine/vm/Disassembly.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/code/BuiltinTable.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/Console.h"
#include "engine/code/VariableNames.h"
#include "engine/platform/MemoryManager.h"
#include "engine/vm/VMState.h"

namespace {

// Lists bytecode as one text line per instruction and maps a code offset back to its source text
// and line number. VM_Disassemble walks a block, and the length that VM_DisassembleInstruction
// returns moves the walk on. The two lookups here are shared by all listings; until
// VM_SetDisassemblyStrings supplies them, string operands appear as a placeholder with their
// index. For source positions, DebugInfo_FindLine yields a record inside the debug table, which
// DebugInfo_SourceLine and DebugInfo_LineNumber read against the source text.
VMStringLookup g_gameStrings = nullptr;
VMStringLookup g_debuggerStrings = nullptr;

// Limits a single append to 4095 characters; a longer piece, such as a long string operand, is
// cut.
constexpr int kPieceBuffer = 4096;
constexpr int kBytesColumn = 36;     // where the mnemonic starts
constexpr int kOperandColumn = 46;   // where the operand starts
// Columns are counted from this base and not from the printed width of the address prefix. That
// prefix has a fixed width, so the lines still align: a 4-byte instruction counts 11 + 8 = 19 and
// gets 17 spaces to reach 36.
constexpr int kFirstColumn = 11;

void AppendString(DisasmText* out, VMStringLookup lookup, uint32_t index) {
    const char* s = lookup ? lookup(index) : nullptr;
    if (s)
        DisasmText_Appendf(out, "\"%s\"", s);
    else
        DisasmText_Appendf(out, "<no string %u>", index);
}

void Pad(DisasmText* out, int count, int column) {
    // A field that already reaches the column gets no space at all.
    if (count < column) DisasmText_Appendf(out, "%*s", column - count, "");
}

// Byte length of the UTF-8 character at p (1 for stray bytes); never steps
// over the terminating zero.
int CharLength(const char* p) {
    // The lead byte alone decides: 0xC0 to 0xDF gives 2, 0xE0 to 0xEF gives 3, 0xF0 to 0xF7 gives
    // 4, and anything else 1. Continuation bytes are not checked.
    const auto c = static_cast<unsigned char>(*p);
    int n = 1;
    if (c >= 0xF0 && c < 0xF8)
        n = 4;
    else if (c >= 0xE0)
        n = (c < 0xF0) ? 3 : 1;
    else if (c >= 0xC0)
        n = 2;
    // A character cut off by the end of the text counts only the bytes present, so the caller
    // lands on the terminator.
    for (int i = 1; i < n; ++i)
        if (p[i] == '\0') return i;
    return n;
}

DebugLineRecord ReadRecord(const DebugLineRecord* record) {
    DebugLineRecord r;
    // Copied out because the table is a plain byte buffer and its records need not be aligned.
    std::memcpy(&r, record, sizeof r);
    return r;
}

}  // namespace

void DisasmText_Appendf(DisasmText* out, const char* fmt, ...) {
    char piece[kPieceBuffer];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(piece, sizeof piece, fmt, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length the full text would have had, so a cut piece must be brought
    // back to what the buffer holds.
    if (n >= kPieceBuffer) n = kPieceBuffer - 1;
    if (out->length + n + 1 > out->capacity) {
        // Capacity doubles from 128 and always leaves room for the terminator: at length 120,
        // adding 20 needs 141 bytes and grows the buffer to 256.
        int32_t capacity = out->capacity ? out->capacity : 128;
        while (capacity < out->length + n + 1) capacity *= 2;
        out->text = static_cast<char*>(MM_REALLOC(out->text, static_cast<size_t>(capacity)));
        out->capacity = capacity;
    }
    std::memcpy(out->text + out->length, piece, static_cast<size_t>(n));
    out->length += n;
    out->text[out->length] = '\0';
}

void DisasmText_Free(DisasmText* out) {
    if (out->text) MM_FREE(out->text);
    // Resetting the fields lets the same object be appended to again.
    out->text = nullptr;
    out->length = 0;
    out->capacity = 0;
}

void VM_SetDisassemblyStrings(VMStringLookup gameStrings, VMStringLookup debuggerStrings) {
    g_gameStrings = gameStrings;
    g_debuggerStrings = debuggerStrings;
}

// The interpreter's own flag: it reads it before every block it runs.
void VM_SetDisassemblyTrace(bool on) { g_VMDisassemblyTrace = on; }
bool VM_DisassemblyTrace() { return g_VMDisassemblyTrace; }

// Appends one line to out and returns the bytes it covers, or 0 without writing when there is no
// code or the offset lies outside it.
int32_t VM_DisassembleInstruction(const char* codeName, const uint8_t* code, int32_t size, int32_t offset,
                                  DisasmText* out) {
    if (code == nullptr || offset < 0 || offset >= size) return 0;
    const uint8_t* at = code + offset;
    const int32_t remaining = size - offset;
    DisasmText_Appendf(out, "[%08x] %08x : ", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)),
                       static_cast<uint32_t>(offset));

    // A cut-off word or operand: list what is there and end the walk.
    const uint32_t word = remaining >= 4 ? VM_ReadU32(at) : 0;
    // With fewer than 4 bytes left there is no word to decode, and a length of 5 forces the
    // truncated branch below.
    const int32_t length = remaining >= 4 ? VM_InstructionLength(word) : 5;
    if (length > remaining) {
        for (int32_t i = 0; i < remaining; ++i) DisasmText_Appendf(out, "%02x", at[i]);
        Pad(out, kFirstColumn + 2 * remaining, kBytesColumn);
        DisasmText_Appendf(out, "(truncated)\n");
        // Returning all that is left brings the caller's offset exactly to the end of the block.
        return remaining;
    }

    int count = kFirstColumn;
    for (int32_t i = 0; i < length; ++i) DisasmText_Appendf(out, "%02x", at[i]);
    count += 2 * length;
    Pad(out, count, kBytesColumn);
    if (count < kBytesColumn) count = kBytesColumn;

    const uint8_t opcode = VM_Opcode(word);
    const char* name = VM_OpcodeName(opcode);
    DisasmText_Appendf(out, "%s", name);
    count += static_cast<int>(std::strlen(name));
    const int suffixes = VM_SuffixCount(opcode);
    if (suffixes >= 1) DisasmText_Appendf(out, "%s", VM_TypeSuffix(VM_Type1(word)));
    if (suffixes >= 2) DisasmText_Appendf(out, "%s", VM_TypeSuffix(VM_Type2(word)));
    count += 2 * suffixes;  // each suffix counts as two, whatever its length
    Pad(out, count, kOperandColumn);

    const uint8_t* operand = at + 4;
    if (VM_HasOperand(word)) {
        switch (VM_Type1(word)) {
        case VMDataType_Double: {
            const uint64_t bits = VM_ReadU64(operand);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            DisasmText_Appendf(out, "%f", d);
            break;
        }
        case VMDataType_Float: {
            const uint32_t bits = VM_ReadU32(operand);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            DisasmText_Appendf(out, "%f", static_cast<double>(f));
            break;
        }
        case VMDataType_Int32: {
            const auto value = static_cast<int32_t>(VM_ReadU32(operand));
            // Only a value inside the built-in table is shown by name; other call targets,
            // including those from kVMCallScriptBase up, are listed as numbers.
            if (opcode == VMOp_Call && value >= 0 && value < kVMCallScriptBase && value < g_BuiltinTable.count &&
                g_BuiltinTable.entries != nullptr)
                DisasmText_Appendf(out, "%s", g_BuiltinTable.entries[value].name);
            else
                DisasmText_Appendf(out, "%d", value);
            break;
        }
        case VMDataType_Int64:
            DisasmText_Appendf(out, "%lld", static_cast<long long>(VM_ReadU64(operand)));
            break;
        case VMDataType_Bool:
            // Only the exact value 1 is listed as true.
            DisasmText_Appendf(out, "%s", VM_ReadU32(operand) == 1 ? "true" : "false");
            break;
        case VMDataType_Variable: {
            const uint32_t ref = VM_ReadU32(operand);
            // The name lookup needs a selector as well as an id, and without this flag the word
            // does not carry one.
            if ((ref & kVarRefSelectorInWord) == 0) {
                DisasmText_Appendf(out, "$unknown$");
            } else {
                int32_t selector = VM_Immediate(word);
                // The flag adds 100000 to the immediate, so an immediate of 5 names selector
                // 100005.
                if (ref & kVarRefSelectorPlus100000) selector += 100000;
                const auto id = static_cast<int32_t>(ref & kVarRefIdMask);
                DisasmText_Appendf(out, "$%s$", Variable_GetName(codeName, selector, id));
            }
            break;
        }
        case VMDataType_String:
            AppendString(out, g_gameStrings, VM_ReadU32(operand));
            break;
        case VMDataType_DebugString:
            AppendString(out, g_debuggerStrings, VM_ReadU32(operand));
            break;
        case VMDataType_Error:
            // The number shown comes from the instruction word itself, not from the operand bytes.
            DisasmText_Appendf(out, "%d", VM_Immediate(word));
            break;
        default:
            break;
        }
    } else if (VM_IsBranch(word)) {
        // The target is worked out from this instruction's offset, so it can be matched with the
        // offset column of the listing.
        DisasmText_Appendf(out, "0x%08x", static_cast<uint32_t>(VM_BranchTarget(word, offset)));
    }
    DisasmText_Appendf(out, "\n");
    return length;
}

void VM_Disassemble(const char* codeName, const VMBuffer* block, tagIConsole* console) {
    if (block == nullptr || console == nullptr || block->code == nullptr) return;
    int32_t offset = 0;
    while (offset < block->size) {
        DisasmText line;
        const int32_t length = VM_DisassembleInstruction(codeName, block->code, block->size, offset, &line);
        // Passed through "%s" so that percent signs in a listed string are not taken as format
        // directives.
        if (line.text) console->Output("%s", line.text);
        DisasmText_Free(&line);
        // A length of 0 would never advance the offset, so the walk stops.
        if (length <= 0) break;
        offset += length;
    }
}

// Returns the last record at or before the offset, or null when the offset precedes the first one.
// The result points into the table and lives only as long as its buffer.
const DebugLineRecord* DebugInfo_FindLine(const VMBuffer* table, int32_t offset) {
    if (table == nullptr || table->code == nullptr || table->size < static_cast<int32_t>(sizeof(DebugLineRecord)))
        return nullptr;
    const auto* records = reinterpret_cast<const DebugLineRecord*>(table->code);
    const int32_t n = table->size / static_cast<int32_t>(sizeof(DebugLineRecord));
    const DebugLineRecord* found = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        // Stopping at the first later record relies on ascending code offsets. With records at 0,
        // 12 and 40, offset 20 finds the one at 12.
        if (ReadRecord(&records[i]).codeOffset > offset) break;
        found = &records[i];
    }
    return found;
}

const char* DebugInfo_SourceLine(const DebugLineRecord* record, const char* source) {
    // Shared by all calls: the next call overwrites the text returned by the last.
    static char s_line[256];
    if (record == nullptr) return "<unknown source line>";
    if (source == nullptr) source = "";
    int64_t pos = ReadRecord(record).sourcePos;
    int64_t chars = 0;
    for (const char* p = source; *p; p += CharLength(p)) ++chars;
    // Positions count characters, not bytes. One past the end falls back to the last character; in
    // an empty source that gives -1, the walk is skipped and the line comes out empty.
    if (pos > chars) pos = chars - 1;

    const char* lineStart = source;
    const char* p = source;
    for (int64_t i = 0; i < pos && *p; ++i) {
        // A line feed belongs to the line it ends. In "ab\ncd", position 2 gives "ab" and position
        // 4 gives "cd".
        const bool feed = *p == '\n';
        p += CharLength(p);
        if (feed) lineStart = p;
    }
    size_t used = 0;
    for (const char* q = lineStart; *q && *q != '\n';) {
        const int n = CharLength(q);
        // A long line is cut before the first character that does not fit whole, so no character
        // is split.
        if (used + static_cast<size_t>(n) > sizeof s_line - 1) break;
        std::memcpy(s_line + used, q, static_cast<size_t>(n));
        used += static_cast<size_t>(n);
        q += n;
    }
    s_line[used] = '\0';
    return s_line;
}

int32_t DebugInfo_LineNumber(const DebugLineRecord* record, const char* source, char** nameOut) {
    if (record == nullptr) return -1;
    if (source == nullptr) source = "";
    int64_t pos = ReadRecord(record).sourcePos;
    const auto bytes = static_cast<int64_t>(std::strlen(source));
    if (pos > bytes) pos = bytes - 1;
    // Reached by a negative position, or by a position past the end of an empty source.
    if (pos < 0) return -1;

    int64_t lines = 0;
    const char* marker = nullptr;
    const char* p = source;
    // The step count is in characters while the limit above is in bytes, so in multibyte text it
    // is the test for the terminator that ends the walk.
    for (int64_t i = 0; i < pos && *p; ++i) {
        const bool feed = *p == '\n';
        p += CharLength(p);
        if (!feed) continue;
        // A marker line: the line feed, any one character, then "#line ".
        const char* look = *p ? p + CharLength(p) : p;
        if (std::strncmp(look, "#line ", 6) == 0) {
            marker = look + 6;
            break;
        }
        ++lines;
    }
    if (marker == nullptr) return static_cast<int32_t>(lines + 1);

    // The name ends at the first whitespace, and an optional sign and decimal digits follow it.
    // Without digits the number is 0.
    const char* nameEnd = marker;
    while (*nameEnd && !std::isspace(static_cast<unsigned char>(*nameEnd))) ++nameEnd;
    const char* q = nameEnd;
    while (*q && std::isspace(static_cast<unsigned char>(*q))) ++q;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    int64_t number = 0;
    while (std::isdigit(static_cast<unsigned char>(*q))) {
        // Digits stop being added once the value reaches INT32_MAX, so the 64-bit number cannot
        // overflow however many there are; the excess is clamped below.
        if (number < INT32_MAX) number = number * 10 + (*q - '0');
        ++q;
    }
    if (number > INT32_MAX) number = INT32_MAX;
    if (negative) number = -number;
    // The name is a fresh allocation left to the caller. It is written only when a marker was
    // found, so the caller should set its pointer beforehand.
    if (nameOut) {
        const auto len = static_cast<size_t>(nameEnd - marker);
        auto* name = static_cast<char*>(MM_ALLOC(len + 1, false));
        std::memcpy(name, marker, len);
        name[len] = '\0';
        *nameOut = name;
    }
    int64_t result = lines + number - 1;
    if (result > INT32_MAX) result = INT32_MAX;
    if (result < INT32_MIN) result = INT32_MIN;
    return static_cast<int32_t>(result);
}
