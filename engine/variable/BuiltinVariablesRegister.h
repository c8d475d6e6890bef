// Start-up registration of the built-in variables (the per-instance block,
// then the global block, then the platform's), the working directory that the
// game loader sets, and the rule by which the variable_global_* built-ins
// reach built-in variables.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/ScriptValue.h"

// Id of the first global built-in variable: the size of the per-instance block.
inline int32_t Variable_BuiltIn_FirstGlobal = 0;
inline constexpr int32_t kInstanceBuiltinVariableCount = 87;

// Empties the table and its name hash, then registers every built-in variable.
void Variable_BuiltIn_Init();
// The per-instance block, in its fixed order.
void Variable_BuiltIn_AddInstanceVariables();
// Variable_BuiltIn_FirstGlobal := the count; the global block; then the platform's.
void Variable_BuiltIn_AddGlobalVariables();
// The platform variables (os_type ... browser_height).
void Variable_BuiltIn_AddPlatformVariables();

// The names in registration order (the per-instance block, the global block
// and the platform block), for checks and tools.
const char* const* Variable_BuiltIn_InstanceNames(int32_t* count);
const char* const* Variable_BuiltIn_GlobalNames(int32_t* count);
const char* const* Variable_BuiltIn_PlatformNames(int32_t* count);

// variable_global_get / variable_global_set on a built-in id: an id below
// Variable_BuiltIn_FirstGlobal (or naming no variable) is no global, so the
// read gives undefined and the write does nothing (false). Others go through
// the getter or setter with the global instance as self.
bool Variable_BuiltIn_GlobalGet(CInstance* global, int32_t id, int32_t arrayIndex, ScriptValue& result);
bool Variable_BuiltIn_GlobalSet(CInstance* global, int32_t id, int32_t arrayIndex, const ScriptValue& value);

// ---------------------------------------------------------------------------
// Working directory

// Given the game data file's path: when no working directory is set yet, it
// becomes the path up to and including its last "/" (or, with none, its last
// "\"), announced on the debug console: "/" for a path in the root folder,
// the empty text (the current folder) for a path without a separator. Does
// nothing once a directory is set.
void Variable_SetWorkingDirectory(const char* gameFilePath);
// The directory, or null when none is set.
const char* Variable_GetWorkingDirectory();
// Forgets it (the common state's shut-down), so the next load sets it again.
void Variable_FreeWorkingDirectory();

// The value becomes a string holding a copy of the text with "/" appended
// when its last character is neither "/" nor "\". An empty (or null) text
// stays empty: it names the current folder, and "/" would name the root.
void ScriptValue_SetDirectory(ScriptValue& value, const char* text);
