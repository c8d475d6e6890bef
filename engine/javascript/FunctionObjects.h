// Function objects of the object runtime: script functions and built-in
// routines, calls with `this` and padded arguments, Arguments objects,
// getter and setter calls, construction, the has-instance test, and
// Function.prototype with apply, call, bind and toString.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"

class CInstance;
class CScriptRef;
class ZNObjectBase;

// Calls nested deeper than this raise a RangeError instead of running.
inline constexpr int32_t kJSCallDepthLimit = 512;

// 1 when the value is not a function object (out untouched); else JS_CallFunction's result.
int JS_Call(ZNObjectBase* self, ScriptValue& out, const ScriptValue& function, int argc, ScriptValue* args);
// 0, or 2 when an exception is on its way out of the call. Out is a value
// the caller owns; the call's result replaces it.
int JS_CallFunction(ZNObjectBase* self, ScriptValue& out, CScriptRef* function, int argc, ScriptValue* args);
// Runs the getter of an accessor pair value with `thisObject`; out (owned by
// the caller) receives the result. Returns 2 when the getter threw, else 0.
int JS_CallCppBuiltin(ZNObjectBase* thisObject, ScriptValue& out, const ScriptValue& accessor);
// Runs the setter with the new value. Returns 2 when the setter threw, else 0.
int JS_CallCppBuiltin2(ZNObjectBase* thisObject, const ScriptValue& newValue, const ScriptValue& accessor);
// Out (raw storage) becomes the Arguments object of a call.
void JS_CreateArguments(ScriptValue& out, CScriptRef* callee, int argc, ScriptValue* args);
// The function object of the script index + 100000 in args[0] ("@@script_ref@@");
// out is left as it is when no script has that index.
void JS_MakeScriptFunction(ScriptValue& out, const ScriptValue& scriptReference);
// The construct hook of script functions.
void JS_ConstructScriptFunction(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// 0 for a value that is no object (asked first), else 1 when the function's
// prototype object is on the value's chain, 0 when not, 2 when the prototype
// slot holds no object.
int JS_HasInstance(CScriptRef* function, const ScriptValue& value);
// Does nothing (the Function constructor).
void JS_EmptyFunction(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Raises TypeError "NoMessage" (the poisoned accessors of bound functions).
void JS_ThrowTypeErrorFunction(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// How scripts are found: the runner installs this (tests their own). Gives
// the script's code record and name for a script index, false when none.
class CCode;
class CScript;
struct JSScriptSource {
    bool (*lookup)(int32_t scriptIndex, CScript** script, CCode** code, const char** name) = nullptr;
    // The name of a script record (Function.prototype.toString); null: none known.
    const char* (*nameOf)(const CScript* script) = nullptr;
};
// The name of a script record through the installed source, or null.
const char* JS_ScriptName(const CScript* script);
void JS_SetScriptSource(const JSScriptSource& source);

// ---------------------------------------------------------------------------
// Function.prototype and the Function constructor

// Out (raw storage) becomes a library function object: prototype
// Function.prototype, class "Function", the ordinary hooks, the routine, the
// has-instance test, "length" with attributes 0.
void JS_MakeNativeFunction(ScriptValue& out, BuiltinRoutine routine, int32_t length);
// Gives a new function object what every function of the runtime has:
// prototype Function.prototype, extensible, class "Function", the ordinary
// hooks, the routine (null for a script function) and the has-instance test.
void JS_InitFunctionObject(CScriptRef* function, BuiltinRoutine routine);
// Adds a library function to an owner object under a name with attributes.
void JS_AddNativeFunction(ZNObjectBase* owner, const char* name, BuiltinRoutine routine, int32_t length,
                          uint32_t attributes);
// Library set-up step: Function.prototype and the Function constructor.
void JS_InitFunction();
void JS_Function_toString(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Function_apply(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Function_call(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Function_bind(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// False for the primitive kinds and unset; for an object, whether it is a
// function object; any other kind is the fatal "unhandled type for JS_IsCallable %d".
bool JS_IsCallable(const ScriptValue& value);
