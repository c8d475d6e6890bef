// Routines of CrMath.h. Each evaluates its function in double-double
// arithmetic (a value as the unevaluated sum hi + lo of two doubles, about
// 106 bits) to within about 2^-95 of the result, then rounds once: hi of the
// normalised sum, or the subnormal grid's nearest below 2^-1022. Products
// are split by Dekker's method, so nothing needs a fused multiply-add, and
// the constants (tables of 2^(j/64), log(i/64) and atan(j/64), the series'
// coefficients, pi/2 in parts and 1280 bits of 2/pi for the reduction of
// huge angles) were computed in 400-bit arithmetic. A result that this
// cannot round for certain (a value too near a midpoint between two results)
// is settled in more bits by CrMathWide.h. The float forms have kernels of
// their own in double, rounded once to float, with the double-double value
// and then the wide one behind them in the same way.
#include "engine/code/CrMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/code/CrMathWide.h"

namespace {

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
// the float forms' kernels, in double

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
        const double kf = std::nearbyint(x * k2ByPi);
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
    const int j = static_cast<int>(std::nearbyint(q * 64.0));
    const double c = j * 0x1p-6;
    const double t = j == 0 ? q : (q - c) / (1.0 + q * c);
    const double z = t * t;
    const double a = t + t * z * (kAtanHead[0].hi + z * (kAtanHead[1].hi + z * kAtanHead[2].hi));
    return kAtanTable[j].hi + (a + kAtanTable[j].lo);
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
    const Scaled s = ExpKernel(DD{x, 0.0});
    return Finish(s.v, s.k, kKernelError, Fn::kExp, x);
}

double CrMath_Log(double x) {
    if (std::isnan(x)) return x + x;
    if (x < 0.0) return kInvalid;
    if (x == 0.0) return -kInfinity;
    if (std::isinf(x)) return x;
    return Finish(LogKernel(x), 0, kKernelError, Fn::kLog, x);
}

double CrMath_Log10(double x) {
    if (std::isnan(x)) return x + x;
    if (x < 0.0) return kInvalidPositive;
    if (x == 0.0) return -kInfinity;
    if (std::isinf(x)) return x;
    return Finish(Mul(LogKernel(x), kInvLn10), 0, kKernelError, Fn::kLog10, x);
}

double CrMath_Pow(double x, double y) {
    if (y == 0.0) return 1.0;
    if (x == 1.0) return 1.0;
    if (std::isnan(y)) return FirstNaN(x, y);
    const double ax = std::fabs(x);
    if (std::isinf(y)) {
        if (std::isnan(x)) return FirstNaN(x, y);
        if (ax == 1.0) return 1.0;
        return (ax < 1.0) == (y < 0.0) ? kInfinity : 0.0;
    }
    const int kind = IntegerKind(y);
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
    } else {
        const DD l = LogKernel(ax);
        DD t = TwoProd(y, l.hi);
        t.lo += y * l.lo;
        t = FastTwoSum(t.hi, t.lo);
        if (t.hi > 710.0) {
            r = kInfinity;
        } else if (t.hi < -746.0) {
            r = 0.0;
        } else {
            // t's error: about 2^-103 of it (log's and the product's), a
            // share of the result as large.
            const Scaled s = ExpKernel(t);
            r = Finish(s.v, s.k, kKernelError + std::fabs(t.hi) * 0x1p-96, Fn::kPow, ax, y);
        }
    }
    return negative ? -r : r;
}

double CrMath_Sin(double x) {
    if (std::isnan(x)) return x + x;
    if (std::isinf(x)) return kInvalid;
    if (std::fabs(x) < 0x1p-26) return x;
    const Reduced red = Reduce(x);
    return Finish(SinInQuadrant(red.r, red.n), 0, kKernelError, Fn::kSin, x);
}

double CrMath_Cos(double x) {
    if (std::isnan(x)) return x + x;
    if (std::isinf(x)) return kInvalid;
    if (std::fabs(x) < 0x1p-27) return 1.0;
    const Reduced red = Reduce(x);
    return Finish(SinInQuadrant(red.r, red.n + 1), 0, kKernelError, Fn::kCos, x);
}

double CrMath_Tan(double x) {
    if (std::isnan(x)) return x + x;
    if (std::isinf(x)) return kInvalid;
    if (std::fabs(x) < 0x1p-27) return x;
    const Reduced red = Reduce(x);
    const DD s = SinKernel(red.r), c = CosKernel(red.r);
    return Finish((red.n & 1) == 0 ? Div(s, c) : Neg(Div(c, s)), 0, kKernelError, Fn::kTan, x);
}

double CrMath_Atan2(double y, double x) {
    double out = 0.0;
    if (Atan2Special(y, x, &out)) return out;
    return Atan2Rounded(y, x, 53, -1074);
}

double CrMath_Atan(double x) { return CrMath_Atan2(x, 1.0); }

double CrMath_Asin(double x) {
    if (std::isnan(x)) return x + x;
    const double ax = std::fabs(x);
    if (ax > 1.0) return kInvalidPositive;
    if (ax < 0x1p-26) return x;
    if (ax == 1.0) return std::copysign(kPiBy2.hi, x);
    const DD a = AnglePositive(DD{ax, 0.0}, CoSide(ax));
    return Finish(x < 0.0 ? Neg(a) : a, 0, kKernelError, Fn::kAsin, x);
}

double CrMath_Acos(double x) {
    if (std::isnan(x)) return x + x;
    const double ax = std::fabs(x);
    if (ax > 1.0) return kInvalidPositive;
    if (x == 1.0) return 0.0;
    if (x == -1.0) return kPi.hi;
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
