// Variable names: turns the names scripts use into variable ids and ids back
// into names. Filled while the game data file is read and the compiled code is
// bound; at run time it serves the name-taking variable built-ins, error
// texts, the bytecode listing and the remote debugger.
//
// Ids: 0 to 9999 name built-in variables; 100000 + slot names an instance
// (or global) variable.
#pragma once

#include <cstddef>
#include <cstdint>

class ZNObjectBase;

inline constexpr int32_t kVariableIdBase = 100000;

// The "kind" argument follows the bytecode's instance kinds; instance ids
// (100000 and above) count as instance kinds too.
inline constexpr int32_t kVarKindSelf = -1;
inline constexpr int32_t kVarKindOther = -2;
inline constexpr int32_t kVarKindAll = -3;
inline constexpr int32_t kVarKindGlobal = -5;
inline constexpr int32_t kVarKindEither = -6;  // find by name: global, instance, then built-in
inline constexpr int32_t kVarKindLocal = -7;
inline constexpr int32_t kVarKindStackTop = -9;
inline constexpr int32_t kVarKindScopeChain = -11;
inline constexpr int32_t kVarKindLocalChain = -12;

// Which names Variable_FindForDebugger searches.
inline constexpr int32_t kVarSearchGlobal = 0;
inline constexpr int32_t kVarSearchInstance = 1;
inline constexpr int32_t kVarSearchLocal = 2;
inline constexpr int32_t kVarSearchAny = 3;

// ---------------------------------------------------------------------------
// Name lists: owned name copies with an allocated length and a count (the
// highest slot written + 1).

struct NameList {
    char** items = nullptr;
    int32_t length = 0;    // allocated length: slots 0 .. length-1 exist
    int32_t capacity = 0;  // slots the block has room for
    int32_t count = 0;
};

// Item i, or null outside the allocated length.
const char* NameList_Get(const NameList* list, int32_t i);
// Resizes to n slots (new slots empty, dropped names freed); 0 frees the list.
void NameList_SetLength(NameList* list, int32_t n);

// ---------------------------------------------------------------------------
// Loading

// Empties the global and instance name tables and sizes them to these lengths
// (negative counts as 0); the instance-name map starts again empty. The local
// count is taken for the loader's convenience only: local names arrive with
// Variable_LoadLocalNames.
void Variable_InitTables(int32_t globalCount, int32_t instanceCount, int32_t localCount = 0);

// One entry of the data file's variable chunk: returns the id (recording the
// name for kinds -5 and -1), or -1 when it cannot be given (kind -6 and an
// unknown name, or a slot outside 0 .. 2^31-100001).
int32_t VARI_ResolveVariable(const char* name, int32_t kind, int32_t slot);

// Reads the code entries' local-variable names from the locals section of
// `length` bytes at `offset` in the data file image (32-bit little-endian
// words; names as offsets from the start of the file, 0 for none) and
// replaces the previous set. The table never reads past the section's end.
// On a malformed section nothing is replaced, false is returned and *error
// (when given) names what is wrong.
bool Variable_LoadLocalNames(const uint8_t* file, size_t fileSize, size_t offset, size_t length,
                             const char** error = nullptr);

// The global name list's first empty slot (appending when there is none)
// receives a copy of the name; returns that slot, or -1 for a null name.
int32_t Variable_AddGlobalName(const char* name);

// ---------------------------------------------------------------------------
// Lookups

// Id for the compiled code's variable table: a built-in variable's index, else
// 100000 + the name's position in the variable-id list, appending it when new.
// Never fails for a name; -1 only for a null name.
int32_t Variable_GlobalFind(const char* name);

// Slot of the name in the object's variable storage, creating the name when
// new. The global instance (without the new runtime) uses the global names;
// everything else the instance names. -1 for a null name.
int32_t Variable_GetSlotIndex(const ZNObjectBase* object, const char* name);
// As Variable_GetSlotIndex, creating nothing: -1 when absent.
int32_t Variable_FindSlotIndex(const ZNObjectBase* object, const char* name);
// Instance slot of the name, or -1.
int32_t Variable_FindInstanceId(const char* name);
// Global slot of the name, or -1.
int32_t Variable_FindGlobalIndex(const char* name);

// The name of variable `id` as seen by code entry `codeName` through an
// access of this kind. Never null: "<unknown variable>" or
// "<unknown built-in variable>" when there is none, "" for a slot whose name
// was never recorded.
const char* Variable_GetName(const char* codeName, int32_t kind, int32_t id);

// Id of a name typed into the remote debugger, or -1.
int32_t Variable_FindForDebugger(const char* name, int32_t searchType);

// Nothing: the tables live until the process ends.
void Variable_Shutdown();
// Frees every name table (the variable-id list and the local names included).
void Variable_FreeNameTables();

// Read access for the debugger and the loader.
const char* Variable_GlobalName(int32_t slot);  // null when the slot has no name
const char* Variable_InstanceName(int32_t slot);  // null when the slot has no name
int32_t Variable_GlobalNameCount();
int32_t Variable_InstanceNameCount();
int32_t Variable_IdListCount();
// The code entries' local names in table order: the entry count, then entry
// i's code entry name, local count and local j's name (null / 0 outside).
int32_t Variable_LocalEntryCount();
const char* Variable_LocalEntryCodeName(int32_t entry);
int32_t Variable_LocalEntryLocalCount(int32_t entry);
const char* Variable_LocalEntryName(int32_t entry, int32_t local);

// ---------------------------------------------------------------------------
// Settings and hooks

// Data-file format version (15 and above: separate global, instance and local
// tables; below: the variable-id list answers every name question).
void Variable_SetFormatVersion(int32_t version);
// The new-runtime switch (header info flag bit 15).
void Variable_SetNewRuntime(bool on);
bool Variable_NewRuntime();
// The global instance, set by the object model when it makes it.
void Variable_SetGlobalInstance(const ZNObjectBase* global);
const ZNObjectBase* Variable_GlobalInstance();

// The name of the script whose top-level code shares the bytecode of the named
// code entry, or null. Installed by the script table.
using SameCodeScriptNameHook = const char* (*)(const char* codeName);
SameCodeScriptNameHook Variable_SetSameCodeScriptHook(SameCodeScriptNameHook hook);
// The name of the code entry running now, or null when no script runs.
// Installed by the interpreter.
using RunningCodeNameHook = const char* (*)();
RunningCodeNameHook Variable_SetRunningCodeHook(RunningCodeNameHook hook);
