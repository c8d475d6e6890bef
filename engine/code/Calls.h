// Calls from compiled game code into the engine: scripts and built-ins by
// table index, extension functions by id, the chain of stack-trace records
// that error reports and debug_get_callstack walk, and the variable read that
// reports its failure.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"

class CInstance;  // game instances; defined by the object model

// ---------------------------------------------------------------------------
// Compiled game functions

// A compiled script: (self, other, result, argument count, pointers to the
// argument values); returns the result.
using ScriptFunction = ScriptValue* (*)(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args);
// A compiled object event or other code body: (self, other).
using EventFunction = void (*)(CInstance* self, CInstance* other);

// A row of the compiled function table that the game's link record hands
// over. Code index n of the data file names row n. Script rows fill `script`,
// event rows fill `event`; each row is called only through its own form.
struct ScriptTableEntry {
    const char* name;
    ScriptFunction script;
    EventFunction event;
};

// ---------------------------------------------------------------------------
// Stack trace

// One record per running compiled function, in that function's own frame.
struct StackTraceRecord {
    StackTraceRecord* previous;  // the caller's record; null at the bottom
    const char* name;            // function or built-in name
    int32_t line;                // current source line; -1 when none applies
};

// The cell that holds the chain's head. The engine has its own; the compiled
// game code hands over the address of the one it updates (its link record).
inline StackTraceRecord* g_StackTraceHead = nullptr;
inline StackTraceRecord** g_StackTraceCell = &g_StackTraceHead;

// Uses the given cell for the chain from now on; null means there is none
// (the chain then reads as empty and pushes are not linked).
void StackTrace_SetHeadCell(StackTraceRecord** cell);

inline StackTraceRecord* StackTrace_Head() { return g_StackTraceCell ? *g_StackTraceCell : nullptr; }

// Entry of a function: the record becomes the head with line 0.
inline void StackTrace_Push(StackTraceRecord& record, const char* name) {
    record.name = name;
    record.line = 0;
    if (g_StackTraceCell) {
        record.previous = *g_StackTraceCell;
        *g_StackTraceCell = &record;
    } else {
        record.previous = nullptr;
    }
}

// Exit of a function (also the clean-up when unwinding through its frame):
// the head becomes the record's caller.
void StackTrace_Restore(StackTraceRecord* record);

// ---------------------------------------------------------------------------
// Calls by index

// Binds the script indices: functions[i] is the compiled function of script
// i, null for a script without compiled code. The array stays the caller's.
void Calls_SetScriptTable(const ScriptFunction* functions, int32_t count);

// The result becomes real 0 (flags kept; it is taken as raw storage and not
// released), then the script's function runs when it has one. An index
// outside the table raises an error and leaves 0.
ScriptValue& CallScriptByIndex(CInstance* self, CInstance* other, ScriptValue& result, int argc, int scriptIndex,
                               ScriptValue** args);

// Copies the arguments (bytes only, no references) into one contiguous array,
// filled up to the built-in's registered count with undefined when fewer are
// given (argc stays the given count), makes the result undefined and runs the
// built-in with the current built-in name set to its name. An index outside
// the table (an unbound reference is -1) raises an error and leaves the
// result undefined.
ScriptValue& CallBuiltinByIndex(CInstance* self, CInstance* other, ScriptValue& result, int argc, int builtinIndex,
                                ScriptValue** args);

// The extension packages' dispatcher: (function number = id - 500000, argument
// count, argument values, result) -> false when the number names no function.
// Until the extension module installs it, no extension function exists.
using ExtensionDispatchHook = bool (*)(int32_t number, int argc, ScriptValue* args, ScriptValue& result);
ExtensionDispatchHook Calls_SetExtensionDispatch(ExtensionDispatchHook hook);  // null restores the default

// Copies the arguments with references, dispatches id - 500000 and releases
// the copies. A function that does not exist leaves the result untouched.
ScriptValue& CallExtensionFunction(CInstance* self, CInstance* other, ScriptValue& result, int argc, int extensionId,
                                   ScriptValue** args);

// ---------------------------------------------------------------------------
// Variable read with its error

// The variable access by id and what it knows about its last failure, from
// the module that implements it.
struct VariableReadHooks {
    // Reads selector.variable[arrayIndex] into result; false on failure.
    bool (*getValue)(int32_t selector, int32_t variableId, int32_t arrayIndex, ScriptValue& result);
    // The last failed read found no instance for an object selector.
    bool (*noInstanceForObject)();
    // The id of the self instance of the current script frame.
    int32_t (*selfInstanceId)();
};
// Null fields fall back to: every read fails, no object detail, self id -1.
void Calls_SetVariableReadHooks(const VariableReadHooks& hooks);

// Reads the variable; on failure raises the error that says why (an array
// index out of range, no instance of an object, or the plain failure).
bool Variable_GetValue_OrError(int32_t selector, int32_t variableId, int32_t arrayIndex, ScriptValue& result);

// ---------------------------------------------------------------------------
// Built-ins of this module

// debug_get_callstack: an array of the chain's names, "name:line+1" for
// records with a line, from the innermost out, followed by the real 0.
// Registered with the event and variable built-ins.
void debug_get_callstack(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
