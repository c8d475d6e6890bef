// The built-in function table: every engine function that scripts can call,
// registered once at start-up. Its order is the numbering that compiled code
// and bytecode call built-ins by. Also turns a function name into a call index
// for every kind of callable (built-in, script, extension function).
#pragma once

#include <cstdint>

class CInstance;  // game instances; defined by the object model
struct ScriptValue;

// A built-in routine: (result, self, other, argument count, the arguments as
// one contiguous array). The routine must not release its arguments.
using BuiltinRoutine = void (*)(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

inline constexpr int kBuiltinNameMax = 64;  // the longest name, stored whole

struct BuiltinEntry {
    char name[kBuiltinNameMax + 1];
    BuiltinRoutine routine;
    int32_t argCount;  // -1 for a variable number of arguments
    int32_t spare;     // -1; not used by the table
};

struct BuiltinTable {
    BuiltinEntry* entries;
    int32_t count;
    int32_t capacity;
};
// The table itself; callers by index read it directly (one array access).
inline BuiltinTable g_BuiltinTable = {nullptr, 0, 0};

inline constexpr int32_t kBuiltinTableGrowth = 500;

// Call-index space shared by everything that turns a name into a callable.
inline constexpr int32_t kCallIndexScriptBase = 100000;     // + script index
inline constexpr int32_t kCallIndexExtensionBase = 500000;  // + extension function id

// Appends one entry (a name added twice takes two indices; lookups find the
// first). A name longer than 64 characters is cut to 64.
void Function_Add(const char* name, BuiltinRoutine routine, int argCount);
// One row of a module's registration list.
struct BuiltinRow {
    const char* name;
    BuiltinRoutine routine;
    int argCount;
};
// Adds the rows in their order (the order is the call numbering).
template <int N>
inline void Function_AddRows(const BuiltinRow (&rows)[N]) {
    for (const BuiltinRow& r : rows) Function_Add(r.name, r.routine, r.argCount);
}
// Sets the routine of the first entry with that name; nothing when none.
void Function_Replace(const char* name, BuiltinRoutine routine);
// The call index of a name: a script (100000 + index) first, then an
// extension function (500000 + id), then a built-in; false and -1 when none.
bool Function_FindIndex(const char* name, int* outIndex);
// Fills the three outputs for 0 <= index < count; leaves them untouched otherwise.
void Function_GetEntry(int index, const char** outName, BuiltinRoutine* outRoutine, int* outArgCount);
// Frees the table; count and capacity 0.
void Function_FreeTable();

// The name lookup of the extension packages, which live in a higher module
// (the script table is this module's own). Until installed, no name is an
// extension function.
using FunctionNameLookup = int32_t (*)(const char* name);  // index or -1
FunctionNameLookup Function_SetExtensionLookup(FunctionNameLookup lookup);  // returns the previous one
