// Functions of CrMathWide.h: fixed-point numbers of up to 80 limbs of 64
// bits, their arithmetic (every product and quotient cut off below its last
// bit, an error of a unit or two each), the constants ln2 and pi by their
// series, and the functions by series on reduced arguments. A try claims
// 2^24 units of its last bit of error, far more than its steps add up to;
// the next try has twice the bits.
#include "engine/code/CrMathWide.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace crmath_wide {
namespace {

using u128 = unsigned __int128;

constexpr int kMaxLimbs = 80;
constexpr uint64_t kClaimedError = uint64_t{1} << 24;

// ±(w[n-1] . w[n-2] ... w[0]) in base 2^64: the top limb is the whole part,
// the n - 1 below it the fraction.
struct Fix {
    int n = 0;
    bool neg = false;
    uint64_t w[kMaxLimbs] = {};
};

Fix Zero(int n) {
    Fix f;
    f.n = n;
    return f;
}

Fix Whole(uint64_t v, int n) {
    Fix f = Zero(n);
    f.w[n - 1] = v;
    return f;
}

bool IsZero(const Fix& a) {
    for (int i = 0; i < a.n; ++i)
        if (a.w[i] != 0) return false;
    return true;
}

int CompareMagnitude(const Fix& a, const Fix& b) {
    for (int i = a.n - 1; i >= 0; --i)
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
}

// |a| + |b| and |a| - |b| (|a| >= |b|) into r.
void AddMagnitude(Fix& r, const Fix& a, const Fix& b) {
    uint64_t carry = 0;
    for (int i = 0; i < a.n; ++i) {
        const u128 s = u128(a.w[i]) + b.w[i] + carry;
        r.w[i] = uint64_t(s);
        carry = uint64_t(s >> 64);
    }
}

void SubtractMagnitude(Fix& r, const Fix& a, const Fix& b) {
    uint64_t borrow = 0;
    for (int i = 0; i < a.n; ++i) {
        const uint64_t d = a.w[i] - b.w[i] - borrow;
        borrow = (a.w[i] < b.w[i] || (a.w[i] == b.w[i] && borrow)) ? 1 : 0;
        r.w[i] = d;
    }
}

Fix Add(const Fix& a, const Fix& b) {
    Fix r = Zero(a.n);
    if (a.neg == b.neg) {
        AddMagnitude(r, a, b);
        r.neg = a.neg;
    } else if (CompareMagnitude(a, b) >= 0) {
        SubtractMagnitude(r, a, b);
        r.neg = a.neg;
    } else {
        SubtractMagnitude(r, b, a);
        r.neg = b.neg;
    }
    if (IsZero(r)) r.neg = false;
    return r;
}

Fix Negate(Fix a) {
    if (!IsZero(a)) a.neg = !a.neg;
    return a;
}

Fix Subtract(const Fix& a, const Fix& b) { return Add(a, Negate(b)); }

Fix Multiply(const Fix& a, const Fix& b) {
    const int n = a.n;
    uint64_t t[2 * kMaxLimbs] = {};
    for (int i = 0; i < n; ++i) {
        if (a.w[i] == 0) continue;
        uint64_t carry = 0;
        for (int j = 0; j < n; ++j) {
            const u128 p = u128(a.w[i]) * b.w[j] + t[i + j] + carry;
            t[i + j] = uint64_t(p);
            carry = uint64_t(p >> 64);
        }
        t[i + n] = carry;
    }
    Fix r = Zero(n);
    for (int k = 0; k < n; ++k) r.w[k] = t[k + n - 1];
    r.neg = (a.neg != b.neg) && !IsZero(r);
    return r;
}

Fix MultiplySmall(Fix a, uint64_t m) {
    uint64_t carry = 0;
    for (int i = 0; i < a.n; ++i) {
        const u128 p = u128(a.w[i]) * m + carry;
        a.w[i] = uint64_t(p);
        carry = uint64_t(p >> 64);
    }
    return a;
}

Fix DivideSmall(Fix a, uint64_t d) {
    u128 rest = 0;
    for (int i = a.n - 1; i >= 0; --i) {
        const u128 cur = (rest << 64) | a.w[i];
        a.w[i] = uint64_t(cur / d);
        rest = cur % d;
    }
    if (IsZero(a)) a.neg = false;
    return a;
}

// a 2^-s and a 2^s (bits past either end dropped).
Fix ShiftRight(const Fix& a, int s) {
    Fix r = Zero(a.n);
    r.neg = a.neg;
    const int limbs = s / 64, bits = s % 64;
    for (int i = 0; i < a.n; ++i) {
        const int from = i + limbs;
        if (from >= a.n) break;
        uint64_t v = a.w[from] >> bits;
        if (bits && from + 1 < a.n) v |= a.w[from + 1] << (64 - bits);
        r.w[i] = v;
    }
    if (IsZero(r)) r.neg = false;
    return r;
}

Fix ShiftLeft(const Fix& a, int s) {
    Fix r = Zero(a.n);
    r.neg = a.neg;
    const int limbs = s / 64, bits = s % 64;
    for (int i = a.n - 1; i >= 0; --i) {
        const int from = i - limbs;
        if (from < 0) break;
        uint64_t v = a.w[from] << bits;
        if (bits && from - 1 >= 0) v |= a.w[from - 1] >> (64 - bits);
        r.w[i] = v;
    }
    if (IsZero(r)) r.neg = false;
    return r;
}

// The same number with n limbs: fraction limbs added below or cut off.
Fix Resize(const Fix& a, int n) {
    Fix r = Zero(n);
    r.neg = a.neg;
    for (int i = 0; i < n; ++i) {
        const int from = i - (n - a.n);
        if (from >= 0 && from < a.n) r.w[i] = a.w[from];
    }
    if (IsZero(r)) r.neg = false;
    return r;
}

// m 2^e for a whole m below 2^64, cut off below the last fraction bit.
Fix FromScaled(uint64_t m, int e, int n) {
    Fix r = Zero(n);
    const int position = e + 64 * (n - 1);  // of m's lowest bit
    if (position >= 0) {
        const int limb = position / 64, bits = position % 64;
        if (limb < n) r.w[limb] = m << bits;
        if (bits && limb + 1 < n) r.w[limb + 1] = m >> (64 - bits);
    } else if (position > -64) {
        r.w[0] = m >> -position;
    }
    return r;
}

// x = m 2^e with m a whole number of 53 bits at most.
void Decompose(double x, uint64_t* m, int* e) {
    int ex = 0;
    const double f = std::frexp(std::fabs(x), &ex);
    *m = static_cast<uint64_t>(std::ldexp(f, 53));
    *e = ex - 53;
}

Fix FromDouble(double x, int n) {
    uint64_t m = 0;
    int e = 0;
    Decompose(x, &m, &e);
    Fix r = FromScaled(m, e, n);
    r.neg = x < 0.0 && !IsZero(r);
    return r;
}

double ToDouble(const Fix& a) {
    double v = 0.0;
    for (int i = a.n - 1, used = 0; i >= 0 && used < 3; --i) {
        if (a.w[i] == 0 && used == 0) continue;
        v += std::ldexp(static_cast<double>(a.w[i]), 64 * (i - (a.n - 1)));
        ++used;
    }
    return a.neg ? -v : v;
}

// Newton's steps, each doubling the good bits of a double's start.
int NewtonSteps(int n) {
    int steps = 1;
    for (int good = 50; good < 64 * n + 64; good *= 2) ++steps;
    return steps;
}

// 1/b for b of about 2^-40 to 2^40.
Fix Reciprocal(const Fix& b) {
    const int n = b.n;
    const Fix one = Whole(1, n);
    Fix y = FromDouble(1.0 / ToDouble(b), n);
    for (int i = 0, steps = NewtonSteps(n); i < steps; ++i) y = Add(y, Multiply(y, Subtract(one, Multiply(b, y))));
    return y;
}

Fix Divide(const Fix& a, const Fix& b) { return Multiply(a, Reciprocal(b)); }

// The square root of a > 0 from 1/sqrt(a) by Newton, one last step on the root.
Fix SquareRoot(const Fix& a) {
    const int n = a.n;
    const Fix one = Whole(1, n);
    Fix y = FromDouble(1.0 / std::sqrt(ToDouble(a)), n);
    for (int i = 0, steps = NewtonSteps(n); i < steps; ++i)
        y = Add(y, ShiftRight(Multiply(y, Subtract(one, Multiply(a, Multiply(y, y)))), 1));
    Fix s = Multiply(a, y);
    return Add(s, ShiftRight(Multiply(Subtract(a, Multiply(s, s)), y), 1));
}

// ln2 = 2 atanh(1/3), at two limbs more than asked and cut back.
Fix Ln2(int n) {
    const int m = n + 2;
    Fix term = DivideSmall(Whole(1, m), 3), sum = term;
    for (uint64_t k = 1; !IsZero(term); ++k) {
        term = DivideSmall(term, 9);
        sum = Add(sum, DivideSmall(term, 2 * k + 1));
    }
    return Resize(MultiplySmall(sum, 2), n);
}

// atan(1/q) by its series.
Fix AtanOfInverse(uint64_t q, int n) {
    Fix term = DivideSmall(Whole(1, n), q), sum = term;
    for (uint64_t k = 1; !IsZero(term); ++k) {
        term = DivideSmall(term, q * q);
        const Fix t = DivideSmall(term, 2 * k + 1);
        sum = (k & 1) ? Subtract(sum, t) : Add(sum, t);
    }
    return sum;
}

// pi = 16 atan(1/5) - 4 atan(1/239).
Fix Pi(int n) {
    const int m = n + 1;
    const Fix pi = Subtract(MultiplySmall(AtanOfInverse(5, m), 16), MultiplySmall(AtanOfInverse(239, m), 4));
    return Resize(pi, n);
}

// e^r for |r| <= 1: the series at r / 2^10, squared ten times.
Fix Exp(const Fix& r) {
    const int n = r.n;
    const Fix small = ShiftRight(r, 10);
    Fix term = small, sum = Add(Whole(1, n), small);
    for (uint64_t k = 2; !IsZero(term); ++k) {
        term = DivideSmall(Multiply(term, small), k);
        sum = Add(sum, term);
    }
    for (int i = 0; i < 10; ++i) sum = Multiply(sum, sum);
    return sum;
}

// log x for a finite x > 0: e ln2 + 2 atanh((m - 1) / (m + 1)), x = m 2^e
// with m in [sqrt(1/2), sqrt(2)).
Fix Log(double x, int n) {
    int e = 0;
    double m = std::frexp(x, &e);  // [1/2, 1)
    if (m < 0x1.6a09e667f3bcdp-1) {
        m *= 2.0;
        e -= 1;
    }
    const Fix mf = FromDouble(m, n), one = Whole(1, n);
    const Fix z = Divide(Subtract(mf, one), Add(mf, one));
    const Fix z2 = Multiply(z, z);
    Fix term = z, sum = z;
    for (uint64_t k = 1; !IsZero(term); ++k) {
        term = Multiply(term, z2);
        sum = Add(sum, DivideSmall(term, 2 * k + 1));
    }
    Fix r = MultiplySmall(sum, 2);
    const Fix ln2e = Resize(MultiplySmall(Ln2(n + 1), static_cast<uint64_t>(e < 0 ? -e : e)), n);
    return e < 0 ? Subtract(r, ln2e) : Add(r, ln2e);
}

// atan(z) for 0 <= z <= 1: three halvings of the angle, z / (1 + sqrt(1 +
// z^2)), bring z below tan(pi/32), then the series.
Fix AtanUpToOne(Fix z) {
    const int n = z.n;
    const Fix one = Whole(1, n);
    for (int i = 0; i < 3; ++i) z = Divide(z, Add(one, SquareRoot(Add(one, Multiply(z, z)))));
    const Fix z2 = Multiply(z, z);
    Fix term = z, sum = z;
    for (uint64_t k = 1; !IsZero(term); ++k) {
        term = Multiply(term, z2);
        const Fix t = DivideSmall(term, 2 * k + 1);
        sum = (k & 1) ? Subtract(sum, t) : Add(sum, t);
    }
    return MultiplySmall(sum, 8);
}

// The angle of (den, num) for num, den >= 0, not both 0: atan(num / den).
Fix AtanOfRatio(const Fix& num, const Fix& den) {
    if (CompareMagnitude(num, den) <= 0) return AtanUpToOne(Divide(num, den));
    return Subtract(ShiftRight(Pi(num.n), 1), AtanUpToOne(Divide(den, num)));
}

// sin r and cos r by their series (|r| <= 1).
void SinCos(const Fix& r, Fix* s, Fix* c) {
    const int n = r.n;
    const Fix r2 = Multiply(r, r);
    Fix term = r;
    *s = r;
    for (uint64_t k = 1; !IsZero(term); ++k) {
        term = DivideSmall(Multiply(term, r2), (2 * k) * (2 * k + 1));
        *s = (k & 1) ? Subtract(*s, term) : Add(*s, term);
    }
    term = Whole(1, n);
    *c = term;
    for (uint64_t k = 1; !IsZero(term); ++k) {
        term = DivideSmall(Multiply(term, r2), (2 * k - 1) * (2 * k));
        *c = (k & 1) ? Subtract(*c, term) : Add(*c, term);
    }
}

// x = q pi/2 + r with |r| <= pi/4 (and a little): x 2/pi from enough bits of
// 2/pi that the bits of x's units and the n limbs below are right.
void ReduceQuadrant(double x, int n, Fix* r, int* q) {
    if (std::fabs(x) < 0.75) {
        *r = FromDouble(x, n);
        *q = 0;
        return;
    }
    uint64_t m = 0;
    int e = 0;
    Decompose(x, &m, &e);
    const int wide = std::min(kMaxLimbs, n + 2 + (std::max(e + 53, 0) + 63) / 64);
    const Fix pi = Pi(wide);
    Fix y = MultiplySmall(Divide(Whole(2, wide), pi), m);  // below 2^54
    y = e >= 0 ? ShiftLeft(y, e) : ShiftRight(y, -e);    // the whole part wraps: only its lowest bits count
    int quadrant = static_cast<int>(y.w[wide - 1] & 3);
    y.w[wide - 1] = 0;
    if (y.w[wide - 2] >> 63) {  // half or more: the next quadrant, less what is left
        y = Subtract(y, Whole(1, wide));
        quadrant += 1;
    }
    *r = Resize(Multiply(y, ShiftRight(pi, 1)), n);
    if (x < 0.0) {
        *r = Negate(*r);
        quadrant = -quadrant;
    }
    *q = quadrant & 3;
}

Fix SinOrCos(double x, int n, bool cosine) {
    Fix r, s, c;
    int q = 0;
    ReduceQuadrant(x, n, &r, &q);
    SinCos(r, &s, &c);
    if (cosine) q += 1;
    switch (q & 3) {
    case 0: return s;
    case 1: return c;
    case 2: return Negate(s);
    default: return Negate(c);
    }
}

// The exact x^y where it is a dyadic rational with at most 54 significant
// bits, as s 2^e with s odd; false where it is not.
bool PowExact(double ax, double y, uint64_t* s, int64_t* e) {
    uint64_t mx = 0, my = 0;
    int ex = 0, ey = 0;
    Decompose(ax, &mx, &ex);
    const int tx = __builtin_ctzll(mx);
    mx >>= tx;
    ex += tx;
    Decompose(y, &my, &ey);
    const int ty = __builtin_ctzll(my);
    my >>= ty;
    ey += ty;  // |y| = my 2^ey, my odd
    const bool negative = y < 0.0;
    // x = mx 2^ex is a 2^k-th power of r 2^(ex / 2^k) for k = -ey > 0.
    uint64_t root = mx;
    int64_t rootExponent = ex;
    if (ey < 0) {
        const int k = -ey;
        if (k > 62 || (ex % (int64_t{1} << k)) != 0) return false;
        rootExponent = ex / (int64_t{1} << k);
        for (int i = 0; i < k && root != 1; ++i) {
            const auto r = static_cast<uint64_t>(std::sqrt(static_cast<double>(root)));
            uint64_t found = 0;
            for (uint64_t c = r > 1 ? r - 1 : 0; c <= r + 1; ++c)
                if (c * c == root) found = c;
            if (found == 0) return false;
            root = found;
        }
    }
    // root^(my 2^max(ey, 0)), times 2 to the rootExponent as often.
    const int64_t power = ey >= 0 ? (std::fabs(y) > 0x1p40 ? -1 : static_cast<int64_t>(std::fabs(y))) : int64_t(my);
    if (root == 1) {
        if (power < 0) return false;  // 2 to a huge power: past every double
        *s = 1;
        *e = (negative ? -1 : 1) * rootExponent * power;
        return true;
    }
    if (negative || power < 0 || power > 40) return false;  // an odd number's reciprocal is no dyadic
    u128 v = 1;
    for (int64_t i = 0; i < power; ++i) {
        v *= root;
        if (v >> 54) return false;
    }
    *s = uint64_t(v);
    *e = rootExponent * power;
    return true;
}

// s 2^e rounded to `bits` bits with smallest unit 2^minUnit, ties to even.
double RoundExact(uint64_t s, int64_t e, int bits, int minUnit) {
    const int64_t lead = 63 - __builtin_clzll(s) + e;
    const int64_t unit = std::max<int64_t>(lead - (bits - 1), minUnit);
    const int64_t drop = unit - e;
    if (drop <= 0) return std::ldexp(static_cast<double>(s), static_cast<int>(std::min<int64_t>(e, 2000)));
    if (drop > 63) return 0.0;  // below half the smallest unit
    uint64_t q = s >> drop;
    const uint64_t rest = s & ((uint64_t{1} << drop) - 1), half = uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (q & 1))) ++q;
    return std::ldexp(static_cast<double>(q), static_cast<int>(unit));
}

// The 64 bits of |a| from bit `from` of its fraction-and-whole integer up.
uint64_t BitsFrom(const Fix& a, int from) {
    const int limb = from / 64, bits = from % 64;
    uint64_t v = limb < a.n ? a.w[limb] >> bits : 0;
    if (bits && limb + 1 < a.n) v |= a.w[limb + 1] << (64 - bits);
    return v;
}

// v 2^scale, within kClaimedError units of v's last bit, rounded; false
// where a midpoint lies within the error.
bool RoundFix(const Fix& v, int64_t scale, int bits, int minUnit, double* out) {
    const int n = v.n, p = 64 * (n - 1);
    int top = -1;
    for (int i = n - 1; i >= 0 && top < 0; --i)
        if (v.w[i]) top = 64 * i + 63 - __builtin_clzll(v.w[i]);
    if (top < 0) return false;
    const int64_t lead = top - p + scale;
    const int64_t unit = std::max<int64_t>(lead - (bits - 1), minUnit);
    const int64_t drop = unit - scale + p;  // v's bits below the unit
    if (drop < 40) return false;           // not enough bits below the unit to tell
    if (drop >= 64 * n) {  // far below half the smallest unit, or not to be told
        if (top > drop - 3) return false;
        *out = v.neg ? -0.0 : 0.0;
        return true;
    }
    Fix err = Zero(n);
    err.w[0] = kClaimedError;
    Fix low = v, high = v;
    low.neg = high.neg = false;
    if (CompareMagnitude(low, err) <= 0) return false;
    SubtractMagnitude(low, low, err);
    AddMagnitude(high, high, err);
    Fix half = Zero(n);
    half.w[(drop - 1) / 64] = uint64_t{1} << ((drop - 1) % 64);
    AddMagnitude(low, low, half);
    AddMagnitude(high, high, half);
    const uint64_t a = BitsFrom(low, static_cast<int>(drop)), b = BitsFrom(high, static_cast<int>(drop));
    if (a != b) return false;
    const double r = std::ldexp(static_cast<double>(a), static_cast<int>(unit));
    *out = v.neg ? -r : r;
    return true;
}

// The function's value at n limbs as v 2^scale.
Fix Evaluate(Fn fn, double a, double b, int n, int64_t* scale) {
    *scale = 0;
    switch (fn) {
    case Fn::kExp:
    case Fn::kPow: {
        // t = a (exp) or b log a (pow) with two limbs to spare for b's size;
        // e^t = 2^k e^(t - k ln2).
        const int wide = n + 2;
        Fix t;
        if (fn == Fn::kExp) {
            t = FromDouble(a, wide);
        } else {
            uint64_t m = 0;
            int e = 0;
            Decompose(b, &m, &e);
            t = MultiplySmall(Log(a, wide + 1), m);
            t = e >= 0 ? ShiftLeft(t, e) : ShiftRight(t, -e);
            if (b < 0.0) t = Negate(t);
            t = Resize(t, wide);
        }
        const Fix ln2 = Ln2(wide);
        const auto k = static_cast<int64_t>(std::nearbyint(ToDouble(t) / 0x1.62e42fefa39efp-1));
        Fix kln2 = MultiplySmall(ln2, static_cast<uint64_t>(k < 0 ? -k : k));
        if (k < 0) kln2 = Negate(kln2);
        *scale = k;
        return Exp(Resize(Subtract(t, kln2), n));
    }
    case Fn::kLog: return Log(a, n);
    case Fn::kLog10: {
        const int wide = n + 1;
        return Resize(Divide(Log(a, wide), Log(10.0, wide)), n);
    }
    case Fn::kSin: return SinOrCos(a, n, false);
    case Fn::kCos: return SinOrCos(a, n, true);
    case Fn::kTan: {
        Fix r, s, c;
        int q = 0;
        ReduceQuadrant(a, n, &r, &q);
        SinCos(r, &s, &c);
        return (q & 1) ? Negate(Divide(c, s)) : Divide(s, c);
    }
    case Fn::kAsin: {
        const Fix x = FromDouble(std::fabs(a), n), one = Whole(1, n);
        const Fix side = SquareRoot(Multiply(Subtract(one, x), Add(one, x)));
        const Fix v = AtanOfRatio(x, side);
        return a < 0.0 ? Negate(v) : v;
    }
    case Fn::kAcos: {
        // 2 atan(sqrt((1 - |x|) / (1 + |x|))), from pi where x < 0.
        const Fix x = FromDouble(std::fabs(a), n), one = Whole(1, n);
        const Fix v = MultiplySmall(AtanOfRatio(SquareRoot(Subtract(one, x)), SquareRoot(Add(one, x))), 2);
        return a < 0.0 ? Subtract(Pi(n), v) : v;
    }
    case Fn::kAtan: {
        const Fix v = AtanOfRatio(FromDouble(std::fabs(a), n), Whole(1, n));
        return a < 0.0 ? Negate(v) : v;
    }
    case Fn::kAtan2: {
        uint64_t my = 0, mx = 0;
        int py = 0, px = 0;
        Decompose(a, &my, &py);
        Decompose(b, &mx, &px);
        const int ly = py + 63 - __builtin_clzll(my), lx = px + 63 - __builtin_clzll(mx);  // leading bits
        if (ly - lx < -60 && b > 0.0) {
            // A tiny q = |a / b| = rho 2^d, rho in (1/2, 2): atan q = q (1 -
            // q^2/3 + ...) worked out relative to q, whose last terms lie
            // thousands of bits below it.
            const int d = ly - lx;
            const Fix rho = Divide(FromScaled(my, py - ly, n), FromScaled(mx, px - lx, n));
            const Fix z = ShiftRight(Multiply(rho, rho), -2 * d);
            Fix term = Whole(1, n), sum = term;
            for (uint64_t k = 1; !IsZero(term); ++k) {
                term = Multiply(term, z);
                const Fix t = DivideSmall(term, 2 * k + 1);
                sum = (k & 1) ? Subtract(sum, t) : Add(sum, t);
            }
            *scale = d;
            const Fix v = Multiply(rho, sum);
            return a < 0.0 ? Negate(v) : v;
        }
        // The angle of (b, a), both scaled so that the larger lies in [1, 2).
        const int shift = -std::max(ly, lx);
        const Fix y = FromScaled(my, py + shift, n), x = FromScaled(mx, px + shift, n);
        Fix v = AtanOfRatio(y, x);
        if (b < 0.0) v = Subtract(Pi(n), v);
        return a < 0.0 ? Negate(v) : v;
    }
    }
    return Zero(n);
}

// Fraction bits that put 2^-bits of the value's own size within the first try:
// the smaller the result, the more.
int FirstBits(Fn fn, double a, double b) {
    int ea = 0, eb = 0;
    std::frexp(a, &ea);
    std::frexp(b, &eb);
    int below = 0;
    switch (fn) {
    case Fn::kSin:
    case Fn::kTan:
    case Fn::kAsin:
    case Fn::kAtan: below = std::max(0, -ea); break;
    case Fn::kAtan2: below = std::min(60, std::max(0, eb - ea)); break;
    case Fn::kLog:
    case Fn::kLog10:
        // log near 1 is about x - 1
        below = (a > 0.5 && a < 2.0) ? 60 : 0;
        break;
    case Fn::kAcos:
    case Fn::kCos:
    case Fn::kExp:
    case Fn::kPow: below = 0; break;
    }
    return 192 + below;
}

}  // namespace

double Round(Fn fn, double a, double b, int bits, int minUnit) {
    if (fn == Fn::kPow) {
        uint64_t s = 0;
        int64_t e = 0;
        if (PowExact(std::fabs(a), b, &s, &e)) return RoundExact(s, e, bits, minUnit);
    }
    double out = 0.0;
    int fraction = FirstBits(fn, a, b);
    for (;;) {
        const int n = std::min(kMaxLimbs - 4, 1 + (fraction + 63) / 64);
        int64_t scale = 0;
        const Fix v = Evaluate(fn, a, b, n, &scale);
        if (RoundFix(v, scale, bits, minUnit, &out)) return out;
        if (n >= kMaxLimbs - 4) {
            // Past four thousand bits: no argument of a double comes this close.
            return std::ldexp(ToDouble(v), static_cast<int>(scale));
        }
        fraction *= 2;
    }
}

}  // namespace crmath_wide
