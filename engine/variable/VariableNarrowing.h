// How a built-in variable's setter takes the value it is given: first as a
// double, then narrowed to what the engine stores (a float, an int32 rounded
// or truncated, or a flag).
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueConvert.h"

// The value as a double: a number's payload, else the ordinary conversion
// (which raises its own error for a value that is not a number, and gives 0).
inline double Variable_ToReal(const ScriptValue& value) { return ScriptValue_ToReal(value); }

// float: single precision.
inline float Narrow_Float(double d) { return static_cast<float>(d); }

// nearest: to the nearest int32 with ties to even (2.5 gives 2, 3.5 gives 4);
// NaN, the infinities and values outside the int32 range give 0.
inline int32_t Narrow_Nearest(double d) {
    const double r = std::nearbyint(d);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
    return static_cast<int32_t>(r);
}

// nearest-float: first to float, then nearest.
inline int32_t Narrow_NearestFloat(double d) { return Narrow_Nearest(static_cast<double>(static_cast<float>(d))); }

// truncate: the fraction dropped (out of range: the x86 indefinite value).
inline int32_t Narrow_Truncate(double d) { return Real_ToInt32(d); }

// flag-nearest: nearest, then true from 1 up (0.5 and every negative value give false).
inline bool Flag_Nearest(double d) { return Narrow_Nearest(d) > 0; }

// flag-nonzero: nearest-float, then true when not 0 (-1 gives true, 0.5 false).
inline bool Flag_NonZero(double d) { return Narrow_NearestFloat(d) != 0; }

// flag-half: true above 0.5, no rounding.
inline bool Flag_Half(double d) { return d > 0.5; }
