// CrMath_Hypot: sqrt(x^2 + y^2) correctly rounded, for every argument. The
// square root of the rounded sum of squares is within an ulp or so, and
// one step of Newton's in double-double settles nearly every result; where
// it cannot, each neighbour is tried exactly: the sum of squares, less the
// square of the midpoint between the candidate and that neighbour, is a sum
// of a few doubles whose exact sign a sum without rounding error (an
// expansion of non-overlapping parts) gives. Only basic operations, so
// every processor and compiler gives the same bits. Subnormal arguments,
// whose squares the doubles cannot hold, go through integers.
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/code/CrMath.h"
#include "engine/code/CrMathBits.h"

namespace {

using crmath_bits::Bits;
using crmath_bits::FromBits;
using crmath_bits::Signalling;

// a^2 = hi + lo exactly (Dekker's product of a with itself; |a| < 2^995).
void Square(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1 splits a into two halves of 26 bits
    const double top = c - (c - a);
    const double bottom = a - top;
    hi = a * a;
    lo = ((top * top - hi) + 2.0 * top * bottom) + bottom * bottom;
}

// The sign (-1, 0, 1) of the exact sum of n doubles: each is added into an
// expansion whose parts stay exact and non-overlapping (the error of every
// addition is kept as a part of its own), so the largest part that is not
// zero has the sum's sign.
int SignOfSum(const double* terms, int n) {
    double parts[8];
    int count = 0;
    for (int t = 0; t < n; ++t) {
        double carry = terms[t];
        for (int i = 0; i < count; ++i) {
            const double s = carry + parts[i];
            const double back = s - carry;
            const double error = (carry - (s - back)) + (parts[i] - back);
            parts[i] = error;
            carry = s;
        }
        parts[count++] = carry;
    }
    for (int i = count - 1; i >= 0; --i)
        if (parts[i] != 0.0) return parts[i] > 0.0 ? 1 : -1;
    return 0;
}

// Both arguments below 2^-1022: x = X 2^-1074 and y = Y 2^-1074, and the
// result is the nearest integer to sqrt(X^2 + Y^2), times 2^-1074. Below
// 2^53 that grid is the doubles' own, and no sum of squares lies on a
// midpoint (k^2 + k + 1/4 is no integer).
double HypotSubnormal(double ax, double ay) {
    const uint64_t x = Bits(ax), y = Bits(ay);
    const unsigned __int128 n = static_cast<unsigned __int128>(x) * x + static_cast<unsigned __int128>(y) * y;
    uint64_t s = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    while (static_cast<unsigned __int128>(s) * s > n) --s;
    while (static_cast<unsigned __int128>(s + 1) * (s + 1) <= n) ++s;
    if (n - static_cast<unsigned __int128>(s) * s > s) ++s;
    return static_cast<double>(s) * 0x1p-1074;
}

// The sign of a^2 + b^2 - m^2 (given as a2 and b2, each an exact hi + lo)
// for the midpoint m = r + h of the candidate r and a neighbour (h a signed
// half ulp): m^2 = r^2 + 2 r h + h^2, each part exact.
int SideOfMidpoint(const double a2[2], const double b2[2], double r, double h) {
    double r2[2];
    Square(r, r2[0], r2[1]);
    const double terms[8] = {a2[0], a2[1], b2[0], b2[1], -r2[0], -r2[1], -2.0 * r * h, -(h * h)};
    return SignOfSum(terms, 8);
}

}  // namespace

double CrMath_Hypot(double x, double y) {
    double ax = std::fabs(x), ay = std::fabs(y);
    // An infinity wins over a quiet NaN, as the C standard has it, but not
    // over a signalling one, as the C library has it. Of two NaNs the
    // first, quieted (x + y would leave the choice to the compiler).
    if (!Signalling(x) && !Signalling(y) && (std::isinf(ax) || std::isinf(ay))) return HUGE_VAL;
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) ? x + x : y + y;
    if (ay > ax) std::swap(ax, ay);
    if (ay == 0.0) return ax;
    if (ax < 0x1p-1022) return HypotSubnormal(ax, ay);
    // ax (1 + (ay/ax)^2 / 2) lies far within half an ulp of ax.
    if (ay < ax * 0x1p-60) return ax;

    // Scaled by a power of two to ax in [1, 2): exact, and ay keeps every
    // bit (it is at least 2^-61 now). The factor for the top binade,
    // 2^-1023, is subnormal.
    const int64_t exponent = static_cast<int64_t>(Bits(ax) >> 52);
    const double down = exponent < 2046 ? FromBits(static_cast<uint64_t>(2046 - exponent) << 52) : 0x1p-1023;
    const double a = ax * down, b = ay * down;
    double a2[2], b2[2];
    Square(a, a2[0], a2[1]);
    Square(b, b2[0], b2[1]);
    double r = std::sqrt(a2[0] + b2[0]);
    const double up = FromBits(static_cast<uint64_t>(exponent) << 52);

    // Most results are settled here: the sum of squares s as hi + lo within
    // 2^-104 s, and sqrt(s) = r + (s - r^2) / (2r) within as little, r^2
    // exact. Where that value and 2^-100 of it either side round to r, r
    // is the result; else each neighbour is tried exactly below.
    {
        const double hi = a2[0] + b2[0];
        const double back = hi - a2[0];
        const double lo = ((a2[0] - (hi - back)) + (b2[0] - back)) + (a2[1] + b2[1]);
        double top, bottom;
        Square(r, top, bottom);
        const double delta = (((hi - top) - bottom) + lo) / (2.0 * r);
        const double room = r * 0x1p-100;
        if (r + (delta + room) == r && r + (delta - room) == r) return r * up;
    }

    // r >= 1, so its neighbours are one step of its bits away; a result on
    // a midpoint rounds to the even one.
    for (;;) {
        const double next = FromBits(Bits(r) + 1);
        const int side = SideOfMidpoint(a2, b2, r, (next - r) / 2.0);
        if (side < 0 || (side == 0 && (Bits(r) & 1) == 0)) break;
        r = next;
    }
    for (;;) {
        const double previous = FromBits(Bits(r) - 1);
        const int side = SideOfMidpoint(a2, b2, r, (previous - r) / 2.0);
        if (side > 0 || (side == 0 && (Bits(r) & 1) == 0)) break;
        r = previous;
    }
    // Back up by the same power of two: exact, or past the largest double
    // an infinity, as the rounded value is.
    return r * up;
}
