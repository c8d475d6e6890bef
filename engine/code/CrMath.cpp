// Routines of CrMath.h, each in up to three steps. A fast path evaluates
// the function in double with a double-double head (a value as the
// unevaluated sum hi + lo of two doubles) to within about 2^-65 of it, and
// keeps its rounding where a cheap test shows the error cannot reach a
// midpoint between two results: all but a few arguments in a thousand.
// The rest take the double-double kernels, within about 2^-95, rounded
// under the same test; what is still too near a midpoint is settled in more
// bits by CrMathWide.h. Products are split by Dekker's method, so nothing
// needs a fused multiply-add, and the constants (tables of 2^(j/64),
// log(i/64), log(i/128), atan(j/64), sin and cos of i/256, the series'
// coefficients, pi/2 in parts and 1280 bits of 2/pi for the reduction of
// huge angles) were computed in 300- to 400-bit arithmetic. The float forms
// have kernels of their own in double, rounded once to float, with the
// double-double value and then the wide one behind them the same way.
#include "engine/code/CrMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/code/CrMathBits.h"
#include "engine/code/CrMathWide.h"

namespace {

using crmath_bits::Bits;
using crmath_bits::FromBits;
using crmath_bits::Signalling;
using crmath_wide::Fn;

struct DD {
    double hi, lo;
};

inline DD TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b| or a == 0.
inline DD FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo with hi of 26 bits, for exact partial products (|a| < 2^995).
inline void Split(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

// The product's rounding and its exact error.
inline DD TwoProd(double a, double b) {
    const double p = a * b;
    double ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline DD Neg(DD a) { return {-a.hi, -a.lo}; }

inline DD Add(DD a, DD b) {
    DD s = TwoSum(a.hi, b.hi);
    const DD t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = FastTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return FastTwoSum(s.hi, s.lo);
}

inline DD Add(DD a, double b) {
    DD s = TwoSum(a.hi, b);
    s.lo += a.lo;
    return FastTwoSum(s.hi, s.lo);
}

inline DD Mul(DD a, DD b) {
    DD p = TwoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return FastTwoSum(p.hi, p.lo);
}

inline DD Mul(DD a, double b) {
    DD p = TwoProd(a.hi, b);
    p.lo += a.lo * b;
    return FastTwoSum(p.hi, p.lo);
}

inline DD Div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = Add(a, Neg(Mul(b, q1)));
    const double q2 = r.hi / b.hi;
    r = Add(r, Neg(Mul(b, q2)));
    const double q3 = r.hi / b.hi;
    return Add(FastTwoSum(q1, q2), q3);
}

inline DD Sqrt(DD a) {
    if (a.hi <= 0.0) return {0.0, 0.0};
    const double s = std::sqrt(a.hi);
    const DD e = Add(a, Neg(TwoProd(s, s)));
    return FastTwoSum(s, e.hi / (2.0 * s));
}

// The C library's NaN for an argument outside a function's domain: what
// x86's invalid operations give (0/0, inf - inf), or the positive one where
// the library's error handler makes it (log10, asin, acos).
const double kInvalid = FromBits(0xFFF8000000000000ull);
const double kInvalidPositive = FromBits(0x7FF8000000000000ull);
constexpr double kInfinity = HUGE_VAL;

// a's NaN where it is one, else b's, quieted (x + y leaves the choice to the
// operands' order, which the compiler may swap).
inline double FirstNaN(double a, double b) { return std::isnan(a) ? a + a : b + b; }

// The double-double kernels' error, a share of the value: they come within
// about 2^-95; the rounding test takes some room over that.
constexpr double kKernelError = 0x1p-88;

// Whether (v.hi + v.lo) 2^k, v normalised and within rel |v| of the value,
// rounds to one result with `bits` significant bits (smallest unit
// 2^minUnit) wherever the value lies in that interval; that result in *out.
bool RoundDD(DD v, int k, double rel, int bits, int minUnit, double* out) {
    if (v.hi == 0.0) {
        *out = v.hi;
        return v.lo == 0.0;
    }
    int lead = std::ilogb(v.hi) + k;
    // Just below a power of two the units are half as large.
    if (v.lo != 0.0 && (v.lo < 0.0) != (v.hi < 0.0) && (Bits(v.hi) & 0x000FFFFFFFFFFFFFull) == 0) lead -= 1;
    const int unit = std::max(lead - (bits - 1), minUnit);
    // Scaled so that the unit is 1; h - n is exact.
    const double h = std::ldexp(v.hi, k - unit), l = std::ldexp(v.lo, k - unit);
    double n = std::nearbyint(h);
    double d = (h - n) + l;
    if (d > 0.5) {
        n += 1.0;
        d -= 1.0;
    } else if (d < -0.5) {
        n -= 1.0;
        d += 1.0;
    }
    // d's own rounding is below 2^-53.
    const double err = rel * std::fabs(h) + 0x1p-50;
    if (!(err < 0.5 - std::fabs(d))) return false;
    *out = std::ldexp(n, unit);
    return true;
}

// The result of a kernel's v 2^k for one of double's functions: rounded
// here, or else by the wide evaluation of fn at (a, b).
double Finish(DD v, int k, double rel, Fn fn, double a, double b = 0.0) {
    double out = 0.0;
    if (RoundDD(v, k, rel, 53, -1074, &out)) return out;
    return crmath_wide::Round(fn, a, b, 53, -1074);
}

// The same for float's, from the double-double value.
float FinishFloat(DD v, Fn fn, double a, double b = 0.0) {
    double out = 0.0;
    if (!RoundDD(v, 0, kKernelError, 24, -149, &out)) out = crmath_wide::Round(fn, a, b, 24, -149);
    return static_cast<float>(out);
}

// A float kernel's double v, within 2^-47 |v| of the value: its rounding
// to float where that is certain.
bool RoundToFloat(double v, float* out) {
    const double e = std::fabs(v) * 0x1p-47;
    const float lo = static_cast<float>(v - e), hi = static_cast<float>(v + e);
    *out = lo;
    return lo == hi;
}

// ln2/64 in parts of 36, 36 and 53 bits: k times either of the first two is
// exact for |k| < 2^17 (|x| < 746).
constexpr double kLn2By64_1 = 0x1.62e42fefa0000p-7;
constexpr double kLn2By64_2 = 0x1.cf79abc9e0000p-46;
constexpr double kLn2By64_3 = 0x1.d9cc01f97b57ap-85;
constexpr double k64ByLn2 = 0x1.71547652b82fep+6;
// 2^(j/64)
constexpr DD kTwoToJBy64[64] = {
    {0x1.0000000000000p+0, 0x0.0p+0}, {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55}, {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54}, {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54}, {0x1.1429aaea92de0p+0, -0x1.32fbf9af1369ep-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55}, {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54}, {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54}, {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55}, {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55}, {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54}, {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55}, {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59}, {0x1.486a2b5c13cd0p+0, 0x1.3c1a3b69062f0p-56},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56}, {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55}, {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54}, {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54}, {0x1.6623882552225p+0, -0x1.bb60987591c34p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54}, {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55}, {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55}, {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54}, {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54}, {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57}, {0x1.97d829fde4e50p+0, -0x1.d185b7c1b85d1p-54},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56}, {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54}, {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54}, {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56}, {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55}, {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56}, {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55}, {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54}, {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54}, {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6b0p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54}, {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55},
};
// expm1's series: 1/n! for n = 1..5 in double-double, 6..11 in double.
constexpr DD kExpHead[5] = {
    {0x1.0000000000000p+0, 0x0.0p+0}, {0x1.0000000000000p-1, 0x0.0p+0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57}, {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
};
constexpr double kExpTail[6] = {
    0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-16, 0x1.71de3a556c734p-19,
    0x1.27e4fb7789f5cp-22, 0x1.ae64567f544e4p-26,
};
// ln2 in parts of 42, 42 and 53 bits: e times either of the first two is
// exact for |e| < 2^11.
constexpr double kLn2_1 = 0x1.62e42fefa3800p-1;
constexpr double kLn2_2 = 0x1.ef35793c76800p-45;
constexpr double kLn2_3 = -0x1.9ff0342542fc3p-90;
// log(i/64) for i = 45..91
constexpr DD kLogTable[47] = {
    {-0x1.68ac83e9c6a14p-2, -0x1.a64eadd740178p-58}, {-0x1.522ae0738a3d8p-2, 0x1.8f7e9b38a6979p-57},
    {-0x1.3c25277333184p-2, 0x1.2ad27e50a8ec6p-56}, {-0x1.269621134db92p-2, -0x1.e0efadd9db02bp-56},
    {-0x1.1178e8227e47cp-2, 0x1.0e63a5f01c691p-57}, {-0x1.f991c6cb3b379p-3, -0x1.f665066f980a2p-57},
    {-0x1.d1037f2655e7bp-3, -0x1.60629242471a2p-57}, {-0x1.a93ed3c8ad9e3p-3, -0x1.bcafa9de97203p-57},
    {-0x1.823c16551a3c2p-3, 0x1.1232ce70be781p-57}, {-0x1.5bf406b543db2p-3, 0x1.1f5b44c0df7e7p-61},
    {-0x1.365fcb0159016p-3, -0x1.7d411a5b944adp-58}, {-0x1.1178e8227e47cp-3, 0x1.0e63a5f01c691p-58},
    {-0x1.da727638446a2p-4, -0x1.401fa71733019p-58}, {-0x1.9335e5d594989p-4, 0x1.478a85704ccb7p-58},
    {-0x1.4d3115d207eacp-4, -0x1.769f42c7842ccp-58}, {-0x1.08598b59e3a07p-4, 0x1.dd7009902bf32p-58},
    {-0x1.894aa149fb343p-5, -0x1.a8be97660a23dp-60}, {-0x1.0415d89e74444p-5, -0x1.c05cf1d753622p-59},
    {-0x1.0205658935847p-6, -0x1.27c8e8416e71fp-60}, {0x0.0p+0, 0x0.0p+0},
    {0x1.fc0a8b0fc03e4p-7, -0x1.83092c59642a1p-62}, {0x1.f829b0e783300p-6, 0x1.33e3f04f1ef23p-60},
    {0x1.77458f632dcfcp-5, 0x1.18d3ca87b9296p-59}, {0x1.f0a30c01162a6p-5, 0x1.85f325c5bbacdp-59},
    {0x1.341d7961bd1d1p-4, -0x1.b599f227becbbp-58}, {0x1.6f0d28ae56b4cp-4, -0x1.906d99184b992p-58},
    {0x1.a926d3a4ad563p-4, 0x1.942f48aa70ea9p-58}, {0x1.e27076e2af2e6p-4, -0x1.61578001e0162p-60},
    {0x1.0d77e7cd08e59p-3, 0x1.9a5dc5e9030acp-57}, {0x1.29552f81ff523p-3, 0x1.301771c407dbfp-57},
    {0x1.44d2b6ccb7d1ep-3, 0x1.9f4f6543e1f88p-57}, {0x1.5ff3070a793d4p-3, -0x1.bc60efafc6f6ep-58},
    {0x1.7ab890210d909p-3, 0x1.be36b2d6a0608p-59}, {0x1.9525a9cf456b4p-3, 0x1.d904c1d4e2e26p-57},
    {0x1.af3c94e80bff3p-3, -0x1.398cff3641985p-58}, {0x1.c8ff7c79a9a22p-3, -0x1.4f689f8434012p-57},
    {0x1.e27076e2af2e6p-3, -0x1.61578001e0162p-59}, {0x1.fb9186d5e3e2bp-3, -0x1.caaae64f21acbp-57},
    {0x1.0a324e27390e3p-2, 0x1.7dcfde8061c03p-56}, {0x1.1675cababa60ep-2, 0x1.ce63eab883717p-61},
    {0x1.22941fbcf7966p-2, -0x1.76f5eb09628afp-56}, {0x1.2e8e2bae11d31p-2, -0x1.8f4cdb95ebdf9p-56},
    {0x1.3a64c556945eap-2, -0x1.c68651945f97cp-57}, {0x1.4618bc21c5ec2p-2, 0x1.f42decdeccf1dp-56},
    {0x1.51aad872df82dp-2, 0x1.3927ac19f55e3p-59}, {0x1.5d1bdbf5809cap-2, 0x1.4236383dc7fe1p-56},
    {0x1.686c81e9b14afp-2, -0x1.ddea0f7f58e3dp-57},
};
// atanh's series after its first term: 1/3 and 1/5 in double-double, 1/7..1/13 in double.
constexpr DD kAtanhHead[2] = {
    {0x1.5555555555555p-2, 0x1.5555555555555p-56}, {0x1.999999999999ap-3, -0x1.999999999999ap-57},
};
constexpr double kAtanhTail[4] = {
    0x1.2492492492492p-3, 0x1.c71c71c71c71cp-4, 0x1.745d1745d1746p-4, 0x1.3b13b13b13b14p-4,
};
// pi/2 in parts of 33 bits and a last of 53.
constexpr double kPiBy2_1 = 0x1.921fb54400000p+0;
constexpr double kPiBy2_2 = 0x1.0b4611a600000p-34;
constexpr double kPiBy2_3 = 0x1.3198a2e000000p-69;
constexpr double kPiBy2_4 = 0x1.b839a25200000p-104;
constexpr double kPiBy2_5 = 0x1.27044533e63a0p-142;
constexpr double k2ByPi = 0x1.45f306dc9c883p-1;
constexpr DD kPiBy4 = {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};
constexpr DD kPiBy2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DD k3PiBy4 = {0x1.2d97c7f3321d2p+1, 0x1.a79394c9e8a0ap-54};
constexpr DD kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
// 2/pi's first 1408 bits.
constexpr uint32_t kTwoByPiBits[44] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041,
    0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C,
    0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484, 0xE99C7026, 0xB45F7E41,
    0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D,
    0x7527BAC7, 0xEBE5F17B, 0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08,
    0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D, 0xA9E39161, 0x5EE61B08,
    0x6599855F, 0x14A06840,
};
// sin's series: (-1)^k/(2k+1)! for k = 1..7 in double-double, 8..14 in double.
constexpr DD kSinHead[7] = {
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},
};
constexpr double kSinTail[7] = {
    0x1.952c77030ad4ap-49, -0x1.2f49b46814157p-57, 0x1.71b8ef6dcf572p-66, -0x1.761b41316381ap-75,
    0x1.3f3ccdd165fa9p-84, -0x1.d1ab1c2dccea3p-94, 0x1.259f98b4358adp-103,
};
// cos's series: (-1)^k/(2k)! for k = 1..8 in double-double, 9..15 in double.
constexpr DD kCosHead[8] = {
    {-0x1.0000000000000p-1, 0x0.0p+0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
};
constexpr double kCosTail[7] = {
    -0x1.6827863b97d97p-53, 0x1.e542ba4020225p-62, -0x1.0ce396db7f853p-70, 0x1.f2cf01972f578p-80,
    -0x1.88e85fc6a4e5ap-89, 0x1.0a18a2635085dp-98, -0x1.3932c5047d60ep-108,
};
// atan(j/64) for j = 0..64
constexpr DD kAtanTable[65] = {
    {0x0.0p+0, 0x0.0p+0}, {0x1.fff555bbb729bp-7, -0x1.220c39d4dff50p-61},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60}, {0x1.7fb818430da2ap-5, -0x1.86ef8f794f105p-63},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60}, {0x1.3f59f0e7c559dp-4, 0x1.ac4ce285df847p-58},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58}, {0x1.be39ebe6f07c3p-4, 0x1.f7b8f29a05987p-58},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59}, {0x1.1e1fafb043727p-3, -0x1.b485914dacf8cp-59},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57}, {0x1.5c9811e3ec26ap-3, -0x1.054ab2c010f3dp-58},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58}, {0x1.9a6a8e96c8626p-3, 0x1.cf601e7b4348ep-59},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61}, {0x1.d77d5df205736p-3, 0x1.c648d1534597ep-57},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57}, {0x1.09dc597d86362p-2, 0x1.62e47390cb865p-56},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57}, {0x1.278372057ef46p-2, -0x1.077cdd36dfc81p-56},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57}, {0x1.44aa436c2af0ap-2, -0x1.5d5e43c55b3bap-56},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57}, {0x1.614840309cfe2p-2, -0x1.a725715711f00p-56},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56}, {0x1.7d5604b63b3f7p-2, 0x1.69c885c2b249ap-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56}, {0x1.98cd5454d6b18p-2, 0x1.9e6c988fd0a77p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56}, {0x1.b3a911da65c6cp-2, 0x1.ae187b1ca5040p-56},
    {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56}, {0x1.cde53432c1351p-2, -0x1.a2cfa4418f1adp-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56}, {0x1.e77eb7f175a34p-2, 0x1.0e53dc1bf3435p-56},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57}, {0x1.0039c73c1a40cp-1, -0x1.b32c949c9d593p-55},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56}, {0x1.0c6145b5b43dap-1, 0x1.974fa13b5404fp-58},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58}, {0x1.1835a88be7c13p-1, 0x1.c621cec00c301p-55},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58}, {0x1.23b71e2cc9e6ap-1, 0x1.c421c9f38224ep-57},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56}, {0x1.2ee628406cbcap-1, 0x1.c5d5e9ff0cf8dp-55},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55}, {0x1.39c391cd4171ap-1, -0x1.2304331d8bf46p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56}, {0x1.445065b795b56p-1, -0x1.f76d0163f79c8p-56},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56}, {0x1.4e8de5bb6ec04p-1, 0x1.4a33dbeb3796cp-55},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55}, {0x1.587d81f732fbbp-1, -0x1.5e5c9d8c5a950p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57}, {0x1.6220d115d7b8ep-1, -0x1.2b785350ee8c1p-57},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56}, {0x1.6b798920b3d99p-1, -0x1.a80386188c50ep-55},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56}, {0x1.748978fba8e0fp-1, 0x1.7b2a6165884a1p-59},
    {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55}, {0x1.7d528289fa093p-1, 0x1.560821e2f3aa9p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56}, {0x1.85d69576cc2c5p-1, 0x1.6b66e7fc8b8c3p-57},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55}, {0x1.8e17aa99cc05ep-1, -0x1.ec182ab042f61p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
// atan's series after its first term: -1/3, 1/5, -1/7 in double-double, 1/9..1/17 in double.
constexpr DD kAtanHead[3] = {
    {-0x1.5555555555555p-2, -0x1.5555555555555p-56}, {0x1.999999999999ap-3, -0x1.999999999999ap-57},
    {-0x1.2492492492492p-3, -0x1.2492492492492p-57},
};
constexpr double kAtanTail[5] = {
    0x1.c71c71c71c71cp-4, -0x1.745d1745d1746p-4, 0x1.3b13b13b13b14p-4, -0x1.1111111111111p-4, 0x1.e1e1e1e1e1e1ep-5,
};

// A series in z by Horner's rule, from its highest term down: the tail's
// coefficients, whose terms lie far below the sum, in double (with z's high
// part), then the head's in double-double.
template <size_t H, size_t T>
DD Series(const DD (&head)[H], const double (&tail)[T], DD z) {
    double sum = tail[T - 1];
    for (int n = static_cast<int>(T) - 2; n >= 0; --n) sum = sum * z.hi + tail[n];
    DD p{sum, 0.0};
    for (int n = static_cast<int>(H) - 1; n >= 0; --n) p = Add(Mul(p, z), head[n]);
    return p;
}

// ---------------------------------------------------------------------------
// exp

struct Scaled {
    DD v;  // tj (1 + e), about 0.7 to 1.5
    int k;
    int j;  // tj = 2^(j/64)
    DD e;
};

// exp(t) = v 2^k for |t.hi| <= 746: t = (64k + j) ln2/64 + r with |r| <=
// ln2/128, exp(t) = 2^k 2^(j/64) (1 + expm1(r)).
Scaled ExpKernel(DD t) {
    const double kf = std::nearbyint(t.hi * k64ByLn2);
    const int64_t ki = static_cast<int64_t>(kf);
    const int j = static_cast<int>(ki & 63);
    const int k = static_cast<int>((ki - j) / 64);
    DD r = TwoSum(t.hi, -kf * kLn2By64_1);
    r = Add(r, -kf * kLn2By64_2);
    r = Add(r, t.lo);
    r = Add(r, Neg(TwoProd(kf, kLn2By64_3)));
    // expm1(r): the terms past r^5/5! in double, below 2^-47 of it.
    const DD e = Mul(Series(kExpHead, kExpTail, r), r);
    const DD& tj = kTwoToJBy64[j];
    return {Add(tj, Mul(tj, e)), k, j, e};
}

// ---------------------------------------------------------------------------
// log

// log(x) for a finite x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)], m
// near c = i/64, log(x) = e ln2 + log(c) + 2 atanh((m - c) / (m + c)).
DD LogKernel(double x) {
    int e = 0;
    double m = std::frexp(x, &e) * 2.0;  // [1, 2)
    e -= 1;
    if (m > 0x1.6a09e667f3bcdp+0) {  // sqrt(2)
        m *= 0.5;
        e += 1;
    }
    const int i = static_cast<int>(std::nearbyint(m * 64.0));
    const double c = i * 0x1p-6;
    const DD u = Div(DD{m - c, 0.0}, TwoSum(m, c));
    const DD w = Mul(u, u);
    // 1 + w/3 + w^2/5 + ...: from w^3/7 on in double, below 2^-47 of it.
    const DD p = Add(Mul(Series(kAtanhHead, kAtanhTail, w), w), 1.0);
    DD s = Mul(p, u);
    s = {2.0 * s.hi, 2.0 * s.lo};
    const double ef = e;
    DD a = TwoSum(ef * kLn2_1, ef * kLn2_2);
    a = Add(a, TwoProd(ef, kLn2_3));
    a = Add(a, kLogTable[i - 45]);
    return Add(a, s);
}

// ---------------------------------------------------------------------------
// sine and cosine

struct Reduced {
    DD r;   // |r| <= pi/4 and a little
    int n;  // the quadrant: x = n pi/2 + r (mod 2 pi)
};

// The bits first .. first + 63 of 2/pi, bit 1 weighing 1/2; none before it.
uint64_t TwoByPiBits(int first) {
    const int offset = first - 1;  // bits before the table's first
    uint64_t out = 0;
    for (int b = 0; b < 64; b += 32) {
        const int start = offset + b;  // 32 bits from here
        const int word = start >= 0 ? start / 32 : -((31 - start) / 32);
        const int shift = start - word * 32;  // 0..31
        auto at = [](int w) -> uint64_t {
            return w >= 0 && w < static_cast<int>(sizeof kTwoByPiBits / sizeof kTwoByPiBits[0]) ? kTwoByPiBits[w] : 0;
        };
        const uint64_t both = (at(word) << 32) | at(word + 1);
        out = (out << 32) | ((both << shift) >> 32 & 0xFFFFFFFFu);
    }
    return out;
}

// Payne and Hanek's reduction of a huge x = M 2^E: x 2/pi mod 4 from the
// 256 bits of 2/pi that reach its units and 200 bits below, in integers.
Reduced ReduceHuge(double ax) {
    int ex = 0;
    const double m = std::frexp(ax, &ex);
    const uint64_t mant = static_cast<uint64_t>(std::ldexp(m, 53));
    const int first = ex - 53 - 1;  // the bits before it only add multiples of 4
    uint64_t w[4];
    for (int q = 0; q < 4; ++q) w[q] = TwoByPiBits(first + 64 * q);
    // P = mant W mod 2^256; x 2/pi = P 2^-254 (mod 4).
    uint64_t p[4];
    unsigned __int128 carry = 0;
    for (int q = 3; q >= 0; --q) {
        carry += static_cast<unsigned __int128>(mant) * w[q];
        p[q] = static_cast<uint64_t>(carry);
        carry >>= 64;
    }
    int n = static_cast<int>(p[0] >> 62);
    p[0] &= (uint64_t{1} << 62) - 1;
    bool negative = false;
    if (p[0] >> 61) {  // the fraction is half or more: the next quadrant, minus what is left
        n += 1;
        negative = true;
        // 2^254 - F, within the 254 bits
        uint64_t borrow = 1;
        for (int q = 3; q >= 0; --q) {
            const uint64_t v = ~p[q] + borrow;
            borrow = (borrow && v == 0) ? 1 : 0;
            p[q] = v;
        }
        p[0] &= (uint64_t{1} << 62) - 1;
    }
    // The fraction F 2^-254 in double-double, smallest 32-bit parts first.
    DD f{0.0, 0.0};
    for (int q = 3; q >= 0; --q) {
        const int base = -62 - 64 * q;  // the weight of p[q]'s lowest bit
        f = Add(f, std::ldexp(static_cast<double>(p[q] & 0xFFFFFFFFu), base));
        f = Add(f, std::ldexp(static_cast<double>(p[q] >> 32), base + 32));
    }
    DD r = Mul(f, kPiBy2);
    if (negative) r = Neg(r);
    return {r, n & 3};
}

Reduced Reduce(double x) {
    const double ax = std::fabs(x);
    Reduced out;
    if (ax <= 0x1.921fb54442d18p-1) {
        return {{x, 0.0}, 0};
    } else if (ax < 0x1.921fb54442d18p+19) {
        // Cody and Waite's: pi/2 in parts of 33 bits, so k of them is exact for k <= 2^19.
        const double kf = std::nearbyint(ax * k2ByPi);
        DD r = TwoSum(ax, -kf * kPiBy2_1);
        r = Add(r, -kf * kPiBy2_2);
        r = Add(r, -kf * kPiBy2_3);
        r = Add(r, -kf * kPiBy2_4);
        r = Add(r, Neg(TwoProd(kf, kPiBy2_5)));
        out = {r, static_cast<int>(static_cast<int64_t>(kf) & 3)};
    } else {
        out = ReduceHuge(ax);
    }
    if (x < 0.0) {
        out.r = Neg(out.r);
        out.n = (4 - out.n) & 3;
    }
    return out;
}

// sin(r) and cos(r) for |r| <= pi/4 by their series, the terms below 2^-53
// of the sum in double.
DD SinKernel(DD r) {
    const DD z = Mul(r, r);
    return Mul(Add(Mul(Series(kSinHead, kSinTail, z), z), 1.0), r);
}

DD CosKernel(DD r) {
    const DD z = Mul(r, r);
    return Add(Mul(Series(kCosHead, kCosTail, z), z), 1.0);
}

// sin(n pi/2 + r) for |r| <= pi/4: by n mod 4, the sine's or the cosine's
// kernel, negated in the lower half-turn; cos(x) is the sine a quadrant on.
DD SinInQuadrant(DD r, int n) {
    switch (n & 3) {
    case 0: return SinKernel(r);
    case 1: return CosKernel(r);
    case 2: return Neg(SinKernel(r));
    default: return Neg(CosKernel(r));
    }
}

// ---------------------------------------------------------------------------
// arc tangent

// atan(q) for q in [0, 1]: q near c = j/64, atan(q) = atan(c) + atan(t)
// with t = (q - c) / (1 + q c), |t| <= 1/128.
DD AtanKernel(DD q) {
    const int j = static_cast<int>(std::nearbyint(q.hi * 64.0));
    DD t = q;
    if (j > 0) {
        const double c = j * 0x1p-6;
        t = Div(Add(q, -c), Add(Mul(q, c), 1.0));
    }
    const DD w = Mul(t, t);
    const DD p = Add(Mul(Series(kAtanHead, kAtanTail, w), w), 1.0);
    return Add(kAtanTable[j], Mul(p, t));
}

// The angle of (x, y) for x, y >= 0, not both 0, in [0, pi/2].
DD AnglePositive(DD y, DD x) {
    if (y.hi <= x.hi) return AtanKernel(Div(y, x));
    return Add(kPiBy2, Neg(AtanKernel(Div(x, y))));
}

// (1 - x)(1 + x) under the square root, for |x| <= 1.
DD CoSide(double ax) { return Sqrt(Mul(TwoSum(1.0, -ax), TwoSum(1.0, ax))); }

// ---------------------------------------------------------------------------
// the fast paths: each evaluates in double with a double-double head,
// within a stated share of the value, and keeps its result only where the
// rounding test shows that share cannot reach a midpoint; the rest go on to
// the double-double kernels above.

// 2^k for -1022 <= k <= 1023.
inline double PowerOfTwo(int k) { return FromBits(static_cast<uint64_t>(1023 + k) << 52); }

// x = m 2^e with m in [1, 2), for a finite x > 0.
inline double Mantissa(double x, int* e) {
    uint64_t b = Bits(x);
    int shift = 0;
    if (b < 0x0010000000000000ull) {  // subnormal
        b = Bits(x * 0x1p54);
        shift = 54;
    }
    *e = static_cast<int>(b >> 52) - 1023 - shift;
    return FromBits((b & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
}

// hi, with hi = fl(hi + lo) and |hi + lo - value| < eps |hi| + abs (both
// far below half a unit), where that rounds to hi whatever the value: lo
// pushed the error further from hi still rounds back to it.
inline bool Settled(double hi, double lo, double eps, double abs, double* out) {
    // A little over the error, for lo + d's own rounding.
    const double d = (eps * 1.000001 + 0x1p-105) * std::fabs(hi) + abs * 1.000001;
    *out = hi;
    // Both ends: where hi is a power of two the units below it are half
    // those above, and an absolute error beside a tiny hi may reach that far.
    return hi + (lo + std::copysign(d, lo)) == hi && hi + (lo - std::copysign(d, lo)) == hi;
}

// sin(i/256) and cos(i/256) for i = 0..202.
struct SinCosPair {
    DD s, c;
};
constexpr SinCosPair kSinCosTable[203] = {
    {{0x0.0p+0, 0x0.0p+0}, {0x1.0000000000000p+0, 0x0.0p+0}},
    {{0x1.ffffaaaaaeeefp-9, -0x1.2b12b0ce9b237p-65}, {0x1.ffff000015555p-1, 0x1.27d27df7df7bbp-55}},
    {{0x1.fffeaaaaeeeefp-8, -0x1.e45e2ec67b77cp-62}, {0x1.fffc000155552p-1, 0x1.f4a01a0196daep-55}},
    {{0x1.7ffdc00103330p-7, -0x1.15efa2be503dbp-61}, {0x1.fff70006bffe0p-1, -0x1.9984c57e6cfb8p-55}},
    {{0x1.fffaaaaeeeed5p-7, -0x1.2ab639a9f0776p-63}, {0x1.fff000155549fp-1, 0x1.28a28a03a5ef3p-55}},
    {{0x1.3ffacab12d517p-6, 0x1.519b3218acccfp-60}, {0x1.ffe700341529fp-1, -0x1.b3bc25e3e4cb3p-57}},
    {{0x1.7ff7001033255p-6, 0x1.efe2b51527336p-64}, {0x1.ffdc006bff7e6p-1, 0x1.ae6dae86977bdp-55}},
    {{0x1.bff1b57858e83p-6, 0x1.df20c232a4f03p-60}, {0x1.ffcf00c8140e9p-1, -0x1.c3e3e857e2d30p-55}},
    {{0x1.ffeaaaeeee86fp-6, -0x1.cd406fb224ae2p-60}, {0x1.ffc00155527d3p-1, -0x1.3b54492d89b5bp-55}},
    {{0x1.1ff0d03d81efcp-5, 0x1.b74e4aa1f4c7fp-59}, {0x1.ffaf0222ba3bdp-1, -0x1.426013ff0feb7p-57}},
    {{0x1.3feb2b12d45d5p-5, 0x1.4ec54203d1c11p-60}, {0x1.ff9c03414a7bap-1, 0x1.991f4be6c59bfp-57}},
    {{0x1.5fe445fd1660fp-5, 0x1.d7a6e37a23793p-59}, {0x1.ff8704c4021c8p-1, -0x1.d80c59264b631p-57}},
    {{0x1.7fdc01032fba9p-5, -0x1.599bdf46e997ap-59}, {0x1.ff7006bfdf99fp-1, -0x1.8b3b560648d5fp-56}},
    {{0x1.9fd23c2d680dfp-5, -0x1.70b1a2ba5f590p-60}, {0x1.ff57094be0f62p-1, 0x1.780a6d6b9aac9p-55}},
    {{0x1.bfc6d78586dacp-5, 0x1.8e4fd03dbf236p-62}, {0x1.ff3c0c8103a31p-1, 0x1.4856dbddc0e66p-56}},
    {{0x1.dfb9b316f372ap-5, -0x1.b3adb2cd8fe77p-61}, {0x1.ff1f107a44695p-1, 0x1.2552d1d5613d6p-58}},
    {{0x1.ffaaaeeed4edbp-5, -0x1.2d16d32684b69p-59}, {0x1.ff0015549f4d3p-1, 0x1.328387b99426fp-55}},
    {{0x1.0fccd58e190ecp-4, -0x1.ef54e5b79b73cp-58}, {0x1.fedf1b2f0f71dp-1, -0x1.358030423989ep-58}},
    {{0x1.1fc343d808befp-4, -0x1.f3d32e6f3be4fp-58}, {0x1.febc222a8ef9fp-1, 0x1.7934934f54c77p-58}},
    {{0x1.2fb8925ecc920p-4, -0x1.1aceeb6944bb7p-60}, {0x1.fe972a6a16e73p-1, -0x1.9b4127ab3d548p-58}},
    {{0x1.3facb12d1755bp-4, -0x1.921915299468bp-58}, {0x1.fe7034129ef6fp-1, -0x1.cbf4337c96f97p-57}},
    {{0x1.4f9f904ecb8ffp-4, 0x1.6fdd8bf8cda76p-58}, {0x1.fe473f4b1d7d6p-1, 0x1.a001dd2227ed4p-55}},
    {{0x1.5f911fd10b737p-4, -0x1.0184f02be9102p-58}, {0x1.fe1c4c3c873ebp-1, -0x1.5a9c9057c4a02p-60}},
    {{0x1.6f814fc248d1fp-4, -0x1.1e7a14e279b6ap-59}, {0x1.fdef5b11cf45dp-1, -0x1.e833a08634830p-56}},
    {{0x1.7f701032550e4p-4, 0x1.afc2d1800501ap-60}, {0x1.fdc06bf7e6b9bp-1, 0x1.31902b535f8dbp-55}},
    {{0x1.8f5d5132710c4p-4, 0x1.ae29046de7c88p-61}, {0x1.fd8f7f1dbcb07p-1, -0x1.c752ecfaa985bp-55}},
    {{0x1.9f4902d55d1f9p-4, 0x1.2696d7eac1dc1p-58}, {0x1.fd5c94b43e000p-1, -0x1.2e768cb4f92f9p-57}},
    {{0x1.af33152f68f8fp-4, 0x1.3f7698bdd23f1p-58}, {0x1.fd27acee550dbp-1, 0x1.c3f64be936b41p-55}},
    {{0x1.bf1b78568391dp-4, 0x1.e91841dea4cc8p-58}, {0x1.fcf0c800e99b1p-1, 0x1.ea3d786d186acp-57}},
    {{0x1.cf021c624b168p-4, -0x1.f6aedf73fb13fp-62}, {0x1.fcb7e622e090ep-1, 0x1.efee620ded043p-55}},
    {{0x1.dee6f16c1cce6p-4, -0x1.50f8e2fb71673p-59}, {0x1.fc7d078d1bc88p-1, 0x1.075d2447db685p-55}},
    {{0x1.eec9e78f2502bp-4, 0x1.3535175887f66p-60}, {0x1.fc402c7a79d2cp-1, 0x1.f515d61e3b7d1p-56}},
    {{0x1.feaaeee86ee36p-4, -0x1.afcb2bcc6f03bp-59}, {0x1.fc015527d5bd3p-1, 0x1.b68f35094efb8p-55}},
    {{0x1.0744fbcb7a34fp-3, -0x1.35f080b446e47p-57}, {0x1.fbc081d406d54p-1, 0x1.19ca5c619c114p-55}},
    {{0x1.0f3378ddd71d1p-3, 0x1.d8468724f0f9ep-57}, {0x1.fb7db2bfe0695p-1, 0x1.21dadf4f65ab1p-55}},
    {{0x1.1720e6bcd1c11p-3, -0x1.370a768c28cc9p-57}, {0x1.fb38e82e31880p-1, -0x1.cd45c28dde5cfp-56}},
    {{0x1.1f0d3d7afceafp-3, -0x1.6ef95099769a5p-57}, {0x1.faf22263c4bd3p-1, -0x1.52ace133a2769p-58}},
    {{0x1.26f8752c02859p-3, 0x1.99d3f99560e16p-60}, {0x1.faa961a75fcd7p-1, 0x1.154aedc530b90p-55}},
    {{0x1.2ee285e4ab88fp-3, -0x1.e4d0f05dee058p-57}, {0x1.fa5ea641c36f2p-1, 0x1.04da6ed17cc7cp-59}},
    {{0x1.36cb67bae7e52p-3, -0x1.2b58c9385fe0dp-59}, {0x1.fa11f07dab019p-1, 0x1.4c36f0cfac1a2p-55}},
    {{0x1.3eb312c5d66cbp-3, 0x1.47d666b66cb91p-57}, {0x1.f9c340a7cc428p-1, 0x1.c5b6b063b7462p-55}},
    {{0x1.46997f1dccbd6p-3, 0x1.5772779edaa4cp-61}, {0x1.f972970ed7014p-1, 0x1.82d46ff943b09p-55}},
    {{0x1.4e7ea4dc5f27bp-3, 0x1.949db2ac072fcp-58}, {0x1.f91ff40374d01p-1, -0x1.7d03f4d3a9e4cp-57}},
    {{0x1.56627c1c68959p-3, -0x1.c1a626f9f35f9p-57}, {0x1.f8cb57d848b36p-1, -0x1.e28ca6524cc98p-60}},
    {{0x1.5e44fcfa126f3p-3, -0x1.6f443063f89b6p-57}, {0x1.f874c2e1eecf6p-1, -0x1.c6514e1332b16p-55}},
    {{0x1.66261f92dc7f2p-3, 0x1.4732388b03388p-58}, {0x1.f81c3576fc132p-1, -0x1.a210f729d0428p-56}},
    {{0x1.6e05dc05a4d4cp-3, -0x1.32c5c8b81c919p-66}, {0x1.f7c1afeffde24p-1, -0x1.8f55bc47540b1p-56}},
    {{0x1.75e42a72afa53p-3, 0x1.25101dbbe3de1p-57}, {0x1.f76532a779bc3p-1, -0x1.cc2b661f73e17p-56}},
    {{0x1.7dc102fbaf2b5p-3, 0x1.5ab50e23c97c3p-59}, {0x1.f706bdf9ece1cp-1, -0x1.698c80c36dcb4p-55}},
    {{0x1.859c5dc3cb85dp-3, 0x1.bdacb1bb1532ap-58}, {0x1.f6a65245cbf89p-1, 0x1.21006d1ee0324p-55}},
    {{0x1.8d7632efaa944p-3, -0x1.20fa262cbb953p-57}, {0x1.f643efeb82acdp-1, 0x1.6b00ac1fe28acp-56}},
    {{0x1.954e7aa577d22p-3, 0x1.add11e2b03481p-57}, {0x1.f5df974d73509p-1, -0x1.1041b91c41e29p-55}},
    {{0x1.9d252d0cec312p-3, 0x1.9c43d80b1137dp-58}, {0x1.f57948cff6797p-1, 0x1.e3a0d3e03b1d4p-57}},
    {{0x1.a4fa424f55f0fp-3, 0x1.88fc2611aa255p-57}, {0x1.f51104d95a9c8p-1, -0x1.1bc67d4243730p-55}},
    {{0x1.accdb297a0765p-3, -0x1.9883b57d6cdeap-58}, {0x1.f4a6cbd1e3a79p-1, 0x1.13df0edaebb57p-55}},
    {{0x1.b49f76125c1fdp-3, 0x1.697d0c986b191p-60}, {0x1.f43a9e23ca996p-1, -0x1.c057991f742e7p-55}},
    {{0x1.bc6f84edc6199p-3, 0x1.9c1a56a7b0cabp-57}, {0x1.f3cc7c3b3d16ep-1, -0x1.21a3ad28a3494p-57}},
    {{0x1.c43dd759d02eep-3, -0x1.5bcc2e3046626p-63}, {0x1.f35c66865cff8p-1, 0x1.7cda41f3feef8p-55}},
    {{0x1.cc0a6588289a3p-3, -0x1.868d09bc87c6bp-57}, {0x1.f2ea5d753ffedp-1, 0x1.cc4215f56d583p-55}},
    {{0x1.d3d527ac41d38p-3, -0x1.6fa59a447a134p-58}, {0x1.f2766179ef1c7p-1, -0x1.2932f8987bcb6p-57}},
    {{0x1.db9e15fb5a5d0p-3, -0x1.32e20d6cc6fc2p-57}, {0x1.f20073086649fp-1, 0x1.b940416c1984bp-56}},
    {{0x1.e36528ac848dap-3, -0x1.240b73f3963fep-60}, {0x1.f188929693ef2p-1, -0x1.81f656ea94ccfp-55}},
    {{0x1.eb2a57f8ae5a3p-3, -0x1.0be06af572cebp-57}, {0x1.f10ec09c5873bp-1, 0x1.d9072762c1283p-55}},
    {{0x1.f2ed9c1aa91c4p-3, -0x1.6142de810c2b7p-57}, {0x1.f092fd9385c7ep-1, 0x1.750563a9bed86p-59}},
    {{0x1.faaeed4f31577p-3, -0x1.15d88508e32b8p-57}, {0x1.f01549f7deea1p-1, 0x1.d3c1e99e5cafdp-55}},
    {{0x1.013721ea7b3e5p-2, 0x1.10fa1d5106315p-56}, {0x1.ef95a647176b9p-1, -0x1.a2aefc066f251p-55}},
    {{0x1.0515cbf65155cp-2, -0x1.9b8c29dfd8ec7p-56}, {0x1.ef141300d2f26p-1, -0x1.2aa1b08ded372p-55}},
    {{0x1.08f370ec7138ap-2, -0x1.183d7d425e7ecp-57}, {0x1.ee9090a6a4ba0p-1, 0x1.48d59a9171632p-55}},
    {{0x1.0cd00cef36436p-2, -0x1.9fb0a0c93e2b4p-56}, {0x1.ee0b1fbc0f11cp-1, -0x1.bfd2380bbc3b1p-59}},
    {{0x1.10ab9c2204c59p-2, -0x1.843c6295a07bfp-56}, {0x1.ed83c0c682d90p-1, 0x1.8605a9115beaep-57}},
    {{0x1.14861aa94ddebp-2, -0x1.be881b5b615a4p-57}, {0x1.ecfa744d5efa1p-1, -0x1.56d0a4af541d0p-58}},
    {{0x1.185f84aa9359bp-2, -0x1.5486ede74dbb2p-57}, {0x1.ec6f3ad9efe2ap-1, -0x1.0bc0bfbb6aeaap-55}},
    {{0x1.1c37d64c6b876p-2, 0x1.46076fe0dcff4p-56}, {0x1.ebe214f76efa8p-1, -0x1.02f9f12ba543ep-55}},
    {{0x1.200f0bb685180p-2, 0x1.31bdc968ef588p-57}, {0x1.eb53033302187p-1, -0x1.40e3e817e1641p-56}},
    {{0x1.23e52111aaf36p-2, -0x1.4f080334eff18p-56}, {0x1.eac2061bbaf4fp-1, 0x1.2c1d53e94658dp-57}},
    {{0x1.27ba1287c8102p-2, -0x1.0fb418a5581b0p-59}, {0x1.ea2f1e42969b4p-1, -0x1.bd66b6627d017p-55}},
    {{0x1.2b8ddc43eb49fp-2, 0x1.1553899f2d807p-57}, {0x1.e99a4c3a7cd83p-1, -0x1.2264b1bc53ce8p-55}},
    {{0x1.2f607a724b365p-2, 0x1.70f6b47bd3fc4p-56}, {0x1.e90390983fa78p-1, -0x1.28954c7f8dd8fp-55}},
    {{0x1.3331e94049f87p-2, 0x1.e0cb6b40c302cp-56}, {0x1.e86aebf29a9edp-1, 0x1.9397afdbb58a7p-55}},
    {{0x1.370224dc7913dp-2, -0x1.badca2c0c47d0p-57}, {0x1.e7d05ee232573p-1, -0x1.c4621b65d22fbp-55}},
    {{0x1.3ad129769d3d8p-2, 0x1.03d550487839ap-63}, {0x1.e733ea0193d40p-1, -0x1.6428b3546ce13p-55}},
    {{0x1.3e9ef33fb22cbp-2, -0x1.cd85ab33f11b4p-58}, {0x1.e6958ded33e8ep-1, -0x1.a2d4a62b00c99p-59}},
    {{0x1.426b7e69ee697p-2, -0x1.f09c75705c59fp-56}, {0x1.e5f54b436e9d0p-1, 0x1.7eb0fd02fc8bcp-55}},
    {{0x1.4636c728c71a8p-2, -0x1.3e9c8df9261a7p-57}, {0x1.e55322a4868cep-1, -0x1.ff59bf4b08084p-55}},
    {{0x1.4a00c9b0f3d20p-2, 0x1.823ba6bb08eadp-56}, {0x1.e4af14b2a449cp-1, -0x1.68ca02e8a6833p-55}},
    {{0x1.4dc982387258bp-2, -0x1.57b6fc37e14d8p-56}, {0x1.e4092211d5b7ep-1, 0x1.bc7573acc79e9p-56}},
    {{0x1.5190ecf68a77ap-2, 0x1.b357155eef0f3p-56}, {0x1.e3614b680d6a5p-1, -0x1.27793aa015237p-56}},
    {{0x1.55570623d1c18p-2, 0x1.4cdaa70975dbep-59}, {0x1.e2b7915d21fccp-1, 0x1.3149be81a8fd3p-55}},
    {{0x1.591bc9fa2f597p-2, 0x1.7c74bac3fe0cbp-57}, {0x1.e20bf49acd6c1p-1, -0x1.660aec7ef636bp-58}},
    {{0x1.5cdf34b4dfb98p-2, 0x1.7458b493a1d20p-56}, {0x1.e15e75ccac6c3p-1, 0x1.3261811c2a8d6p-55}},
    {{0x1.60a1429078775p-2, 0x1.b1fd80ba89133p-58}, {0x1.e0af15a03dbcep-1, 0x1.fe8e702771ae6p-58}},
    {{0x1.6461efcaec077p-2, -0x1.94dc7178bd734p-56}, {0x1.dffdd4c4e17bep-1, 0x1.51415af290396p-55}},
    {{0x1.682138a38d7f7p-2, -0x1.d889202444aadp-56}, {0x1.df4ab3ebd875ep-1, -0x1.e2d8a7e6736c4p-55}},
    {{0x1.6bdf195b1456ap-2, -0x1.1c05d4d4179b8p-57}, {0x1.de95b3c84374dp-1, 0x1.8b4bf71c7de42p-55}},
    {{0x1.6f9b8e33a0255p-2, 0x1.42bc14ee9da0dp-56}, {0x1.ddded50f228d6p-1, -0x1.e80c8d42ba2bfp-57}},
    {{0x1.73569370bc62bp-2, 0x1.bf3442bdd527ep-56}, {0x1.dd26187754695p-1, 0x1.f16517d83bbcap-56}},
    {{0x1.7710255764214p-2, -0x1.6ead7314bb6cep-57}, {0x1.dc6b7eb995912p-1, 0x1.4b364776dcd35p-58}},
    {{0x1.7ac8402e05c9bp-2, 0x1.a39e39ea9f25cp-56}, {0x1.dbaf08907fb2fp-1, 0x1.9a5395924f2ffp-55}},
    {{0x1.7e7ee03c86d4ep-2, -0x1.b63bcdabf5af2p-56}, {0x1.daf0b6b888e83p-1, 0x1.a249e2b5e5ceap-55}},
    {{0x1.823401cc47836p-2, -0x1.08091b8d964c7p-56}, {0x1.da3089f002f90p-1, -0x1.15b9a62d60141p-55}},
    {{0x1.85e7a12826949p-2, 0x1.8a40e9b5face0p-56}, {0x1.d96e82f71a9dcp-1, 0x1.ff61bd5d2039dp-55}},
    {{0x1.8999ba9c84fbap-2, 0x1.c1fef1753c7bfp-59}, {0x1.d8aaa28fd6bf6p-1, -0x1.d74eb5f28a765p-55}},
    {{0x1.8d4a4a774992fp-2, 0x1.44a02ea766326p-56}, {0x1.d7e4e97e17b4ap-1, -0x1.3b770352bed94p-57}},
    {{0x1.90f94d07e4ce8p-2, 0x1.32c8fb2f2ea25p-56}, {0x1.d71d5887967eep-1, -0x1.516e003d9dd64p-58}},
    {{0x1.94a6be9f546c5p-2, -0x1.69ce13e683f58p-56}, {0x1.d653f073e4040p-1, -0x1.76236434bec37p-55}},
    {{0x1.98529b9027235p-2, -0x1.70c0c231d4808p-56}, {0x1.d588b20c6846ep-1, -0x1.bef54b0f32a77p-55}},
    {{0x1.9bfce02e80510p-2, 0x1.09e39a320b0a4p-56}, {0x1.d4bb9e1c619e0p-1, 0x1.f34bb77858f61p-55}},
    {{0x1.9fa588d01ba55p-2, -0x1.6aa35ae5de16ap-59}, {0x1.d3ecb570e3e87p-1, 0x1.8b4d9843b2bf5p-55}},
    {{0x1.a34c91cc50ccap-2, -0x1.a310e3b50cecdp-58}, {0x1.d31bf8d8d7c06p-1, 0x1.e60dd3089cbddp-56}},
    {{0x1.a6f1f77c1718ap-2, 0x1.e7b0a3486494fp-56}, {0x1.d2496924f9ac7p-1, 0x1.f17673d6927ffp-55}},
    {{0x1.aa95b63a09277p-2, -0x1.6293eb13c0381p-57}, {0x1.d1750727d94f0p-1, 0x1.0d52b1ec1a48ep-55}},
    {{0x1.ae37ca626888ap-2, 0x1.2d294cf918262p-57}, {0x1.d09ed3b5d8937p-1, 0x1.a8d847bc2c5bbp-55}},
    {{0x1.b1d8305321617p-2, -0x1.ae242cb99f519p-56}, {0x1.cfc6cfa52ad9fp-1, 0x1.8b5b5508f2a0dp-55}},
    {{0x1.b576e46bce0e6p-2, 0x1.beb8a2f9cde89p-56}, {0x1.ceecfbcdd4213p-1, 0x1.b682a76d7e904p-60}},
    {{0x1.b913e30dbac43p-2, -0x1.e38ad2f6c3ff1p-56}, {0x1.ce115909a82e5p-1, 0x1.1f139bb31109ap-55}},
    {{0x1.bcaf289be92ddp-2, 0x1.8b06e5fb8daacp-56}, {0x1.cd33e83449b34p-1, 0x1.61068cd16da9fp-57}},
    {{0x1.c048b17b140a3p-2, 0x1.19fe6757e9fa7p-57}, {0x1.cc54aa2b2972ep-1, 0x1.4ee162ba83a98p-57}},
    {{0x1.c3e07a11b2c6ep-2, -0x1.76c26153de447p-57}, {0x1.cb739fcd8563cp-1, -0x1.7e793b55ea6a2p-55}},
    {{0x1.c7767ec7fd19ep-2, -0x1.eb14d1a3d5826p-58}, {0x1.ca90c9fc67d0bp-1, -0x1.46a81485e3462p-57}},
    {{0x1.cb0abc07ee997p-2, -0x1.2d6ebfce7c050p-56}, {0x1.c9ac299aa677fp-1, 0x1.7560844703578p-55}},
    {{0x1.ce9d2e3d4a51fp-2, -0x1.2fc8a12dae298p-57}, {0x1.c8c5bf8ce1a84p-1, 0x1.ab3d1a1590123p-56}},
    {{0x1.d22dd1d59e5a4p-2, -0x1.3a439e78d5440p-57}, {0x1.c7dd8cb9835c3p-1, -0x1.dd23c3aa785f7p-55}},
    {{0x1.d5bca34047661p-2, 0x1.28a44a75fc29cp-56}, {0x1.c6f39208be53bp-1, -0x1.741dbfbaadb42p-55}},
    {{0x1.d9499eee7456bp-2, 0x1.40792a7dee83dp-59}, {0x1.c607d0648d2c1p-1, -0x1.2169fa0e8ce47p-56}},
    {{0x1.dcd4c15329c9ap-2, 0x1.0d4c6e171fd9ap-56}, {0x1.c51a48b8b175ep-1, -0x1.1bbb43b9aa880p-57}},
    {{0x1.e05e06e345a5dp-2, 0x1.0f838535e3a93p-57}, {0x1.c42afbf2b2c93p-1, -0x1.f2a77b07f14e6p-57}},
    {{0x1.e3e56c1582a69p-2, -0x1.0a4821099f88fp-58}, {0x1.c339eb01ddd81p-1, -0x1.caaf5ee82c5c0p-55}},
    {{0x1.e76aed627be4ep-2, 0x1.8937d7fe3f57fp-56}, {0x1.c24716d7437f3p-1, -0x1.4874850e5d927p-56}},
    {{0x1.eaee8744b05f0p-2, -0x1.789b43c9b027dp-58}, {0x1.c1528065b7d50p-1, -0x1.892111312e828p-55}},
    {{0x1.ee703638867dap-2, -0x1.3872f1aaf5cbdp-56}, {0x1.c05c28a1d1369p-1, 0x1.f9a1ac93aee95p-55}},
    {{0x1.f1eff6bc4f97bp-2, 0x1.17212f8a7525cp-56}, {0x1.bf641081e7536p-1, 0x1.b7bd71628a9a1p-55}},
    {{0x1.f56dc5504b742p-2, 0x1.a18434fc65e81p-56}, {0x1.be6a38fe1236ap-1, 0x1.fdab7587b02acp-56}},
    {{0x1.f8e99e76abc97p-2, 0x1.9d950af2d00a3p-58}, {0x1.bd6ea310294f5p-1, 0x1.31bbcc88c109dp-56}},
    {{0x1.fc637eb397bb8p-2, 0x1.d8f507b2ea243p-56}, {0x1.bc714fb3c2766p-1, 0x1.eb19c8a06c310p-56}},
    {{0x1.ffdb628d2f57ap-2, 0x1.f4a992e905b6ap-57}, {0x1.bb723fe630f32p-1, 0x1.72bd2452d0a39p-56}},
    {{0x1.01a8a345c7871p-1, 0x1.a6deb08435ee0p-55}, {0x1.ba7174a6847dep-1, -0x1.defb28953f677p-60}},
    {{0x1.0362939c69955p-1, -0x1.2d8cd78397b01p-55}, {0x1.b96eeef58840ep-1, 0x1.45a3cc78fade0p-58}},
    {{0x1.051b80908da4ap-1, 0x1.f7686b96f8f0ep-57}, {0x1.b86aafd5c1d79p-1, 0x1.a6cc07549db15p-55}},
    {{0x1.06d3686946e5bp-1, 0x1.3f5ae4538ff1bp-55}, {0x1.b764b84b704c2p-1, -0x1.f5848c21b389bp-55}},
    {{0x1.088a496eada47p-1, 0x1.e07780127666dp-56}, {0x1.b65d095c8b12ep-1, 0x1.1d33cb4db26bdp-56}},
    {{0x1.0a4021e9e1001p-1, -0x1.6f643a13914f6p-55}, {0x1.b553a410c104ep-1, 0x1.8ff7947027a15p-58}},
    {{0x1.0bf4f02508a1cp-1, 0x1.da0ced695fe43p-57}, {0x1.b44889717757cp-1, 0x1.b17c0070c2815p-61}},
    {{0x1.0da8b26b5672ep-1, -0x1.a58def0bee909p-55}, {0x1.b33bba89c8948p-1, 0x1.ea6a51d1f6ca9p-55}},
    {{0x1.0f5b670908515p-1, 0x1.a7ed13e5fbb05p-56}, {0x1.b22d3866838c8p-1, -0x1.6e9a5f4ff5b7dp-59}},
    {{0x1.110d0c4b69c3bp-1, 0x1.d918998809981p-55}, {0x1.b11d04162a4c6p-1, 0x1.1dd561efbc0c2p-56}},
    {{0x1.12bda080d5abcp-1, 0x1.d3a97fee7e959p-55}, {0x1.b00b1ea8f10dep-1, -0x1.958d71955fb3fp-55}},
    {{0x1.146d21f8b7f82p-1, 0x1.bf9535e2739a8p-56}, {0x1.aef78930bd275p-1, -0x1.f836279746f94p-56}},
    {{0x1.161b8f038f54ep-1, -0x1.c5ee5cde48178p-58}, {0x1.ade244c123f9fp-1, 0x1.8d3fc4dfa0f9cp-55}},
    {{0x1.17c8e5f2eedb0p-1, 0x1.35e57102e2488p-57}, {0x1.accb526f69de5p-1, 0x1.8fb6a8dd6b6ccp-55}},
    {{0x1.197525197fbefp-1, 0x1.810a2d8e3468ap-57}, {0x1.abb2b352810eep-1, 0x1.db59f6f843f91p-55}},
    {{0x1.1b204acb02fddp-1, -0x1.f190c70cbb5fep-58}, {0x1.aa98688308913p-1, -0x1.b83d607cd5072p-63}},
    {{0x1.1cca555c5309bp-1, -0x1.fc53db3120a83p-58}, {0x1.a97c731b4b1d2p-1, 0x1.1245d6144e0cdp-56}},
    {{0x1.1e7343236574cp-1, 0x1.22a3fa4f41d5ap-56}, {0x1.a85ed4373e02dp-1, 0x1.9be06385ec792p-57}},
    {{0x1.201b12774c9b6p-1, -0x1.d31fe293d1034p-59}, {0x1.a73f8cf4800e8p-1, -0x1.c372ed4bdefbfp-57}},
    {{0x1.21c1c1b0394cfp-1, 0x1.e5b324b23aa31p-58}, {0x1.a61e9e72586afp-1, 0x1.58330e2fd453fp-55}},
    {{0x1.23674f277c73cp-1, 0x1.87167f61285ffp-56}, {0x1.a4fc09d1b5825p-1, -0x1.4cce741fb33a5p-55}},
    {{0x1.250bb93788bbbp-1, 0x1.ea3d02457bccep-56}, {0x1.a3d7d0352bdcfp-1, -0x1.68dbaeca19669p-55}},
    {{0x1.26aefe3bf437cp-1, -0x1.657b40100c3a6p-60}, {0x1.a2b1f2c0f4ff0p-1, 0x1.c9fe748eedc9cp-56}},
    {{0x1.28511c917a067p-1, -0x1.01df1d9a16b70p-55}, {0x1.a18a729aee445p-1, 0x1.95e25736c0357p-60}},
    {{0x1.29f21295fbf51p-1, -0x1.6bd333b0b0cbbp-55}, {0x1.a06150ea97ba3p-1, 0x1.bc4a6cdcbf214p-55}},
    {{0x1.2b91dea88421ep-1, -0x1.fa371db216ab0p-55}, {0x1.9f368ed912f85p-1, -0x1.1d200c5791606p-55}},
    {{0x1.2d307f29469cfp-1, 0x1.ba5fe5f921e0bp-56}, {0x1.9e0a2d9121f73p-1, -0x1.5e7ba2bd64f0ap-56}},
    {{0x1.2ecdf279a3082p-1, 0x1.d3557e0e7e37ep-55}, {0x1.9cdc2e3f25e5cp-1, 0x1.3f99112993f62p-55}},
    {{0x1.306a36fc26359p-1, -0x1.21305ba6473abp-55}, {0x1.9bac92111dfcep-1, 0x1.0ce9c6f353e9ap-55}},
    {{0x1.32054b148bc4fp-1, 0x1.f6b42095a135bp-55}, {0x1.9a7b5a36a6514p-1, 0x1.722cfcc9fa7a9p-55}},
    {{0x1.339f2d27bfc05p-1, -0x1.ddf4717254e6fp-55}, {0x1.994887e0f6a3fp-1, 0x1.0be6cea471d02p-56}},
    {{0x1.3537db9be0367p-1, 0x1.b327e7af040f0p-57}, {0x1.98141c42e1310p-1, 0x1.d1ff80488f08dp-55}},
    {{0x1.36cf54d83ed56p-1, 0x1.6e1f20c8b5b7dp-57}, {0x1.96de1890d17cep-1, 0x1.caa25dc8e6991p-55}},
    {{0x1.386597456282bp-1, -0x1.10fada93b07a8p-56}, {0x1.95a67e00cb1fdp-1, -0x1.0befda21f862dp-55}},
    {{0x1.39faa14d08f31p-1, -0x1.cd164b88ce902p-57}, {0x1.946d4dca688fcp-1, 0x1.02c6f2978af1dp-55}},
    {{0x1.3b8e715a2840ap-1, -0x1.97653a7d2f07ap-56}, {0x1.93328926d9e92p-1, -0x1.bb77003600cdap-55}},
    {{0x1.3d2105d8f07fep-1, 0x1.1602a42d4b3d4p-57}, {0x1.91f63150e3b52p-1, -0x1.80bd33fb3df2ep-57}},
    {{0x1.3eb25d36cd53ap-1, -0x1.be570e1570fc0p-58}, {0x1.90b84784ddaf7p-1, -0x1.0feb10ab93b87p-56}},
    {{0x1.404275e2677f7p-1, -0x1.f859aade89fd2p-56}, {0x1.8f78cd00b1899p-1, -0x1.d5d3da9ac3dd3p-58}},
    {{0x1.41d14e4ba6790p-1, 0x1.4608fd287ecf5p-55}, {0x1.8e37c303d9ad1p-1, -0x1.463a4b53d4bf8p-57}},
    {{0x1.435ee4e3b1f86p-1, 0x1.fd05667361565p-55}, {0x1.8cf52acf5ffc0p-1, 0x1.eb45b71ac7cc5p-56}},
    {{0x1.44eb381cf386bp-1, -0x1.3ed6c1e6a5505p-55}, {0x1.8bb105a5dc900p-1, 0x1.863e03e9474c1p-55}},
    {{0x1.4676466b180b9p-1, 0x1.d4f2a623cabd3p-56}, {0x1.8a6b54cb74779p-1, 0x1.754938eccac38p-55}},
    {{0x1.48000e431159fp-1, -0x1.b194a7463ed10p-55}, {0x1.89241985d871fp-1, 0x1.c48d9c413ed84p-55}},
    {{0x1.49888e1b17ba8p-1, 0x1.85f236b9ef692p-56}, {0x1.87db551c43a98p-1, 0x1.cc790421e159ap-58}},
    {{0x1.4b0fc46aab761p-1, 0x1.0da05738cc59cp-61}, {0x1.869108d77a6c6p-1, 0x1.338ffe2bfe9ddp-56}},
    {{0x1.4c95afaa965d9p-1, 0x1.99f87b905eef7p-55}, {0x1.85453601c8e3ep-1, -0x1.8826853e7560ap-57}},
    {{0x1.4e1a4e54ed51bp-1, -0x1.a492f89b7c76ap-55}, {0x1.83f7dde701ca0p-1, -0x1.152cf609bc6e8p-59}},
    {{0x1.4f9d9ee511c85p-1, 0x1.2ed6c74c625f7p-55}, {0x1.82a901d47d1dcp-1, 0x1.7cbb4128c4c1ep-55}},
    {{0x1.511f9fd7b351cp-1, -0x1.5c0e861c48831p-55}, {0x1.8158a31916d5dp-1, -0x1.de8b90b8228dep-57}},
    {{0x1.52a04faad11b6p-1, 0x1.07d7bd78bcb9cp-55}, {0x1.8006c3052d917p-1, 0x1.aa8fb560a8d95p-55}},
    {{0x1.541facddbb724p-1, 0x1.232c28520d391p-56}, {0x1.7eb362eaa1488p-1, 0x1.a1d65a4a5959fp-58}},
    {{0x1.559db5f115436p-1, -0x1.7229f7edd6050p-56}, {0x1.7d5e841cd1f93p-1, 0x1.ba5492fa6d189p-58}},
    {{0x1.571a6966d59b3p-1, 0x1.c843b4d0fb197p-58}, {0x1.7c0827f09e54fp-1, -0x1.c73d6d72aee68p-57}},
    {{0x1.5895c5c24923bp-1, 0x1.b97f22c957c4fp-55}, {0x1.7ab04fbc626b6p-1, 0x1.36a41f9c8150ap-55}},
    {{0x1.5a0fc98813a12p-1, -0x1.d82e2b7d4227bp-55}, {0x1.7956fcd7f6543p-1, -0x1.ab276e9d45ae4p-55}},
    {{0x1.5b88733e316d1p-1, -0x1.077c33cd5e751p-55}, {0x1.77fc309cacd6ep-1, 0x1.a61550088db65p-58}},
    {{0x1.5cffc16bf8f0dp-1, 0x1.96cb370eb578ap-55}, {0x1.769fec655211fp-1, -0x1.827d5cf8c68c5p-57}},
    {{0x1.5e75b29a1c1dfp-1, 0x1.c266e6544ba29p-55}, {0x1.7542318e2a1fap-1, 0x1.da5b28e9eb3b9p-55}},
    {{0x1.5fea4552a9e57p-1, 0x1.0b6cef7ee20b7p-55}, {0x1.73e30174efba1p-1, -0x1.5d3ae3d94ad5fp-57}},
    {{0x1.615d78210faddp-1, -0x1.e3827d0c03315p-56}, {0x1.72825d78d2dd2p-1, -0x1.5c7ee90b400a9p-55}},
    {{0x1.62cf49921ac79p-1, -0x1.edd9855b6241ap-55}, {0x1.712046fa77678p-1, 0x1.425b0a5029c81p-55}},
    {{0x1.643fb833f9e07p-1, -0x1.4a1c5cd0442cdp-57}, {0x1.6fbcbf5bf3ba2p-1, 0x1.eaec3811b3b5dp-55}},
    {{0x1.65aec2963e755p-1, 0x1.126f96b71053cp-55}, {0x1.6e57c800cf55ep-1, 0x1.60286dedbd0a6p-55}},
    {{0x1.671c6749de429p-1, -0x1.57b95de1e1fdfp-55}, {0x1.6cf1624e01782p-1, 0x1.d2f32a51e82e8p-56}},
    {{0x1.6888a4e134b2fp-1, -0x1.6b7d37644d5e6p-55}, {0x1.6b898fa9efb5dp-1, 0x1.15ac786ccf4b2p-56}},
    {{0x1.69f379f0044d7p-1, 0x1.d89d29f8584f8p-55}, {0x1.6a20517c6c950p-1, 0x1.a6fd059b9724cp-55}},
    {{0x1.6b5ce50b7821ap-1, -0x1.5d5158f702e0fp-57}, {0x1.68b5a92eb6253p-1, -0x1.9a91ad985f89cp-55}},
};

// sin r or cos r (cosine) for |r.hi| <= pi/4 and a little: r = c + d with
// c = i/256, by the table's sin c and cos c and the series of d, |d| <=
// 1/512, within 2^-68 of the value (the series' rounding against d's terms).
inline DD FastSinCos(DD r, bool cosine) {
    const bool negative = r.hi < 0.0;
    const double rh = std::fabs(r.hi), rl = negative ? -r.lo : r.lo;
    const int i = static_cast<int>(rh * 256.0 + 0.5);
    const double dh = rh - i * 0x1p-8, dl = rl;  // exact
    const double z = dh * dh;
    // sin d - d and cos d - 1
    const double st = dh * z * (kSinHead[0].hi + z * (kSinHead[1].hi + z * kSinHead[2].hi));
    const double ct = z * (kCosHead[0].hi + z * (kCosHead[1].hi + z * kCosHead[2].hi)) - dh * dl;
    const SinCosPair& t = kSinCosTable[i];
    // sin(c + d) = S + C d + (S (cos d - 1) + C (sin d - d)), and
    // cos(c + d) = C - S d + (C (cos d - 1) - S (sin d - d)).
    const DD a = cosine ? t.c : t.s;
    const DD b = cosine ? Neg(t.s) : t.c;
    const DD p = TwoProd(b.hi, dh);
    const DD sum = TwoSum(a.hi, p.hi);
    const double low = sum.lo + p.lo + a.lo + (b.hi * dl + b.lo * dh) + (a.hi * ct + b.hi * st);
    DD v = FastTwoSum(sum.hi, low);
    if (negative && !cosine) v = Neg(v);
    return v;
}

// x = n pi/2 + r for |x| < 2^19 pi/2: Cody and Waite's parts of pi/2, the
// first two exact, within 2^-100 of r whatever its size.
inline DD FastReduce(double x, int* n) {
    const double kf = std::nearbyint(x * k2ByPi);
    *n = static_cast<int>(static_cast<int64_t>(kf) & 3);
    DD r = TwoSum(x - kf * kPiBy2_1, -kf * kPiBy2_2);
    r.lo -= kf * kPiBy2_3;
    r.lo -= kf * kPiBy2_4;
    return TwoSum(r.hi, r.lo);  // r.lo may outgrow a tiny r.hi
}

// Beyond, the double-double reduction, as close.
inline DD ReduceForFast(double x, int* n) {
    if (std::fabs(x) < 0x1.921fb54442d18p+19) return FastReduce(x, n);
    const Reduced red = Reduce(x);
    *n = red.n;
    return red.r;
}

// The sine (cosine one quadrant on) of x, |x| >= 2^-27, where the fast path decides.
bool FastSin(double x, bool cosine, double* out) {
    int n = 0;
    DD r{x, 0.0};
    double abs = 0.0;
    if (std::fabs(x) > 0x1.921fb54442d18p-1) {
        r = ReduceForFast(x, &n);
        abs = 0x1p-100;
    }
    if (cosine) n += 1;
    DD v = FastSinCos(r, (n & 1) != 0);
    if (n & 2) v = Neg(v);
    return Settled(v.hi, v.lo, 0x1p-65, abs, out);
}

bool FastTan(double x, double* out) {
    int n = 0;
    DD r{x, 0.0};
    double abs = 0.0;
    if (std::fabs(x) > 0x1.921fb54442d18p-1) {
        r = ReduceForFast(x, &n);
        abs = 0x1p-100;
    }
    // tan = s / c, or -c / s in the odd quadrants.
    DD s = FastSinCos(r, false), c = FastSinCos(r, true);
    if (n & 1) {
        const DD t = s;
        s = Neg(c);
        c = t;
    }
    if (abs != 0.0 && std::fabs(c.hi) < 0x1p-20) return false;  // r's own error as a share
    const double q = s.hi / c.hi;
    const DD qc = TwoProd(q, c.hi);
    const double ql = ((s.hi - qc.hi) - qc.lo + s.lo - q * c.lo) / c.hi;
    const DD v = FastTwoSum(q, ql);
    // r's error moves tan r by 1 + tan^2 r times as much, whatever the
    // quadrant: about r's own error beside a multiple of pi, where tan is
    // tiny, and tan^2 times it beside an odd multiple of pi/2 (|tan| <= 2^20
    // there, by the test above).
    return Settled(v.hi, v.lo, 0x1p-64, abs * (1.0 + v.hi * v.hi) * 1.001, out);
}

// e^t = 2^k 2^(j/64) (1 + expm1(r)) for |t| < 708 or so, t = th + tl,
// within 2^-70 of it, as v 2^k with v in about [0.7, 1.5].
inline DD FastExp(double th, double tl, int* k) {
    const double kf = std::nearbyint(th * k64ByLn2);
    const int64_t ki = static_cast<int64_t>(kf);
    const int j = static_cast<int>(ki & 63);
    *k = static_cast<int>((ki - j) / 64);
    DD r = TwoSum(th - kf * kLn2By64_1, -kf * kLn2By64_2);
    r.lo += tl - kf * kLn2By64_3;
    r = TwoSum(r.hi, r.lo);
    const double x = r.hi;
    // expm1(r) = h + rest: h = x + x^2/2 in double-double, x^2 exact; the
    // rest x^3/3! ... x^7/7! in double, and r's low part.
    const DD xx = TwoProd(x, x);
    const DD h = FastTwoSum(x, 0.5 * xx.hi);
    const double rest = h.lo + 0.5 * xx.lo +
                        x * xx.hi * (kExpHead[2].hi + x * (kExpHead[3].hi + x * (kExpHead[4].hi + x * (kExpTail[0] + x * kExpTail[1])))) +
                        r.lo * (1.0 + x);
    const DD& tj = kTwoToJBy64[j];
    const DD p = TwoProd(tj.hi, h.hi);
    const DD sum = FastTwoSum(tj.hi, p.hi);
    const double low = sum.lo + p.lo + tj.hi * rest + tj.lo * (1.0 + h.hi);
    return FastTwoSum(sum.hi, low);
}

// log(i/128) for i = 90..182.
constexpr DD kFineLogTable[93] = {
    {-0x1.68ac83e9c6a14p-2, -0x1.a64eadd740178p-58}, {-0x1.5d5bddf595f30p-2, 0x1.6541148cbb8a2p-56},
    {-0x1.522ae0738a3d8p-2, 0x1.8f7e9b38a6979p-57}, {-0x1.4718dc271c41bp-2, -0x1.8fb4c14c56eefp-60},
    {-0x1.3c25277333184p-2, 0x1.2ad27e50a8ec6p-56}, {-0x1.314f1e1d35ce4p-2, 0x1.3d69909e5c3dcp-56},
    {-0x1.269621134db92p-2, -0x1.e0efadd9db02bp-56}, {-0x1.1bf99635a6b95p-2, 0x1.12aeb84249223p-57},
    {-0x1.1178e8227e47cp-2, 0x1.0e63a5f01c691p-57}, {-0x1.07138604d5862p-2, -0x1.cdb16ed4e9138p-56},
    {-0x1.f991c6cb3b379p-3, -0x1.f665066f980a2p-57}, {-0x1.e530effe71012p-3, -0x1.2276041f43042p-59},
    {-0x1.d1037f2655e7bp-3, -0x1.60629242471a2p-57}, {-0x1.bd087383bd8adp-3, -0x1.dd355f6a516d7p-60},
    {-0x1.a93ed3c8ad9e3p-3, -0x1.bcafa9de97203p-57}, {-0x1.95a5adcf7017fp-3, -0x1.142c507fb7a3dp-58},
    {-0x1.823c16551a3c2p-3, 0x1.1232ce70be781p-57}, {-0x1.6f0128b756abcp-3, 0x1.8de59c21e166cp-57},
    {-0x1.5bf406b543db2p-3, 0x1.1f5b44c0df7e7p-61}, {-0x1.4913d8333b561p-3, 0x1.0d5604930f135p-58},
    {-0x1.365fcb0159016p-3, -0x1.7d411a5b944adp-58}, {-0x1.23d712a49c202p-3, 0x1.6e38161051d69p-57},
    {-0x1.1178e8227e47cp-3, 0x1.0e63a5f01c691p-58}, {-0x1.fe89139dbd566p-4, 0x1.ac9f4215f9393p-58},
    {-0x1.da727638446a2p-4, -0x1.401fa71733019p-58}, {-0x1.b6ac88dad5b1cp-4, 0x1.0057eed1ca59fp-59},
    {-0x1.9335e5d594989p-4, 0x1.478a85704ccb7p-58}, {-0x1.700d30aeac0e1p-4, 0x1.72566212cdd05p-61},
    {-0x1.4d3115d207eacp-4, -0x1.769f42c7842ccp-58}, {-0x1.2aa04a44717a5p-4, 0x1.d15d38d2fa3f7p-58},
    {-0x1.08598b59e3a07p-4, 0x1.dd7009902bf32p-58}, {-0x1.ccb73cdddb2ccp-5, 0x1.e48fb0500efd4p-59},
    {-0x1.894aa149fb343p-5, -0x1.a8be97660a23dp-60}, {-0x1.466aed42de3eap-5, 0x1.cdd6f7f4a137ep-59},
    {-0x1.0415d89e74444p-5, -0x1.c05cf1d753622p-59}, {-0x1.8492528c8cabfp-6, 0x1.d192d0619fa67p-60},
    {-0x1.0205658935847p-6, -0x1.27c8e8416e71fp-60}, {-0x1.010157588de71p-7, -0x1.46662d417ced0p-62},
    {0x0.0p+0, 0x0.0p+0}, {0x1.fe02a6b106789p-8, -0x1.e44b7e3711ebfp-67},
    {0x1.fc0a8b0fc03e4p-7, -0x1.83092c59642a1p-62}, {0x1.7b91b07d5b11bp-6, -0x1.5b602ace3a510p-60},
    {0x1.f829b0e783300p-6, 0x1.33e3f04f1ef23p-60}, {0x1.39e87b9febd60p-5, -0x1.5bfa937f551bbp-59},
    {0x1.77458f632dcfcp-5, 0x1.18d3ca87b9296p-59}, {0x1.b42dd711971bfp-5, -0x1.eb9759c130499p-60},
    {0x1.f0a30c01162a6p-5, 0x1.85f325c5bbacdp-59}, {0x1.16536eea37ae1p-4, -0x1.79da3e8c22cdap-60},
    {0x1.341d7961bd1d1p-4, -0x1.b599f227becbbp-58}, {0x1.51b073f06183fp-4, 0x1.a49e39a1a8be4p-58},
    {0x1.6f0d28ae56b4cp-4, -0x1.906d99184b992p-58}, {0x1.8c345d6319b21p-4, -0x1.4a697ab3424a9p-61},
    {0x1.a926d3a4ad563p-4, 0x1.942f48aa70ea9p-58}, {0x1.c5e548f5bc743p-4, 0x1.5d617ef8161b1p-60},
    {0x1.e27076e2af2e6p-4, -0x1.61578001e0162p-60}, {0x1.fec9131dbeabbp-4, -0x1.5746b9981b36cp-58},
    {0x1.0d77e7cd08e59p-3, 0x1.9a5dc5e9030acp-57}, {0x1.1b72ad52f67a0p-3, 0x1.483023472cd74p-58},
    {0x1.29552f81ff523p-3, 0x1.301771c407dbfp-57}, {0x1.371fc201e8f74p-3, 0x1.de6cb62af18a0p-58},
    {0x1.44d2b6ccb7d1ep-3, 0x1.9f4f6543e1f88p-57}, {0x1.526e5e3a1b438p-3, -0x1.746ff8a470d3ap-57},
    {0x1.5ff3070a793d4p-3, -0x1.bc60efafc6f6ep-58}, {0x1.6d60fe719d21dp-3, -0x1.caae268ecd179p-57},
    {0x1.7ab890210d909p-3, 0x1.be36b2d6a0608p-59}, {0x1.87fa06520c911p-3, -0x1.bf7fdbfa08d9ap-57},
    {0x1.9525a9cf456b4p-3, 0x1.d904c1d4e2e26p-57}, {0x1.a23bc1fe2b563p-3, 0x1.93711b07a998cp-59},
    {0x1.af3c94e80bff3p-3, -0x1.398cff3641985p-58}, {0x1.bc286742d8cd6p-3, 0x1.4fce744870f55p-58},
    {0x1.c8ff7c79a9a22p-3, -0x1.4f689f8434012p-57}, {0x1.d5c216b4fbb91p-3, 0x1.6e443597e4d40p-57},
    {0x1.e27076e2af2e6p-3, -0x1.61578001e0162p-59}, {0x1.ef0adcbdc5936p-3, 0x1.48637950dc20dp-57},
    {0x1.fb9186d5e3e2bp-3, -0x1.caaae64f21acbp-57}, {0x1.0402594b4d041p-2, -0x1.28ec217a5022dp-57},
    {0x1.0a324e27390e3p-2, 0x1.7dcfde8061c03p-56}, {0x1.1058bf9ae4ad5p-2, 0x1.89fa0ab4cb31dp-58},
    {0x1.1675cababa60ep-2, 0x1.ce63eab883717p-61}, {0x1.1c898c16999fbp-2, -0x1.0e5c62aff1c44p-60},
    {0x1.22941fbcf7966p-2, -0x1.76f5eb09628afp-56}, {0x1.2895a13de86a3p-2, 0x1.7ad24c13f040ep-56},
    {0x1.2e8e2bae11d31p-2, -0x1.8f4cdb95ebdf9p-56}, {0x1.347dd9a987d55p-2, -0x1.4dd4c580919f8p-57},
    {0x1.3a64c556945eap-2, -0x1.c68651945f97cp-57}, {0x1.404308686a7e4p-2, -0x1.0bcfb6082ce6dp-56},
    {0x1.4618bc21c5ec2p-2, 0x1.f42decdeccf1dp-56}, {0x1.4be5f957778a1p-2, -0x1.259b35b04813dp-57},
    {0x1.51aad872df82dp-2, 0x1.3927ac19f55e3p-59}, {0x1.5767717455a6cp-2, 0x1.526adb283660cp-56},
    {0x1.5d1bdbf5809cap-2, 0x1.4236383dc7fe1p-56}, {0x1.62c82f2b9c795p-2, 0x1.7b7af915300e5p-57},
    {0x1.686c81e9b14afp-2, -0x1.ddea0f7f58e3dp-57},
};

// log x for a finite x > 0 within 2^-68 of it, as LogKernel's but with a
// table twice as fine and the atanh series in double after its first term.
inline DD FastLog(double x) {
    int e = 0;
    double m = Mantissa(x, &e);  // [1, 2)
    if (m > 0x1.6a09e667f3bcdp+0) {
        m *= 0.5;
        e += 1;
    }
    const int i = static_cast<int>(m * 128.0 + 0.5);
    const double c = i * 0x1p-7;
    const double f = m - c;  // exact
    const DD den = TwoSum(m, c);
    const double uh = f / den.hi;
    const DD ud = TwoProd(uh, den.hi);
    const double ul = ((f - ud.hi) - ud.lo - uh * den.lo) / den.hi;
    const double w = uh * uh;
    // 2 atanh(u) - 2u: 2u^3/3 + ... + 2u^9/9
    const double tail =
        2.0 * uh * w * (kAtanhHead[0].hi + w * (kAtanhHead[1].hi + w * (kAtanhTail[0] + w * kAtanhTail[1])));
    const double ef = e;
    const DD& lc = kFineLogTable[i - 90];
    const DD a = TwoSum(ef * kLn2_1, lc.hi);
    const DD b = TwoSum(a.hi, 2.0 * uh);
    const double low = a.lo + b.lo + ef * kLn2_2 + (ef * kLn2_3 + lc.lo) + 2.0 * ul + tail;
    return FastTwoSum(b.hi, low);
}

// atan q for q = qh + ql in [0, 1] and a little, within 2^-66 of it: atan c
// from the table for c = j/64, and the series of t = (q - c) / (1 + q c).
inline DD FastAtan(double qh, double ql) {
    const int j = static_cast<int>(qh * 64.0 + 0.5);
    const double c = j * 0x1p-6;
    const double nh = qh - c;  // exact
    const DD m = TwoProd(qh, c);
    DD den = FastTwoSum(1.0, m.hi);
    den.lo += m.lo + ql * c;
    const double th = nh / den.hi;
    const DD td = TwoProd(th, den.hi);
    const double tl = ((nh - td.hi) - td.lo + ql - th * den.lo) / den.hi;
    const double z = th * th;
    const double tail = th * z * (kAtanHead[0].hi + z * (kAtanHead[1].hi + z * (kAtanHead[2].hi + z * kAtanTail[0]))) - z * tl;
    const DD& a = kAtanTable[j];
    const DD sum = TwoSum(a.hi, th);
    return FastTwoSum(sum.hi, sum.lo + a.lo + tl + tail);
}

// The angle of (x, y) for x, y > 0 given as the ratio's parts: y/x or, steep,
// x/y with pi/2 less its atan; from pi for a negative x; with y's sign.
// big - a for 0 <= a <= big / 2 or so: no cancellation to speak of, so
// the low parts need no sum of their own.
inline DD SubtractFrom(DD big, DD a) {
    DD s = TwoSum(big.hi, -a.hi);
    s.lo += big.lo - a.lo;
    return FastTwoSum(s.hi, s.lo);
}

bool FastAngle(DD q, bool steep, bool xNegative, bool yNegative, double* out) {
    DD a = FastAtan(q.hi, q.lo);
    if (steep) a = SubtractFrom(kPiBy2, a);
    if (xNegative) a = SubtractFrom(kPi, a);
    if (yNegative) a = Neg(a);
    return Settled(a.hi, a.lo, 0x1p-62, 0.0, out);
}

// a / b in double-double for doubles of ordinary size (no underflow in the
// residual).
inline DD Ratio(double a, double b) {
    const double q = a / b;
    const DD p = TwoProd(q, b);
    return FastTwoSum(q, ((a - p.hi) - p.lo) / b);
}

bool FastAtan2(double y, double x, double* out) {
    const double ay = std::fabs(y), ax = std::fabs(x);
    if (!(ay > 0x1p-500 && ay < 0x1p500 && ax > 0x1p-500 && ax < 0x1p500)) return false;
    const bool steep = ay > ax;
    const DD q = steep ? Ratio(ax, ay) : Ratio(ay, ax);
    if (q.hi < 0x1p-60) return false;
    return FastAngle(q, steep, std::signbit(x), std::signbit(y), out);
}

// sqrt((1 - a)(1 + a)) for 0 <= a < 1, within 2^-100 of it.
inline DD FastCoSide(double a) {
    const DD m = TwoSum(1.0, -a), p = TwoSum(1.0, a);
    DD s = TwoProd(m.hi, p.hi);
    s.lo += m.hi * p.lo + m.lo * p.hi;
    s = FastTwoSum(s.hi, s.lo);
    const double h = std::sqrt(s.hi);
    const DD hh = TwoProd(h, h);
    return FastTwoSum(h, ((s.hi - hh.hi) - hh.lo + s.lo) / (2.0 * h));
}

// a / (bh + bl) in double-double, a and b of ordinary size.
inline DD RatioDD(double a, DD b) {
    const double q = a / b.hi;
    const DD p = TwoProd(q, b.hi);
    return FastTwoSum(q, ((a - p.hi) - p.lo - q * b.lo) / b.hi);
}

// (ah + al) / b in double-double, a and b of ordinary size.
inline DD RatioOfDD(DD a, double b) {
    const double q = a.hi / b;
    const DD p = TwoProd(q, b);
    return FastTwoSum(q, ((a.hi - p.hi) - p.lo + a.lo) / b);
}

// The arc sine of x (its cosine, acos) for 2^-26 <= |x| < 1 where the fast
// path decides: the angle of (sqrt(1 - x^2), |x|), or of its mirror.
bool FastArc(double x, bool cosine, double* out) {
    const double ax = std::fabs(x);
    if (ax < 0x1p-500) return false;
    const DD side = FastCoSide(ax);
    const double num = cosine ? side.hi : ax, den = cosine ? ax : side.hi;
    const bool steep = num > den;
    DD q;
    if (!cosine) q = steep ? RatioOfDD(side, ax) : RatioDD(ax, side);
    else q = steep ? RatioDD(ax, side) : RatioOfDD(side, ax);
    return FastAngle(q, steep, cosine && x < 0.0, !cosine && x < 0.0, out);
}


// |x|^y for x > 0, not 1, |y| <= 2^64, where the fast path decides: t = y
// log x within |t| 2^-66 of it (log's error with room), its exp within 2^-68.
bool FastPow(double ax, double y, double* out) {
    const DD l = FastLog(ax);
    DD t = TwoProd(y, l.hi);
    t.lo += y * l.lo;
    t = FastTwoSum(t.hi, t.lo);
    if (!(std::fabs(t.hi) < 700.0)) return false;
    int k = 0;
    const DD v = FastExp(t.hi, t.lo, &k);
    if (!Settled(v.hi, v.lo, 0x1p-68 + std::fabs(t.hi) * 0x1p-66, 0.0, out)) return false;
    *out *= PowerOfTwo(k);
    return true;
}

// |x|^y as above where the fast path has not decided: the double-double
// kernels, then the wide evaluation (which settles exact powers first).
double AccuratePow(double ax, double y) {
    const DD l = LogKernel(ax);
    DD t = TwoProd(y, l.hi);
    t.lo += y * l.lo;
    t = FastTwoSum(t.hi, t.lo);
    if (t.hi > 710.0) return kInfinity;
    if (t.hi < -746.0) return 0.0;
    // t's error: about 2^-103 of it (log's and the product's), a share of
    // the result as large.
    const Scaled s = ExpKernel(t);
    return Finish(s.v, s.k, kKernelError + std::fabs(t.hi) * 0x1p-96, Fn::kPow, ax, y);
}

// ---------------------------------------------------------------------------
// the float forms' kernels, in double

// v rounded to an integer, ties to even, for |v| < 2^51: nearbyint's result
// in the default rounding, by the addition of 1.5 2^52 (the processor may
// have no rounding instruction, and the call costs the float forms a third).
inline double RoundToInteger(double v) { return (v + 0x1.8p52) - 0x1.8p52; }

// sin r and cos r for |r| <= pi/4 and a little: Taylor's terms to r^17 and
// r^16, within about 2^-52 of the value.
inline double SinPolynomial(double r) {
    const double z = r * r;
    double p = kSinTail[0];
    for (int i = 6; i >= 0; --i) p = p * z + kSinHead[i].hi;
    return r + r * z * p;
}

inline double CosPolynomial(double r) {
    const double z = r * r;
    double p = kCosHead[7].hi;
    for (int i = 6; i >= 0; --i) p = p * z + kCosHead[i].hi;
    return 1.0 + z * p;
}

// x = n pi/2 + r for a float x: below 2^20 by Cody and Waite's four parts
// of pi/2 (k of each exact, the first difference exact, three roundings of
// 2^-53 of r after it), beyond by the double-double reduction.
inline double ReduceFloat(double x, int* n) {
    if (std::fabs(x) < 0x1p20) {
        const double kf = RoundToInteger(x * k2ByPi);
        *n = static_cast<int>(static_cast<int64_t>(kf) & 3);
        return (((x - kf * kPiBy2_1) - kf * kPiBy2_2) - kf * kPiBy2_3) - kf * kPiBy2_4;
    }
    const Reduced red = Reduce(x);
    *n = red.n;
    return red.r.hi;
}

float SinOrCosF(float x, bool cosine) {
    const double d = x;
    int n = 0;
    const double r = ReduceFloat(d, &n);
    if (cosine) n += 1;
    double v = (n & 1) ? CosPolynomial(r) : SinPolynomial(r);
    if (n & 2) v = -v;
    float out = 0.0f;
    if (RoundToFloat(v, &out)) return out;
    const Reduced red = Reduce(d);
    return FinishFloat(SinInQuadrant(red.r, red.n + (cosine ? 1 : 0)), cosine ? Fn::kCos : Fn::kSin, d);
}

// atan q for q in [0, 1] in double: q near c = j/64, atan c from the table
// and atan t for t = (q - c) / (1 + q c), |t| <= 1/128, by four terms.
inline double AtanPolynomial(double q) {
    const int j = static_cast<int>(RoundToInteger(q * 64.0));
    const double c = j * 0x1p-6;
    const double t = j == 0 ? q : (q - c) / (1.0 + q * c);
    const double z = t * t;
    const double a = t + t * z * (kAtanHead[0].hi + z * (kAtanHead[1].hi + z * kAtanHead[2].hi));
    return kAtanTable[j].hi + (a + kAtanTable[j].lo);
}

// e^x for a float x in [-104, 89] in double: x = (64k + j) ln2/64 + r with
// |r| <= ln2/128 (kf x ln2/64's first part and x minus it exact, as |kf| <
// 2^14, the second part's rounding near 2^-61 of r), e^x = 2^k 2^(j/64) e^r
// with e^r - 1 by its terms to r^5/5! (the next below 2^-54). Within 2^-52
// of the value: the last sum's rounding and the series' end.
inline double ExpPolynomial(double x) {
    const double kf = RoundToInteger(x * k64ByLn2);
    const int64_t ki = static_cast<int64_t>(kf);
    const int j = static_cast<int>(ki & 63);
    const int k = static_cast<int>((ki - j) / 64);
    const double r = (x - kf * kLn2By64_1) - kf * kLn2By64_2;
    const double e = r * (1.0 + r * (kExpHead[1].hi + r * (kExpHead[2].hi + r * (kExpHead[3].hi + r * kExpHead[4].hi))));
    const DD& tj = kTwoToJBy64[j];
    return (tj.hi + (tj.hi * e + tj.lo)) * PowerOfTwo(k);
}

// ---------------------------------------------------------------------------
// arc tangent of two arguments, rounded to `bits` bits

double Atan2Rounded(double y, double x, int bits, int minUnit) {
    const bool xNegative = std::signbit(x);
    // |y| / |x| = (my / mx) 2^d with my, mx in [1/2, 1).
    int ey = 0, ex = 0;
    const double my = std::frexp(std::fabs(y), &ey), mx = std::frexp(std::fabs(x), &ex);
    const bool steep = ey > ex || (ey == ex && my > mx);  // |y| > |x|: pi/2 - atan(|x| / |y|)
    const DD q = steep ? Div(DD{mx, 0.0}, DD{my, 0.0}) : Div(DD{my, 0.0}, DD{mx, 0.0});
    const int d = steep ? ex - ey : ey - ex;
    double out = 0.0;
    if (d < -60 && !steep && !xNegative) {
        // atan(q) = q (1 - q^2/3 ...) with q < 2^-59: q itself, within 2^-118.
        if (RoundDD(q, d, kKernelError, bits, minUnit, &out)) return std::copysign(out, y);
        return crmath_wide::Round(Fn::kAtan2, y, x, bits, minUnit);
    }
    DD a;
    if (d < -60) {
        const double tiny = std::ldexp(q.hi, d);
        a = steep ? Add(kPiBy2, -tiny) : DD{tiny, 0.0};
    } else {
        const DD scaled{std::ldexp(q.hi, d), std::ldexp(q.lo, d)};
        a = AtanKernel(scaled);
        if (steep) a = Add(kPiBy2, Neg(a));
    }
    if (xNegative) a = Add(kPi, Neg(a));
    if (std::signbit(y)) a = Neg(a);
    if (RoundDD(a, 0, kKernelError, bits, minUnit, &out)) return out;
    return crmath_wide::Round(Fn::kAtan2, y, x, bits, minUnit);
}

// atan2's zeros, infinities and NaNs; false for two finite numbers, not zero.
bool Atan2Special(double y, double x, double* out) {
    const bool xNegative = std::signbit(x);
    if (std::isnan(x) || std::isnan(y)) *out = FirstNaN(x, y);
    else if (y == 0.0) *out = xNegative ? std::copysign(kPi.hi, y) : y;
    else if (x == 0.0) *out = std::copysign(kPiBy2.hi, y);
    else if (std::isinf(y)) *out = std::copysign(std::isinf(x) ? (xNegative ? k3PiBy4.hi : kPiBy4.hi) : kPiBy2.hi, y);
    else if (std::isinf(x)) *out = xNegative ? std::copysign(kPi.hi, y) : std::copysign(0.0, y);
    else return false;
    return true;
}

// log(x) / ln 10 in double-double.
constexpr DD kInvLn10 = {0x1.bcb7b1526e50ep-2, 0x1.95355baaafad3p-57};

// y's kind: 0 not an integer, 1 an odd one, 2 an even one.
int IntegerKind(double y) {
    if (std::fabs(y) >= 0x1p53) return 2;
    if (y != std::trunc(y)) return 0;
    return std::fmod(y, 2.0) != 0.0 ? 1 : 2;
}

}  // namespace

double CrMath_Exp(double x) {
    if (std::isnan(x)) return x + x;
    if (x > 710.0) return kInfinity;
    if (x < -746.0) return 0.0;
    // 1 + x + x^2/2 lies within half a unit of 1 on either side.
    if (std::fabs(x) < 0x1p-54) return 1.0;
    if (std::fabs(x) < 700.0) {
        int k = 0;
        const DD v = FastExp(x, 0.0, &k);
        double out = 0.0;
        if (Settled(v.hi, v.lo, 0x1p-68, 0.0, &out)) return out * PowerOfTwo(k);
    }
    const Scaled s = ExpKernel(DD{x, 0.0});
    return Finish(s.v, s.k, kKernelError, Fn::kExp, x);
}

double CrMath_Log(double x) {
    if (std::isnan(x)) return x + x;
    if (x < 0.0) return kInvalid;
    if (x == 0.0) return -kInfinity;
    if (std::isinf(x)) return x;
    const DD l = FastLog(x);
    double out = 0.0;
    if (Settled(l.hi, l.lo, 0x1p-66, 0.0, &out)) return out;
    return Finish(LogKernel(x), 0, kKernelError, Fn::kLog, x);
}

double CrMath_Log10(double x) {
    if (std::isnan(x)) return x + x;
    if (x < 0.0) return kInvalidPositive;
    if (x == 0.0) return -kInfinity;
    if (std::isinf(x)) return x;
    const DD l = Mul(FastLog(x), kInvLn10);
    double out = 0.0;
    if (Settled(l.hi, l.lo, 0x1p-66, 0.0, &out)) return out;
    return Finish(Mul(LogKernel(x), kInvLn10), 0, kKernelError, Fn::kLog10, x);
}

double CrMath_Pow(double x, double y) {
    if (y == 0.0) return Signalling(x) ? x + x : 1.0;
    if (x == 1.0) return Signalling(y) ? y + y : 1.0;
    if (std::isnan(y)) return FirstNaN(x, y);
    const double ax = std::fabs(x);
    if (std::isinf(y)) {
        if (std::isnan(x)) return FirstNaN(x, y);
        if (ax == 1.0) return 1.0;
        return (ax < 1.0) == (y < 0.0) ? kInfinity : 0.0;
    }
    // y's kind matters only to a negative or a special x.
    const int kind = std::signbit(x) || !std::isfinite(x) || x == 0.0 ? IntegerKind(y) : 2;
    if (x == 0.0 || std::isinf(x) || std::isnan(x)) {
        // As the C library: x^2's zero, infinity or NaN, negated for a
        // negative x and an odd y, inverted for a negative y.
        double x2 = x * x;
        if (std::signbit(x) && kind == 1) x2 = -x2;
        return y < 0.0 ? 1.0 / x2 : x2;
    }
    if (x < 0.0 && kind == 0) return kInvalid;
    const bool negative = x < 0.0 && kind == 1;
    double r;
    if (ax == 1.0) {
        r = 1.0;
    } else if (std::fabs(y) > 0x1p64) {
        // |y log x| > 2^11 for every x but 1: past either end of the doubles.
        r = (ax < 1.0) == (y < 0.0) ? kInfinity : 0.0;
    } else if (!FastPow(ax, y, &r)) {
        r = AccuratePow(ax, y);
    }
    return negative ? -r : r;
}

double CrMath_Sin(double x) {
    if (std::isnan(x)) return x + x;
    if (std::isinf(x)) return kInvalid;
    if (std::fabs(x) < 0x1p-26) return x;
    double out = 0.0;
    if (FastSin(x, false, &out)) return out;
    const Reduced red = Reduce(x);
    return Finish(SinInQuadrant(red.r, red.n), 0, kKernelError, Fn::kSin, x);
}

double CrMath_Cos(double x) {
    if (std::isnan(x)) return x + x;
    if (std::isinf(x)) return kInvalid;
    if (std::fabs(x) < 0x1p-27) return 1.0;
    double out = 0.0;
    if (FastSin(x, true, &out)) return out;
    const Reduced red = Reduce(x);
    return Finish(SinInQuadrant(red.r, red.n + 1), 0, kKernelError, Fn::kCos, x);
}

double CrMath_Tan(double x) {
    if (std::isnan(x)) return x + x;
    if (std::isinf(x)) return kInvalid;
    if (std::fabs(x) < 0x1p-27) return x;
    double out = 0.0;
    if (FastTan(x, &out)) return out;
    const Reduced red = Reduce(x);
    const DD s = SinKernel(red.r), c = CosKernel(red.r);
    return Finish((red.n & 1) == 0 ? Div(s, c) : Neg(Div(c, s)), 0, kKernelError, Fn::kTan, x);
}

double CrMath_Atan2(double y, double x) {
    double out = 0.0;
    if (Atan2Special(y, x, &out)) return out;
    if (FastAtan2(y, x, &out)) return out;
    return Atan2Rounded(y, x, 53, -1074);
}

double CrMath_Atan(double x) {
    const double ax = std::fabs(x);
    // atan x = x (1 - x^2/3 ...) lies within half a unit of x.
    if (ax < 0x1p-27) return x;
    double out = 0.0;
    if (ax < 0x1p500) {
        const bool steep = ax > 1.0;
        if (FastAngle(steep ? Ratio(1.0, ax) : DD{ax, 0.0}, steep, false, x < 0.0, &out)) return out;
    }
    if (Atan2Special(x, 1.0, &out)) return out;
    return Atan2Rounded(x, 1.0, 53, -1074);
}

double CrMath_Asin(double x) {
    if (std::isnan(x)) return x + x;
    const double ax = std::fabs(x);
    if (ax > 1.0) return kInvalidPositive;
    if (ax < 0x1p-26) return x;
    if (ax == 1.0) return std::copysign(kPiBy2.hi, x);
    double out = 0.0;
    if (FastArc(x, false, &out)) return out;
    const DD a = AnglePositive(DD{ax, 0.0}, CoSide(ax));
    return Finish(x < 0.0 ? Neg(a) : a, 0, kKernelError, Fn::kAsin, x);
}

double CrMath_Acos(double x) {
    if (std::isnan(x)) return x + x;
    const double ax = std::fabs(x);
    if (ax > 1.0) return kInvalidPositive;
    if (x == 1.0) return 0.0;
    if (x == -1.0) return kPi.hi;
    double out = 0.0;
    if (FastArc(x, true, &out)) return out;
    DD a = AnglePositive(CoSide(ax), DD{ax, 0.0});
    if (x < 0.0) a = Add(kPi, Neg(a));
    return Finish(a, 0, kKernelError, Fn::kAcos, x);
}

float CrMath_SinF(float x) {
    if (std::isnan(x)) return x + x;
    if (std::isinf(x)) return static_cast<float>(kInvalid);
    // x - x^3/6 lies within half a unit of x.
    if (std::fabs(x) < 0x1p-12f) return x;
    return SinOrCosF(x, false);
}

float CrMath_CosF(float x) {
    if (std::isnan(x)) return x + x;
    if (std::isinf(x)) return static_cast<float>(kInvalid);
    if (std::fabs(x) < 0x1p-12f) return 1.0f;
    return SinOrCosF(x, true);
}

float CrMath_Atan2F(float y, float x) {
    double out = 0.0;
    if (Atan2Special(y, x, &out)) return static_cast<float>(out);
    // In double: the ratio's rounding and the kernel's come within 2^-50.
    const double ay = std::fabs(static_cast<double>(y)), ax = std::fabs(static_cast<double>(x));
    double a = ay <= ax ? AtanPolynomial(ay / ax) : kPiBy2.hi - AtanPolynomial(ax / ay);
    if (x < 0.0f) a = kPi.hi - a;
    if (y < 0.0f) a = -a;
    float r = 0.0f;
    if (RoundToFloat(a, &r)) return r;
    return static_cast<float>(Atan2Rounded(y, x, 24, -149));
}

void CrMath_SinCosF(float x, float* sine, float* cosine) {
    if (!std::isfinite(x) || std::fabs(x) < 0x1p-12f) {
        *sine = CrMath_SinF(x);
        *cosine = CrMath_CosF(x);
        return;
    }
    // As SinOrCosF, the two polynomials at the one reduction; a value too
    // near a midpoint goes the single call's longer way.
    int n = 0;
    const double r = ReduceFloat(x, &n);
    const double s = SinPolynomial(r), c = CosPolynomial(r);
    double v = (n & 1) ? c : s;
    if (n & 2) v = -v;
    if (!RoundToFloat(v, sine)) *sine = SinOrCosF(x, false);
    v = ((n + 1) & 1) ? c : s;
    if ((n + 1) & 2) v = -v;
    if (!RoundToFloat(v, cosine)) *cosine = SinOrCosF(x, true);
}

float CrMath_ExpF(float x) {
    if (std::isnan(x)) return x + x;
    // Past log of the largest float and half a unit: infinity; below -104,
    // under log(2^-150): zero.
    if (x > 0x1.62e42ep+6f) return HUGE_VALF;
    if (x < -104.0f) return 0.0f;
    const double d = x;
    float out = 0.0f;
    if (RoundToFloat(ExpPolynomial(d), &out)) return out;
    const Scaled s = ExpKernel(DD{d, 0.0});
    double rounded = 0.0;
    if (!RoundDD(s.v, s.k, kKernelError, 24, -149, &rounded)) rounded = crmath_wide::Round(Fn::kExp, d, 0.0, 24, -149);
    return static_cast<float>(rounded);
}
