// The fields of a double, as the engine's math routines (CrMath.cpp,
// CrMathHypot.cpp) read and build them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace crmath_bits {

inline uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double FromBits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// A signalling NaN (the quiet bit clear): where the C standard gives a
// number whatever a quiet NaN argument holds (pow(NaN, 0), pow(1, NaN),
// hypot(inf, NaN)), the C library gives NaN for a signalling one.
inline bool Signalling(double x) { return std::isnan(x) && (Bits(x) & 0x0008000000000000ull) == 0; }

}  // namespace crmath_bits
