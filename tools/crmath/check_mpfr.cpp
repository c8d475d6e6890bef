// An offline check of the engine's own math routines (engine/code/CrMath.h)
// against the correctly rounded results of MPFR, Debian's libmpfr-dev: for
// each function a million arguments or more, half of them random (bit
// patterns spread over the domain, and the ranges a game meets) and half
// built to be hard (near multiples of pi/2, the doubles nearest k pi/2 and
// a few units beside them, 1 +- n units, powers and hypot beside a
// midpoint, tiny arguments, subnormal results). With "floats" it takes
// every float in [-2^20, 2^20] instead: for the float forms of sine and
// cosine, and for atan2f as either argument, the other a float drawn for
// it; and every float for the float form of exp (a name after it: that
// one). Not part of the build or the tests: tools/crmath/check.sh compiles
// and runs it.
#include <mpfr.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/code/CrMath.h"

namespace {

enum class Kind { kDouble, kFloat };

struct Function {
    const char* name;
    int arity;
    Kind kind;
    int (*reference)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
    double (*ours)(double, double);
};

int Exp(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr, mpfr_rnd_t m) { return mpfr_exp(r, a, m); }
int Log(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr, mpfr_rnd_t m) { return mpfr_log(r, a, m); }
int Log10(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr, mpfr_rnd_t m) { return mpfr_log10(r, a, m); }
int Pow(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b, mpfr_rnd_t m) { return mpfr_pow(r, a, b, m); }
int Sin(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr, mpfr_rnd_t m) { return mpfr_sin(r, a, m); }
int Cos(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr, mpfr_rnd_t m) { return mpfr_cos(r, a, m); }
int Tan(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr, mpfr_rnd_t m) { return mpfr_tan(r, a, m); }
int Asin(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr, mpfr_rnd_t m) { return mpfr_asin(r, a, m); }
int Acos(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr, mpfr_rnd_t m) { return mpfr_acos(r, a, m); }
int Atan(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr, mpfr_rnd_t m) { return mpfr_atan(r, a, m); }
int Atan2(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b, mpfr_rnd_t m) { return mpfr_atan2(r, a, b, m); }
int Hypot(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b, mpfr_rnd_t m) { return mpfr_hypot(r, a, b, m); }

const Function kFunctions[] = {
    {"exp", 1, Kind::kDouble, Exp, [](double a, double) { return CrMath_Exp(a); }},
    {"log", 1, Kind::kDouble, Log, [](double a, double) { return CrMath_Log(a); }},
    {"log10", 1, Kind::kDouble, Log10, [](double a, double) { return CrMath_Log10(a); }},
    {"pow", 2, Kind::kDouble, Pow, [](double a, double b) { return CrMath_Pow(a, b); }},
    {"sin", 1, Kind::kDouble, Sin, [](double a, double) { return CrMath_Sin(a); }},
    {"cos", 1, Kind::kDouble, Cos, [](double a, double) { return CrMath_Cos(a); }},
    {"tan", 1, Kind::kDouble, Tan, [](double a, double) { return CrMath_Tan(a); }},
    {"asin", 1, Kind::kDouble, Asin, [](double a, double) { return CrMath_Asin(a); }},
    {"acos", 1, Kind::kDouble, Acos, [](double a, double) { return CrMath_Acos(a); }},
    {"atan", 1, Kind::kDouble, Atan, [](double a, double) { return CrMath_Atan(a); }},
    {"atan2", 2, Kind::kDouble, Atan2, [](double a, double b) { return CrMath_Atan2(a, b); }},
    {"hypot", 2, Kind::kDouble, Hypot, [](double a, double b) { return CrMath_Hypot(a, b); }},
    {"sinf", 1, Kind::kFloat, Sin,
     [](double a, double) { return static_cast<double>(CrMath_SinF(static_cast<float>(a))); }},
    {"cosf", 1, Kind::kFloat, Cos,
     [](double a, double) { return static_cast<double>(CrMath_CosF(static_cast<float>(a))); }},
    {"atan2f", 2, Kind::kFloat, Atan2,
     [](double a, double b) {
         return static_cast<double>(CrMath_Atan2F(static_cast<float>(a), static_cast<float>(b)));
     }},
    {"expf", 1, Kind::kFloat, Exp,
     [](double a, double) { return static_cast<double>(CrMath_ExpF(static_cast<float>(a))); }},
};

// The correctly rounded result, subnormals included.
double Reference(const Function& f, double a, double b) {
    const bool isFloat = f.kind == Kind::kFloat;
    mpfr_set_emin(isFloat ? -148 : -1073);
    mpfr_set_emax(isFloat ? 128 : 1024);
    mpfr_t x, y, r;
    mpfr_inits2(64, x, y, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(r, isFloat ? 24 : 53);
    mpfr_set_d(x, a, MPFR_RNDN);
    mpfr_set_d(y, b, MPFR_RNDN);
    const int inexact = f.reference(r, x, y, MPFR_RNDN);
    mpfr_subnormalize(r, inexact, MPFR_RNDN);
    const double out = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clears(x, y, r, static_cast<mpfr_ptr>(nullptr));
    return out;
}

bool Same(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

struct Args {
    double a, b;
};

double FromBits(uint64_t b) { return std::bit_cast<double>(b); }

// The double nearest k pi/2: beside it sine, cosine or tangent is tiny (or
// the tangent huge), and the reduction's error large beside the result.
double NearestMultipleOfHalfPi(uint64_t k) {
    mpfr_t m;
    mpfr_init2(m, 256);
    mpfr_const_pi(m, MPFR_RNDN);
    mpfr_mul_ui(m, m, static_cast<unsigned long>(k), MPFR_RNDN);
    mpfr_div_2ui(m, m, 1, MPFR_RNDN);
    const double out = mpfr_get_d(m, MPFR_RNDN);
    mpfr_clear(m);
    return out;
}

// The arguments for one function: half random, half built.
std::vector<Args> MakeArguments(const Function& f, size_t count, uint64_t seed) {
    std::mt19937_64 g(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g); };
    auto anyBits = [&]() { return FromBits(g()); };
    auto spread = [&](double lo, double hi) { return std::exp2(uniform(std::log2(lo), std::log2(hi))); };
    auto nearby = [&](double x, int units) {
        return FromBits(std::bit_cast<uint64_t>(x) + static_cast<uint64_t>(static_cast<int64_t>(g() % (2 * units + 1)) - units));
    };
    const std::string n = f.name;
    const bool isFloat = f.kind == Kind::kFloat;
    std::vector<Args> out;
    out.reserve(count);
    uint64_t multiples = 0;  // the multiples of pi/2 taken so far
    while (out.size() < count) {
        const bool built = out.size() % 2 == 1;
        double a = 0, b = 0;
        const int pick = static_cast<int>(g() % 4);
        if (n == "exp") {
            if (!built) a = pick == 0 ? anyBits() : uniform(-746, 710);
            else if (pick == 0) a = spread(1e-20, 1e-5) * (g() & 1 ? 1 : -1);  // near 1
            else if (pick == 1) a = nearby(std::round(uniform(-1070, 1020)) * 0.6931471805599453, 3);  // near 2^k
            else if (pick == 2) a = uniform(-745.2, -708);  // subnormal results
            else a = nearby(std::ldexp(std::round(uniform(1, 4096)), -12), 2);
        } else if (n == "log" || n == "log10") {
            if (!built) a = pick == 0 ? std::fabs(anyBits()) : spread(1e-300, 1e300);
            else if (pick == 0) a = nearby(1.0, 1000);
            else if (pick == 1) a = nearby(std::pow(10.0, std::round(uniform(-300, 300))), 4);
            else if (pick == 2) a = FromBits(g() % 0x0010000000000000ull);  // subnormal
            else a = nearby(std::ldexp(1.0, static_cast<int>(uniform(-1000, 1000))), 8);
        } else if (n == "pow") {
            if (!built) {
                if (pick == 0) a = std::fabs(anyBits()), b = anyBits();
                else a = spread(1e-3, 1e3), b = uniform(-100, 100);
            } else {
                // simple numbers a few units off, and small powers
                static const double ys[] = {2, 0.5, -0.5, 1.5, 2.5, 0.25, -0.25, 0.75, 1.25, 3.5, -1.5, 3, -2, 10};
                const int k = static_cast<int>(g() % 16) - 8;
                const int off = static_cast<int>(g() % 64) + 1;
                const double base = std::ldexp(1.0 + std::round(uniform(0, 32)) / 32.0, 4 * k);
                a = FromBits(std::bit_cast<uint64_t>(base) + (g() & 1 ? off : -off));
                b = ys[g() % (sizeof ys / sizeof ys[0])];
                if (pick == 3) {
                    // x^2 just past a midpoint: x near sqrt of a 54-bit odd number
                    const double m = std::ldexp(static_cast<double>((g() >> 11) | 1), -52);
                    a = nearby(std::sqrt(m), 1);
                    b = 2.0;
                }
            }
        } else if (n == "sin" || n == "cos" || n == "tan") {
            if (!built) a = pick == 0 ? anyBits() : (pick == 1 ? uniform(-10, 10) : spread(1e-10, 1e6) * (g() & 1 ? 1 : -1));
            else if (g() % 5 == 0) {
                // The double nearest k pi/2: for every k below 2^19 in turn
                // (where the reduction takes pi/2 in parts; 5.3 million
                // arguments reach them all), then for k at random, below
                // 2^19 and beyond, and a few units beside it.
                const uint64_t k = ++multiples <= (uint64_t(1) << 19) ? multiples
                                   : g() % 8 == 0                    ? 1 + g() % (uint64_t(1) << 40)
                                                                     : 1 + g() % (uint64_t(1) << 19);
                a = NearestMultipleOfHalfPi(k);
                if (multiples > (uint64_t(1) << 19)) a = nearby(a, g() % 4 == 0 ? 3 : 0) * (g() & 1 ? 1 : -1);
            } else if (pick == 0) a = nearby(std::round(uniform(1, 131072)) * 1.5707963267948966, 2);  // near k pi/2
            else if (pick == 1) a = spread(0x1p-30, 0x1p-15) * (g() & 1 ? 1 : -1);                // tiny
            else if (pick == 2) a = nearby(0x1.6ac5b262ca1ffp+849, 1000);
            else a = std::ldexp(1.0, static_cast<int>(uniform(-10, 1023))) * (1 + uniform(0, 1));
        } else if (n == "asin" || n == "acos") {
            if (!built) a = uniform(-1, 1);
            else if (pick == 0) a = nearby(g() & 1 ? 1.0 : -1.0, 2000);
            else if (pick == 1) a = spread(0x1p-30, 0x1p-15) * (g() & 1 ? 1 : -1);
            else if (pick == 2) a = nearby(0.5, 1000);
            else a = spread(1e-300, 1);
            if (std::fabs(a) > 1) a = std::copysign(1.0, a);
        } else if (n == "atan") {
            if (!built) a = pick == 0 ? anyBits() : spread(1e-20, 1e20) * (g() & 1 ? 1 : -1);
            else if (pick == 0) a = spread(0x1p-30, 0x1p-15) * (g() & 1 ? 1 : -1);
            else if (pick == 1) a = nearby(1.0, 1000);
            else if (pick == 2) a = nearby(std::round(uniform(1, 64)) / 64.0, 100);
            else a = spread(1e15, 1e300);
        } else if (n == "atan2") {
            if (!built) {
                if (pick == 0) a = anyBits(), b = anyBits();
                else a = uniform(-1000, 1000), b = uniform(-1000, 1000);
            } else if (pick == 0) {
                a = FromBits(g() % 0x0010000000000000ull), b = std::round(uniform(1, 16));  // subnormal results
            } else if (pick == 1) {
                a = spread(1e-300, 1e-100), b = spread(1e100, 1e300) * (g() & 1 ? 1 : -1);
            } else {
                a = uniform(-10, 10), b = nearby(a, 100);  // near the diagonals
            }
        } else if (n == "hypot") {
            auto sign = [&](double v) { return g() & 1 ? -v : v; };
            if (!built) {
                if (pick == 0) a = anyBits(), b = anyBits();
                else a = uniform(-1000, 1000), b = uniform(-1000, 1000);  // a game's distances
            } else if (pick == 0) {
                // y^2 ~ x ulp(x): the result a hair from the midpoint after x
                a = spread(1e-300, 1e300);
                b = nearby(std::sqrt(a) * std::sqrt(std::ldexp(1.0, std::ilogb(a) - 52)), 2);
            } else if (pick == 1) {
                // 3q and 4q: 5q an exact midpoint, or a double
                const uint64_t q = ((uint64_t(1) << 53) / 5 + 1 + g() % (uint64_t(1) << 50)) | (g() & 1);
                const int scale = static_cast<int>(g() % 2000) - 1000;
                a = std::ldexp(double(3 * q), scale), b = std::ldexp(double(4 * q), scale);
            } else if (pick == 2) {
                // subnormal arguments, and results beside 2^-1022
                a = FromBits(g() % 0x0010000000000000ull);
                b = g() & 1 ? FromBits(g() % 0x0010000000000000ull) : spread(0x1p-1022, 0x1p-1000);
            } else {
                // beside overflow, or one argument far below the other
                a = g() & 1 ? nearby(0x1.6a09e667f3bcdp+1023, 1000) : spread(1e-300, 1e300);
                b = std::ldexp(a, -static_cast<int>(g() % 64)) * uniform(0.5, 1);
            }
            a = sign(a), b = sign(b);
        } else if (n == "sinf" || n == "cosf") {
            const float fa = static_cast<float>(pick == 0 ? std::bit_cast<float>(static_cast<uint32_t>(g()))
                                                          : uniform(-1048576, 1048576));
            a = built ? static_cast<float>(std::round(uniform(1, 600000)) * 1.5707963267948966) : fa;
        } else if (n == "expf") {
            // Random floats of the whole line and of the finite results' range;
            // built: results near 1 and near powers of two, subnormal results.
            // Rounded to float here: gcc 12's vectorizer at -O2 drops the
            // rounding of both arguments below from this branch's doubles.
            double v = 0;
            if (!built) v = pick == 0 ? std::bit_cast<float>(static_cast<uint32_t>(g())) : uniform(-104, 89);
            else if (pick == 0) v = spread(0x1p-40, 0x1p-10) * (g() & 1 ? 1 : -1);
            else if (pick == 1) v = std::round(uniform(-149, 127)) * 0.6931471805599453;
            else v = uniform(-104, -87);
            a = static_cast<float>(v);
        } else if (n == "atan2f") {
            a = static_cast<float>(built ? std::bit_cast<float>(static_cast<uint32_t>(g())) : uniform(-1000, 1000));
            b = static_cast<float>(built ? std::bit_cast<float>(static_cast<uint32_t>(g())) : uniform(-1000, 1000));
        }
        if (isFloat) a = static_cast<float>(a), b = static_cast<float>(b);
        out.push_back({a, b});
    }
    return out;
}

struct Tally {
    std::atomic<uint64_t> checked{0}, wrong{0};
    std::atomic<int> shown{0};
};

void Check(const Function& f, const std::vector<Args>& args, size_t from, size_t to, Tally& t) {
    for (size_t i = from; i < to; ++i) {
        const double ours = f.ours(args[i].a, args[i].b), want = Reference(f, args[i].a, args[i].b);
        t.checked++;
        if (!Same(ours, want)) {
            t.wrong++;
            if (t.shown++ < 10)
                std::printf("  %s(%a, %a): %a, correct %a\n", f.name, args[i].a, args[i].b, ours, want);
        }
    }
}

// atan2f's other argument beside the float x, drawn from i: a float within
// a factor 2^12 of x, where the ratio takes the kernel's full range, or any
// finite float.
double Partner(uint64_t i, double x) {
    uint64_t h = i * 0x9E3779B97F4A7C15ull;  // one step of splitmix64
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    if (h & 1) {
        const uint32_t bits = static_cast<uint32_t>(h >> 32) & 0x7F7FFFFFu;  // below the infinities
        return (h & 2 ? -1.0 : 1.0) * std::bit_cast<float>(bits);
    }
    const int shift = static_cast<int>((h >> 8) % 25) - 12;
    const double m = 1.0 + static_cast<double>(h >> 40) * 0x1p-24;
    const double near = std::ldexp(x == 0.0 ? 1.0 : std::fabs(x), shift) * m;
    return (h & 2 ? -1.0 : 1.0) * static_cast<float>(near);
}

template <typename Body>
void InThreads(size_t count, int threads, Body body) {
    std::vector<std::thread> pool;
    for (int k = 0; k < threads; ++k)
        pool.emplace_back([=] { body(count * k / threads, count * (k + 1) / threads); });
    for (std::thread& p : pool) p.join();
}

}  // namespace

int main(int argc, char** argv) {
    size_t count = 1000000;
    int threads = 8;
    std::string only;
    bool floats = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--count=", 0) == 0) count = std::stoull(a.substr(8));
        else if (a.rfind("--threads=", 0) == 0) threads = std::stoi(a.substr(10));
        else if (a == "floats") floats = true;
        else only = a;
    }
    int failed = 0;
    if (floats) {
        // Every float in [-2^20, 2^20]: of sinf and cosf, and of atan2f as
        // either argument, the other a float drawn for it from its bits;
        // every float of expf.
        for (const Function& f : kFunctions) {
            if (f.kind != Kind::kFloat || (!only.empty() && only != f.name)) continue;
            const bool pair = f.arity == 2;
            const bool every = std::string(f.name) == "expf";
            const uint64_t top = every ? (uint64_t(1) << 32) - 1 : std::bit_cast<uint32_t>(1048576.0f);
            Tally t;
            InThreads(top + 1, threads, [&](size_t from, size_t to) {
                std::vector<Args> chunk;
                for (size_t i = from; i < to; ++i) {
                    const double x = std::bit_cast<float>(static_cast<uint32_t>(i));
                    if (pair) {
                        const double o = Partner(i, x), p = Partner(i + (uint64_t(1) << 32), x);
                        chunk.push_back({x, o});
                        chunk.push_back({-x, -o});
                        chunk.push_back({p, x});
                        chunk.push_back({-p, -x});
                    } else {
                        chunk.push_back({x, 0});
                        if (!every) chunk.push_back({-x, 0});
                    }
                    if (chunk.size() >= 65536) {
                        Check(f, chunk, 0, chunk.size(), t);
                        chunk.clear();
                    }
                }
                Check(f, chunk, 0, chunk.size(), t);
            });
            std::printf("%s: %llu %s, %llu wrong\n", f.name, static_cast<unsigned long long>(t.checked.load()),
                        pair ? "pairs" : "floats", static_cast<unsigned long long>(t.wrong.load()));
            std::fflush(stdout);
            failed += t.wrong != 0;
        }
        return failed;
    }
    for (const Function& f : kFunctions) {
        if (!only.empty() && only != f.name) continue;
        const std::vector<Args> args = MakeArguments(f, count, 203 + std::hash<std::string>{}(f.name) % 1000);
        Tally t;
        InThreads(args.size(), threads, [&](size_t from, size_t to) { Check(f, args, from, to, t); });
        std::printf("%s: %llu arguments, %llu wrong\n", f.name, static_cast<unsigned long long>(t.checked.load()),
                    static_cast<unsigned long long>(t.wrong.load()));
        std::fflush(stdout);
        failed += t.wrong != 0;
    }
    return failed;
}
