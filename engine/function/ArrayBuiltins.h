// The array built-ins and the two entry points compiled code calls for array
// reads and writes. Registered by Function_Math_Init. Writes go straight into
// the record argument 0 refers to, so every value sharing it sees them.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"

// A copy of the element at the packed index (row * 32000 + element) into
// result; undefined for a value that is no array. Out of range is a runtime error.
void Array_GetDirect(ScriptValue& result, const ScriptValue& array, int32_t packedIndex);
// Sets the element at the packed index to a copy of value, with array_set's errors.
void Array_SetDirect(ScriptValue& array, int32_t packedIndex, const ScriptValue& value);

namespace arraybuiltins {

#define BUILTIN_ARRAY(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

BUILTIN_ARRAY(F_ArrayLength1D);
BUILTIN_ARRAY(F_ArrayLength2D);
BUILTIN_ARRAY(F_ArrayHeight2D);
BUILTIN_ARRAY(F_ArrayGet);
BUILTIN_ARRAY(F_ArraySet);
BUILTIN_ARRAY(F_ArraySetPre);
BUILTIN_ARRAY(F_ArraySetPost);
BUILTIN_ARRAY(F_ArrayGet2D);
BUILTIN_ARRAY(F_ArraySet2D);
BUILTIN_ARRAY(F_ArraySet2DPre);
BUILTIN_ARRAY(F_ArraySet2DPost);
BUILTIN_ARRAY(F_ArrayEquals);
BUILTIN_ARRAY(F_ArrayCreate);
BUILTIN_ARRAY(F_ArrayCopy);

}  // namespace arraybuiltins
