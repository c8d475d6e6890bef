// Engine data as object-runtime properties: which built-in variables are
// global and which belong to every instance, the accessor pairs made from
// built-in variables and from two routines, and the "resource" object that
// maps every resource name of the game data file to its index.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/ScriptValue.h"

class CInstance;
class CScriptRef;
class ZNObjectBase;

// The getter or setter of a built-in variable: (this, 0, value).
using JS_BuiltinVariableRoutine = BuiltinRoutine;

bool JS_IsGlobalBuiltinVariable(const char* name);
// A function object running a built-in variable's routine (see the accessor calls).
CScriptRef* JS_MakeCallCppBuiltin(BuiltinRoutine routine, int32_t length);
// An accessor pair of a built-in variable's getter and setter (either may be null).
ZNObjectBase* JS_MakeBuiltinAccessor(BuiltinRoutine getter, BuiltinRoutine setter);
// Built-in variable getters and setters travel in routine words (instance
// accessor tables, CScriptRef::accessorRoutine) and are called by their own type.
inline BuiltinRoutine JS_VariableGetterWord(BuiltinVariableGetter getter) {
    return reinterpret_cast<BuiltinRoutine>(reinterpret_cast<void (*)()>(getter));
}
inline BuiltinRoutine JS_VariableSetterWord(BuiltinVariableSetter setter) {
    return reinterpret_cast<BuiltinRoutine>(reinterpret_cast<void (*)()>(setter));
}
// JS_MakeBuiltinAccessor for the variable table's own routine types.
ZNObjectBase* JS_MakeVariableAccessor(BuiltinVariableGetter getter, BuiltinVariableSetter setter);
// An accessor pair of two library functions made from the routines.
ZNObjectBase* JS_MakeRoutineAccessor(BuiltinRoutine getter, BuiltinRoutine setter);
// A construct hook: the result becomes a new ordinary object.
void JS_ConstructPlainObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// One kind of resource for the "resource" object, in the table's order.
struct JSResourceKind {
    int32_t (*count)() = nullptr;
    bool (*isValid)(int32_t index) = nullptr;
    const char* (*name)(int32_t index) = nullptr;
};
// Builds "resource" from the kinds (each may be absent) and stores it on the global object.
void JS_MakeResourceObject(const JSResourceKind* kinds, int32_t kindCount);
