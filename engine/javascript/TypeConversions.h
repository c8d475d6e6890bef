// Value conversions of the bytecode object runtime: the result codes every
// conversion shares and the conversion to a number.
#pragma once

#include "engine/code/ScriptValue.h"

// The result of a conversion, an internal method or a call.
enum ConversionStatus : int {
    ConversionStatus_Done = 0,    // the result is in the destination
    ConversionStatus_Failed = 1,  // no result; the caller raises its own TypeError
    ConversionStatus_Thrown = 2,  // an exception is pending; the caller returns at once
};

// An object's default value (a primitive) for a hint: a ScriptValueKind
// number, 0 asking for a number and 1 for a string. Until the object model
// installs its routine, every object answers Failed.
using JS_DefaultValueHook = int (*)(ScriptValue& out, const ScriptValue& object, int hint);
JS_DefaultValueHook JS_SetDefaultValueHook(JS_DefaultValueHook hook);  // null restores the default

// The number a value converts to, written into destination as a number
// (destination is passed holding nothing that needs releasing): a number or
// bool its payload, int32 and int64 their value (int64 rounded to the nearest
// double), null +0, undefined NaN, a string by JS_StringToNumber, an object
// by its default value with hint 0. The engine's own kinds (array, pointer,
// vectors, matrix, accessor, iterator, unset) write nothing and give Done.
int JS_ToNumber(ScriptValue& destination, const ScriptValue& source);

// The text of a value, written into destination as a new string value
// (destination is passed holding nothing that needs releasing): numbers by
// value ("NaN", "Infinity", "-Infinity", "0" for either zero, else the
// shortest round-trip text), strings shared, "undefined", "null", "true" and
// "false", an object through its default value with hint 1, and
// "[[unknown]]" for the engine's own kinds.
int JS_ToString(ScriptValue& destination, const ScriptValue& source);

// The truth of a value. An engine kind raises a runtime error and gives false.
bool JS_ToBoolean(const ScriptValue& value);

// Makes a wrapper object for a primitive (out is raw storage): the Number,
// String and Boolean object constructors install them. Until they do, every
// wrapper answers Failed.
using JS_WrapperHook = int (*)(ScriptValue& out, const ScriptValue& primitive);
enum JS_WrapperKind : int { JS_WrapNumber = 0, JS_WrapString = 1, JS_WrapBoolean = 2 };
JS_WrapperHook JS_SetWrapperHook(JS_WrapperKind kind, JS_WrapperHook hook);  // null restores the default

// The object for a value: an object itself, a number or string in its wrapper,
// int32, int64 and bool in a Boolean wrapper holding their truth. Undefined,
// null and the engine's kinds give Failed (the engine's kinds after a runtime
// error). Destination is raw storage.
int F_JS_ToObject(ScriptValue& destination, const ScriptValue& source);
// The older form kept for defining several properties at once: objects only.
int JS_ToObjectLegacy(ScriptValue& destination, const ScriptValue& source);

// The primitive of a value: primitives copied, an object's default value for
// the hint (a ScriptValueKind number: 0, 7 and 10 ask for a number, 1 for a
// string, anything else for no preference). Destination is raw storage.
int F_JS_ToPrimitive(ScriptValue& destination, const ScriptValue& source, int hint);

// A descriptor object turned into a property cell (destination is raw
// storage): a data cell, or an object value holding an accessor pair, with
// the attribute bits in the flag word. Done, or Failed for a malformed
// descriptor or a non-object. *namesValue (when given) becomes true when the
// descriptor names a value, a getter or a setter, which the cell alone
// cannot tell (a descriptor naming none is undefined, as one naming the
// value undefined).
int JS_ToPropertyDescriptor(ScriptValue& destination, const ScriptValue& descriptor, bool* namesValue = nullptr);

// True when the two kinds are of one type (number, int32, int64 and bool are
// one type; every other kind only matches itself).
bool JS_IsSameType(uint32_t kindA, uint32_t kindB);
