// Comparison of two script values for ==, !=, <, <=, > and >=, with the
// runtime-wide tolerance within which two numbers count as equal.
#pragma once

#include <cmath>
#include <utility>

#include "engine/code/ScriptValue.h"

// The comparison tolerance (initially 1e-05). math_set_epsilon writes it and
// may hand its address to the runtime notification hook.
extern double g_ValueCompareEpsilon;

inline double ValueCompare_GetEpsilon() { return g_ValueCompareEpsilon; }
// Stores the tolerance as given; the built-in applies its own acceptance rules first.
inline void ValueCompare_SetEpsilon(double epsilon) { g_ValueCompareEpsilon = epsilon; }

// The runtime notification hook: an optional callback told of runtime-wide
// changes by a code and a pointer (code 1: the tolerance changed, the pointer
// is its address). None is installed until a subsystem needs one.
using RuntimeNotifyHook = void (*)(int code, void* data);
inline RuntimeNotifyHook g_RuntimeNotifyHook = nullptr;
// Installs the hook (null removes it); returns the previous one.
inline RuntimeNotifyHook ValueCompare_SetNotifyHook(RuntimeNotifyHook hook) {
    return std::exchange(g_RuntimeNotifyHook, hook);
}

int Value_CompareSlow(const ScriptValue& a, const ScriptValue& b, double tolerance, bool raise);

// -1 when a < b, 0 when equal, 1 when a > b or when they are not equal and
// have no order (any comparison of a NaN gives 1). Numbers within the
// tolerance are equal. With raise set, a string that does not parse as the
// number it is compared with is a runtime error (the ordering tests);
// without it, it simply compares as not equal (the equality tests).
inline int Value_Compare(const ScriptValue& a, const ScriptValue& b, double tolerance, bool raise) {
    if (a.kind == kKindReal && b.kind == kKindReal) {
        const double d = a.real - b.real;
        if (std::fabs(d) <= tolerance) return 0;
        if (d < 0.0) return -1;
        if (d > 0.0) return 1;
        // NaN: two infinities of the same sign differ by 0; anything else is unordered.
        return (std::isinf(a.real) && std::isinf(b.real) && 0.0 <= tolerance) ? 0 : 1;
    }
    return Value_CompareSlow(a, b, tolerance, raise);
}

// The same with the runtime-wide tolerance.
inline int Value_CompareWithEpsilon(const ScriptValue& a, const ScriptValue& b, bool raise) {
    return Value_Compare(a, b, g_ValueCompareEpsilon, raise);
}
