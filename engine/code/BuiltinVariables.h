// The table of built-in variables: each a name with a getter and, when the
// variable may be written, a setter. A built-in variable's id is its index.
#pragma once

#include <cstdint>

class CInstance;  // game instances; defined by the object model
struct ScriptValue;

// Reads the variable of `self` (element `arrayIndex`, or NoArrayIndex for a
// plain access) into `result`, whose kind the caller has set unset. True when
// a value was written.
using BuiltinVariableGetter = bool (*)(CInstance* self, int32_t arrayIndex, ScriptValue& result);
// Writes `value` into the variable of `self`. True when the write was carried out.
using BuiltinVariableSetter = bool (*)(CInstance* self, int32_t arrayIndex, const ScriptValue& value);

struct BuiltinVariableEntry {
    char* name;                    // owned copy
    BuiltinVariableGetter getter;  // never null once registered
    BuiltinVariableSetter setter;  // null for a read-only variable
    uint8_t settable;              // 1 exactly when a setter was given
};

inline constexpr int32_t kMaxBuiltinVariables = 500;

// The table itself, read directly by variable access by id (an index test and
// one indirect call). Entries below the count are registered.
extern BuiltinVariableEntry g_BuiltinVariables[kMaxBuiltinVariables];
extern int32_t g_BuiltinVariableCount;

// Registers a variable at the next index. A full table shows "INTERNAL ERROR:
// Adding too many variables" and registers nothing. A variable registered
// without a getter reads as nothing (false). A null name registers nothing.
void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
// Index of the first variable registered under exactly this name, or -1.
int32_t Variable_BuiltIn_Find(const char* name);
// The variable's name; "<unknown built-in variable>" for an index that is
// negative or not below the count.
const char* Variable_BuiltIn_GetName(int32_t index);

// Frees every name, clears all entries, sets the count to 0 and gives the
// name hash 128 empty slots: the state registration starts from.
void Variable_BuiltIn_ResetTable();
// Shut-down: frees the names and the name hash; the table is zeroed, count 0.
void Variable_BuiltIn_FreeTable();
