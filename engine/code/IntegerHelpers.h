// The integer behaviours that script arithmetic inherits from x86, written out
// once as defined C++: truncating double-to-integer conversion with the
// "integer indefinite" result, wrapping 32- and 64-bit arithmetic, division
// that never traps, shifts with the hardware's count masking, and a strtol
// whose `long` is 32 bits wide. Number texts are parsed in the "C" locale.
// Every part of the runtime that needs one of these goes through here, so the
// sanitizer build stays clean and the behaviour is the same on every compiler.
#pragma once

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <locale.h>

// ---------------------------------------------------------------------------
// Double to integer (cvttsd2si): truncation toward zero; NaN and values whose
// truncation does not fit give the most negative integer.

inline int32_t Real_ToInt32(double d) {
    // The bounds are exact doubles; every value strictly between truncates into range.
    if (d > -2147483649.0 && d < 2147483648.0) return static_cast<int32_t>(d);
    return INT32_MIN;
}

inline int64_t Real_ToInt64(double d) {
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return static_cast<int64_t>(d);
    return INT64_MIN;
}

// The low 32 bits of the 64-bit truncation (so 4294967297.0 gives 1).
inline int32_t Real_ToInt64Low32(double d) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Real_ToInt64(d))));
}

// The low 32 bits of a 64-bit integer, as a signed value.
inline int32_t Int64_Low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// ---------------------------------------------------------------------------
// Wrapping arithmetic (two's complement, no overflow trap).

inline int32_t Int32_Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Int32_Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t Int32_Mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t Int32_Neg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

inline int64_t Int64_Add(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t Int64_Sub(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t Int64_Mul(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
inline int64_t Int64_Neg(int64_t a) { return static_cast<int64_t>(uint64_t{0} - static_cast<uint64_t>(a)); }

// ---------------------------------------------------------------------------
// Division and remainder, truncating toward zero, remainder with the sign of
// the dividend. The hardware traps on a zero divisor and on MIN / -1; these
// never do: a zero divisor gives 0 (callers raise their own error first), and
// MIN / -1 wraps to MIN with remainder 0.

inline int32_t Int32_Div(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return Int32_Neg(a);
    return a / b;
}
inline int32_t Int32_Mod(int32_t a, int32_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}
inline int64_t Int64_Div(int64_t a, int64_t b) {
    if (b == 0) return 0;
    if (b == -1) return Int64_Neg(a);
    return a / b;
}
inline int64_t Int64_Mod(int64_t a, int64_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

// ---------------------------------------------------------------------------
// Shifts. The shift instructions use the count modulo the operand width; right
// shifts of signed values are arithmetic.

inline int32_t Int32_Shl(int32_t v, int64_t count) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << (static_cast<uint32_t>(count) & 31u));
}
inline int32_t Int32_Sar(int32_t v, int64_t count) { return v >> (static_cast<uint32_t>(count) & 31u); }
inline uint32_t UInt32_Shr(uint32_t v, int64_t count) { return v >> (static_cast<uint32_t>(count) & 31u); }

inline int64_t Int64_Shl(int64_t v, int64_t count) {
    return static_cast<int64_t>(static_cast<uint64_t>(v) << (static_cast<uint32_t>(count) & 63u));
}
inline int64_t Int64_Sar(int64_t v, int64_t count) { return v >> (static_cast<uint32_t>(count) & 63u); }
inline uint64_t UInt64_Shr(uint64_t v, int64_t count) { return v >> (static_cast<uint32_t>(count) & 63u); }

// 64-bit shifts by a byte count, as the 32-bit runtime's long-shift helpers do
// them: the count is the low 8 bits of its word, and counts of 64 to 255 shift
// everything out (0 to the left, all sign bits to the right).
inline int64_t Int64_ShlByte(int64_t v, int64_t count) {
    const uint32_t n = static_cast<uint32_t>(count) & 0xffu;
    return n >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(v) << n);
}
inline int64_t Int64_SarByte(int64_t v, int64_t count) {
    const uint32_t n = static_cast<uint32_t>(count) & 0xffu;
    return v >> (n >= 64 ? 63u : n);
}

// ---------------------------------------------------------------------------
// Number text in the "C" locale, whatever locale the process runs in.

inline locale_t Locale_C() {
    // The "C" locale is built into the C library; creating it cannot fail.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// strtod in the "C" locale.
inline double String_ToDouble(const char* text, char** end) { return strtod_l(text, end, Locale_C()); }
// strtof in the "C" locale.
inline float String_ToFloat(const char* text, char** end) { return strtof_l(text, end, Locale_C()); }

// The "C" locale for this thread while it lives, for the printf and scanf
// families, which have no form that takes a locale: a point, never a comma,
// whatever locale a library or an embedding program set.
class NumericLocaleScope {
public:
    NumericLocaleScope() : m_previous(uselocale(Locale_C())) {}
    ~NumericLocaleScope() { uselocale(m_previous); }
    NumericLocaleScope(const NumericLocaleScope&) = delete;
    NumericLocaleScope& operator=(const NumericLocaleScope&) = delete;

private:
    locale_t m_previous;
};

// strtoll in the "C" locale (saturates at the 64-bit range).
inline int64_t String_ToLongLong(const char* text, char** end, int base) {
    return static_cast<int64_t>(strtoll_l(text, end, base, Locale_C()));
}
// strtoull in the "C" locale.
inline uint64_t String_ToULongLong(const char* text, char** end, int base) {
    return static_cast<uint64_t>(strtoull_l(text, end, base, Locale_C()));
}

// strtol with a 32-bit `long`: the parsed number saturates at the 32-bit range
// exactly as it would on a platform whose `long` is 32 bits.
inline int32_t String_ToLong32(const char* text, char** end, int base) {
    const int64_t v = String_ToLongLong(text, end, base);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
