// The getter and setter of every built-in variable, one table per source file;
// registration takes them in the fixed order of the name lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/ScriptValue.h"

struct BuiltinVariableDef {
    const char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;  // null: read-only
};

struct BuiltinVariableDefTable {
    const BuiltinVariableDef* defs;
    int32_t count;
};

BuiltinVariableDefTable InstanceVariables_Defs();  // position, motion, image, path, ...
BuiltinVariableDefTable ProcessVariables_Defs();   // arguments, constants, clock, input, errors, platform
BuiltinVariableDefTable RoomVariables_Defs();      // room, views, backgrounds, game state
BuiltinVariableDefTable PhysicsVariables_Defs();   // phy_*

// The definition registered under the name, or null.
const BuiltinVariableDef* BuiltinVariable_FindDef(const char* name);

// ScriptValue_SetDirectory of the first `length` bytes of the text.
void ScriptValue_SetDirectoryPart(ScriptValue& value, const char* text, size_t length);

// Writes the code point as UTF-8 (1 to 4 bytes, no terminator); the byte count.
int Variable_EncodeUtf8(uint32_t codePoint, char* out);
