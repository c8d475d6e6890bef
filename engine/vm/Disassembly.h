// The trace listing of bytecode blocks (one line per instruction) and the
// debug line table lookups that turn a code offset into a source line.
#pragma once

#include <cstdint>

#include "engine/vm/Instruction.h"

class VMBuffer;
class tagIConsole;

// A growable text; each piece is formatted through a 4096-byte buffer.
struct DisasmText {
    char* text = nullptr;
    int32_t length = 0;
    int32_t capacity = 0;
};
void DisasmText_Appendf(DisasmText* out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void DisasmText_Free(DisasmText* out);

// Where string operands are looked up: the game data file's strings (type 6)
// and the strings of a block evaluated for the remote debugger (type 7).
// Null, or a null answer, lists the operand as <no string N>.
using VMStringLookup = const char* (*)(uint32_t index);
void VM_SetDisassemblyStrings(VMStringLookup gameStrings, VMStringLookup debuggerStrings);

// The interpreter lists every block it runs on the debug console while this
// is on; off by default and only switched on from debugging code.
void VM_SetDisassemblyTrace(bool on);
bool VM_DisassemblyTrace();

// Appends the line of the instruction at `offset` (with its "\n") and returns
// the instruction's length. An instruction that would pass the end of the
// block lists the bytes that remain followed by "(truncated)" and returns the
// remaining length, so a walk always ends at the block's end.
int32_t VM_DisassembleInstruction(const char* codeName, const uint8_t* code, int32_t size, int32_t offset,
                                  DisasmText* out);
// Lists the whole block on the console, one Output per instruction.
void VM_Disassemble(const char* codeName, const VMBuffer* block, tagIConsole* console);

// One row of an entry's debug line table, ascending by code offset.
struct DebugLineRecord {
    int32_t codeOffset;
    int32_t sourcePos;  // characters (UTF-8 code points) from the start of the source text
};

// The line record that covers `offset`: the last record at or before it, null
// when the table is absent or starts beyond the offset. The table is a block
// of `size` bytes of records (size / 8 of them).
const DebugLineRecord* DebugInfo_FindLine(const VMBuffer* table, int32_t offset);
// The source line holding the record's position, in a shared 256-byte buffer
// overwritten by the next call; "<unknown source line>" for a null record.
const char* DebugInfo_SourceLine(const DebugLineRecord* record, const char* source);
// The line number of the record's position, honouring "#line name N" marker
// lines; -1 for a null record or a negative position. `nameOut` (may be
// null) gets a copy of the governing marker's name (MM_ALLOC; caller frees),
// or stays untouched when no marker governs.
int32_t DebugInfo_LineNumber(const DebugLineRecord* record, const char* source, char** nameOut);
