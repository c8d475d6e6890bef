// Integral conversions of the bytecode object runtime, each starting with
// JS_ToNumber: to a signed 32-bit value (bitwise operators), to an unsigned
// 32-bit value (right shift, String functions) and to an integral double
// (positions, counts and digit numbers).
#pragma once

#include "engine/code/ScriptValue.h"

// The ConversionStatus of JS_ToNumber; on Done, out is a number holding the
// value wrapped into -2^31..2^31-1 (NaN, infinities and zeros give 0). On any
// other status out is left as it was.
int JS_ToInt32(ScriptValue& out, const ScriptValue& value);

// The ConversionStatus of JS_ToNumber; on Done, destination is a number from
// 0 to 4294967295: the low 32 bits of the 64-bit truncation (NaN, infinities
// and zeros give 0).
int JS_ToUint32(ScriptValue& destination, const ScriptValue& source);

// The value truncated toward zero; NaN (and a failed conversion) gives 0, an
// infinity or a zero (of either sign) is returned unchanged.
double JS_ToInteger(const ScriptValue& value);
