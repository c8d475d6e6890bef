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
