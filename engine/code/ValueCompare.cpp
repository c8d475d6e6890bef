// Value comparison over every pair of kinds.
#include "engine/code/ValueCompare.h"

#include <cstring>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/ValueConvert.h"

// Compares two script values of any pair of kinds and gives -1, 0 or 1, where 1 also stands for
// values that have no order. Value_Compare settles two plain reals inline and sends other pairs to
// Value_CompareSlow, which picks a rule by the left kind and then the right. Strings compared with
// numbers or bools go through the checked parsers of ValueConvert first. Because 1 has two
// meanings, swapping the operands does not always flip the sign.
double g_ValueCompareEpsilon = 1e-05;

namespace {

// Compares instead of subtracting, so operands at opposite ends of the int64 range cannot
// overflow; int32 operands widen without loss.
inline int Sign(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The sign of a difference: 1 for a positive difference and for NaN.
inline int SignOf(double d) { return (d >= 0.0 || std::isnan(d)) ? 1 : -1; }

int CompareReals(double a, double b, double tolerance) {
    double d = a - b;
    // Only infinities of the same sign subtract to NaN, and they count as equal here; opposite
    // ones leave an infinite difference that still has a sign.
    if (std::isnan(d) && std::isinf(a) && std::isinf(b)) d = 0.0;
    if (std::fabs(d) <= tolerance) return 0;
    return SignOf(d);
}

// Real against int32: both in single precision.
int CompareSingle(float a, float b, double tolerance) {
    // Single precision holds about seven digits, so int32 16777217 rounds to 16777216 and equals
    // the real 16777216. An int32 is finite as a float, so two infinities cannot meet here.
    const float d = a - b;
    if (std::fabs(static_cast<double>(d)) <= tolerance) return 0;
    return SignOf(static_cast<double>(d));
}

// A number parsed from a string against a number: exact, no tolerance.
int CompareExact(double a, double b) {
    // The string "1.000001" against the real 1.0 gives 1, although two reals that close would be
    // equal under the initial tolerance.
    double d = a - b;
    if (std::isnan(d) && std::isinf(a) && std::isinf(b)) d = 0.0;
    if (d == 0.0) return 0;
    return SignOf(d);
}

// A double truncated to int64 against an int64. NaN is unordered (1); a
// double beyond the 64-bit range is beyond every int64 on its side.
int CompareTruncated(double a, int64_t b) {
    if (std::isnan(a)) return 1;
    // The upper bound is 2^63, one past the largest int64, so it is excluded with >=; -2^63 is
    // itself an int64 and passes on to the conversion, which needs a value in range.
    if (a >= 9223372036854775808.0) return 1;
    if (a < -9223372036854775808.0) return -1;
    // The fraction is dropped before comparing, so 2.9 against 2 gives 0.
    return Sign(Real_ToInt64(a), b);
}

// A null text equals null or an empty text; against anything longer the result is 1 whichever side
// is null. Two real texts are ordered by bytes, case-sensitively, so "Z" comes before "a".
int CompareStrings(const char* a, const char* b) {
    if (!a || !b) {
        const char* other = a ? a : b;
        return (!other || !*other) ? 0 : 1;
    }
    const int c = std::strcmp(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

// The tolerance matters only where reals and bools meet each other or a real meets an int32; the
// other rules are exact. A string that fails to parse gives 1 whether or not raise is set.
int Value_CompareSlow(const ScriptValue& a, const ScriptValue& b, double tolerance, bool raise) {
    const uint32_t ka = a.Kind();
    const uint32_t kb = b.Kind();
    bool failed = false;
    switch (ka) {
        case kKindReal:
            switch (kb) {
                case kKindReal:
                case kKindBool:
                    // A bool keeps its value in the real field, so it can share the rule for
                    // reals.
                    return CompareReals(a.real, b.real, tolerance);
                case kKindInt32:
                    return CompareSingle(static_cast<float>(a.real), static_cast<float>(b.i32), tolerance);
                case kKindInt64:
                    return CompareTruncated(a.real, b.i64);
                case kKindString: {
                    const double n = String_ToRealChecked(b.GetStringText(), raise, failed);
                    return failed ? 1 : CompareExact(a.real, n);
                }
                // A real on the left gives -1 against the remaining kinds, unlike the other left
                // kinds, which fall back to 1.
                default:
                    return -1;
            }
        case kKindBool:
            switch (kb) {
                case kKindReal:
                case kKindBool:
                    return CompareReals(a.real, b.real, tolerance);
                case kKindInt64:
                    return CompareTruncated(a.real, b.i64);
                case kKindInt32:
                    return Sign(Real_ToInt32(a.real), b.i32);
                case kKindString: {
                    const bool v = String_ToBoolChecked(b.GetStringText(), raise, failed);
                    // The text becomes 0 or 1 first: "true" and "0.7" both count as 1, since a
                    // number above 0.5 reads as true.
                    return failed ? 1 : Sign(Real_ToInt32(a.real), v ? 1 : 0);
                }
                default:
                    return 1;
            }
        case kKindInt32:
            switch (kb) {
                case kKindReal:
                    return CompareSingle(static_cast<float>(a.i32), static_cast<float>(b.real), tolerance);
                case kKindInt32:
                    return Sign(a.i32, b.i32);
                case kKindInt64:
                    return Sign(a.i32, b.i64);
                case kKindBool:
                    return Sign(a.i32, Real_ToInt32(b.real));
                case kKindString: {
                    const int64_t n = String_ToInt64Checked(b.GetStringText(), raise, failed);
                    // Parsed as 64 bits and then cut to the low 32, so "4294967297" compares as 1.
                    return failed ? 1 : Sign(a.i32, Int64_Low32(n));
                }
                default:
                    return 1;
            }
        case kKindInt64:
            switch (kb) {
                case kKindReal:
                case kKindBool:
                    // Mirrored, except that NaN stays unordered (1) on either side.
                    return std::isnan(b.real) ? 1 : -CompareTruncated(b.real, a.i64);
                case kKindInt32:
                    return Sign(a.i64, b.i32);
                case kKindInt64:
                    return Sign(a.i64, b.i64);
                case kKindString: {
                    const int64_t n = String_ToInt64Checked(b.GetStringText(), raise, failed);
                    return failed ? 1 : Sign(a.i64, n);
                }
                default:
                    return 1;
            }
        case kKindString:
            switch (kb) {
                case kKindReal: {
                    const double n = String_ToRealChecked(a.GetStringText(), raise, failed);
                    return failed ? 1 : CompareExact(n, b.real);
                }
                case kKindInt32: {
                    const int64_t n = String_ToInt64Checked(a.GetStringText(), raise, failed);
                    return failed ? 1 : Sign(Int64_Low32(n), b.i32);
                }
                case kKindInt64: {
                    const int64_t n = String_ToInt64Checked(a.GetStringText(), raise, failed);
                    return failed ? 1 : Sign(n, b.i64);
                }
                case kKindBool: {
                    const bool v = String_ToBoolChecked(a.GetStringText(), raise, failed);
                    return failed ? 1 : Sign(v ? 1 : 0, Real_ToInt32(b.real));
                }
                case kKindString:
                    return CompareStrings(a.GetStringText(), b.GetStringText());
                default:
                    return 1;
            }
        case kKindArray:
            // Arrays are equal only when both values refer to the same array; contents are not
            // looked at, and two null arrays are not equal.
            return (kb == kKindArray && a.arr && a.arr == b.arr) ? 0 : 1;
        case kKindPtr:
            if (kb != kKindPtr) return 1;
            if (a.ptr == b.ptr) return 0;
            // Ordered by address as unsigned integers, because < on pointers to unrelated objects
            // has no specified result.
            return reinterpret_cast<uintptr_t>(a.ptr) < reinterpret_cast<uintptr_t>(b.ptr) ? -1 : 1;
        case kKindUndefined:
            return kb == kKindUndefined ? 0 : 1;
        // Left kinds without a case above, such as kKindObject and kKindUnset, give 1 whatever is
        // on the right.
        default:
            return 1;
    }
}
