// The standard library's set-up steps (run by JS_InitStandardLibrary in the
// library's order) and the routines one step's objects share with another.
#pragma once

#include "engine/code/ScriptValue.h"

class CInstance;

void JS_InitGlobal();    // the global values and functions, the tk object
void JS_InitObject();    // Object.prototype and the Object constructor
void JS_String_Init();   // String.prototype and the String constructor
void JS_InitMath();
void JS_InitBoolean();
void JS_InitNumber();
void JS_InitDate();
void JS_RegExp_Init();
void JS_InitJSON();

// Number.prototype (set by JS_InitNumber; null after JS_ClearLibraryObjects).
inline ZNObjectBase* JS_NumberPrototype = nullptr;

// Date.prototype (set by JS_InitDate; null after JS_ClearLibraryObjects).
inline ZNObjectBase* JS_DatePrototype = nullptr;

// RegExp.prototype (set by JS_RegExp_Init; null after JS_ClearLibraryObjects).
inline ZNObjectBase* JS_RegExpPrototype = nullptr;

// The `tk` namespace object of every engine built-in (null before the global
// step and after JS_ClearLibraryObjects).
inline ZNObjectBase* JS_TkObject = nullptr;
// The self and other an engine built-in reached through `tk` runs with: the
// running bytecode call's, or the global object for both when no bytecode
// runs or the running call has no self (a function called with no this).
void JS_EngineBuiltinSelfOther(CInstance** self, CInstance** other);
// The same rule for a call whose running self and other are known (the
// interpreter's own call instruction).
void JS_EngineBuiltinSelfOtherOf(CInstance* runningSelf, CInstance* runningOther, CInstance** self,
                                 CInstance** other);

// Throws the ReferenceError "unimplemented function": the routine of every
// library function that exists without an implementation (the global step's).
void JS_Unimplemented(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The Object constructor as an object value (set by JS_InitObject).
extern ScriptValue ObjectConstructorValue;
// Object called as a function and constructed with new.
void JS_ObjectFunction(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ObjectConstruct(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The wrapper object of a primitive, or the object itself: 0 done, 1 no
// object (undefined, null), 2 a kind that cannot be boxed (runtime error reported).
int JS_BoxToObject(ScriptValue& out, const ScriptValue& value);

// String.prototype (set by JS_String_Init), String called as a function, and
// the construct hook of the String constructor (new String; also the boxing
// of string primitives).
inline ZNObjectBase* JS_StringPrototype = nullptr;
void JS_StringFunction(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_Construct(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The pattern methods of String.prototype (the String step installs them).
void JS_String_match(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_replace(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_search(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_split(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
