// The link between the data file and the compiled game code: the record
// through which the game hands over its function table and its variable and
// built-in reference tables, the binding of those tables at load, the
// global-initialisation and game-end code lists, and the bytecode link chunks
// (CODE, FUNC, VARI) for games delivered as bytecode.
//
// Code binds by position: code index n of the data file names row n of the
// compiled function table; script i has code index i. Only the variable and
// built-in reference tables are bound by name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/code/Calls.h"
#include "engine/code/CodeList.h"
#include "engine/datafile/DataReader.h"

// ScriptTableEntry (a row of the compiled function table: name, script form,
// event form) and StackTraceRecord come from the call layer.

// A variable the compiled code uses: slot is rewritten at load to the variable id.
struct VariableRefEntry {
    const char* name;
    int32_t slot;
};

// A built-in function the compiled code calls: index is filled at load (-1 unknown).
struct BuiltinRefEntry {
    const char* name;
    int32_t index;
};

// What the compiled game code hands to the loader (nine words; pointers are
// pointer-wide here).
struct CodeLinkRecord {
    const uint8_t* embeddedImage;     // a data file built into the program, or null
    uint32_t embeddedLength;          // its length; read only when embeddedImage is set
    int32_t globalCount;              // global variables
    int32_t instanceCount;            // instance variables
    int32_t codeCount;                // rows of the compiled function table
    VariableRefEntry** variables;     // null-terminated; game variables first, then built-ins
    BuiltinRefEntry** builtins;       // null-terminated
    const ScriptTableEntry* functions;  // codeCount rows
    StackTraceRecord** traceHead;     // the cell holding the head of the stack-trace chain
};

// Supplied by the compiled game code (or a test): writes the record.
using CodeLinkFillFn = void (*)(CodeLinkRecord* record);

// Services of the variable and built-in registries that the binding calls.
// The defaults are the engine's registries; tests may install their own. A
// null member skips its step.
struct CodeLinkServices {
    // Resets and sizes the variable name tables (globals, instances, locals).
    void (*initTables)(int32_t globals, int32_t instances, int32_t locals);
    // Registers or finds a variable of the kind (-1 instance, -5 global, -6 by name,
    // -7 local) under index; returns its id, or a negative value when it cannot.
    int32_t (*resolveVariable)(const char* name, int32_t kind, int32_t index);
    // Puts a copy of the name in the first free slot of the global name list.
    void (*addGlobalName)(const char* name);
    // The built-in variable index of a name, or -1.
    int32_t (*builtinVariableFind)(const char* name);
    // Built-in variable index, or 100000 + position in the variable-id list (appending).
    int32_t (*globalFind)(const char* name);
    // Built-in function index (or the other call-index ranges), -1 when unknown.
    int32_t (*functionFind)(const char* name);
    // Hands the code-locals data of a new-format FUNC chunk to the local-variable reader.
    void (*readCodeLocals)(DataReader& chunk, uint64_t offset, uint64_t length);
    // Shows a load error ("Error on load\n...": a function or an older-format
    // variable the bytecode names and nothing resolves) and stops the game.
    // Default: the fatal handler.
    void (*loadError)(const char* text);
    // The same for a new-format variable record, which is reported as a
    // runtime error. Default: loadError.
    void (*variableError)(const char* text);
};
// Replaces the services; null restores the defaults.
void CodeLink_SetServices(const CodeLinkServices* services);
const CodeLinkServices& CodeLink_Services();

// ---------------------------------------------------------------------------
// Record and binding

// Allocates the record and lets `fill` write it (null fill: an empty record,
// no compiled code). Replaces an earlier record.
void CodeLink_Create(CodeLinkFillFn fill);
// The record, or null before CodeLink_Create / after CodeLink_Free.
CodeLinkRecord* CodeLink_Get();
void CodeLink_Free();
// True when the game's code is compiled in (a record with a function table).
bool CodeLink_HasCompiledCode();

// Main-pass step 2 (binding steps 2 to 5): variable counts, name tables,
// instance and global names, built-in variable slots. globalCount and
// instanceCount are the runner's counts, updated in place. Without compiled
// code (a bytecode game, whose VARI chunk made and filled the tables) only the
// counts are taken, from a new-format VARI chunk, by the same rules.
void CodeLink_BindVariables(bool globalInstanceExists, int32_t* globalCount, int32_t* instanceCount);
// After the chunk walk (binding steps 6 and 7): variable ids and built-in indices.
void CodeLink_BindReferences();

// The number of code entries: the record's code count, or, for a bytecode
// game, the CODE chunk's entry count.
int32_t CodeLink_CodeCount();
// The compiled row of a code index, or null when there is no compiled code or
// the index is out of range.
const ScriptTableEntry* CodeLink_Row(int32_t codeIndex);
// For loaders: true when codeIndex names a code entry; otherwise reports
// "<what>: code index N is not below the code count M" through the reader.
bool CodeLink_CheckCodeIndex(DataReader& reader, int64_t codeIndex, const char* what);

// ---------------------------------------------------------------------------
// Code lists (GLOB: run once after the scripts are prepared; TKEN: at game end)

const CodeList& CodeLink_GlobalInitList();
const CodeList& CodeLink_GameEndList();
bool GLOB_Load(DataChunk& chunk);
bool TKEN_Load(DataChunk& chunk);

// ---------------------------------------------------------------------------
// Bytecode link chunks. The format version (header byte 1) decides the layout:
// 15 and above is the new format.

// Early pass: with compiled code nothing happens; otherwise the CODE entry
// offsets become the code entries. False for a corrupt chunk.
bool CODE_Register(DataChunk& chunk);
// Main pass: old format bytecode is translated in place.
bool CODE_Prepare(DataChunk& chunk);
bool FUNC_Link(DataChunk& chunk);
// Early pass.
bool VARI_Load(DataChunk& chunk);
// Translates old opcodes of `length` bytes of instruction words at `offset`, in place.
bool Bytecode_RemapOldOpcodes(DataReader& reader, uint64_t offset, uint64_t length);
// File offset of CODE entry i (for a bytecode game), or 0.
uint32_t CodeLink_CodeEntryOffset(int32_t i);

// Forgets the lists and the CODE entries (GameData_Release and a new load).
void CodeLink_ResetLoadState();
