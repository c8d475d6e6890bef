// The last word of the engine's own math routines (CrMath.h): where their
// double-double results lie too near a midpoint between two results to
// round, the value again in fixed point of as many bits as it takes, each
// try with twice the bits, until it lies clear of every midpoint. The
// values these functions take at a double are never a midpoint themselves
// but at the arguments the callers settle first (exp(0), pow's exact
// powers, log10 of a power of ten), so each try ends in a decision.
#pragma once

namespace crmath_wide {

// What is asked: the function's value at a double (two for atan2 and pow),
// rounded once to `bits` significant bits (53 for double, 24 for float)
// with the smallest unit 2^minUnit (-1074 or -149).
enum class Fn { kExp, kLog, kLog10, kPow, kSin, kCos, kTan, kAsin, kAcos, kAtan, kAtan2 };

double Round(Fn fn, double a, double b, int bits, int minUnit);

}  // namespace crmath_wide
