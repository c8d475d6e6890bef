// The engine's own math routines (engine/code/CrMath.h) beside the C
// library's, each on the same 1,024 arguments of the kind a game gives it
// (angles of a few turns, powers of a frame's time step, ratios and lengths
// of screen distances), in nanoseconds per call; the ratios are CrMath's time over the
// library's. Run with --benchmark_repetitions=3
// --benchmark_enable_random_interleaving=true for three interleaved rounds,
// whose medians the ratios then take.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/CrMath.h"

namespace {

// Times each CrMath routine and its C library counterpart on identical arguments. The accessors
// from Angles to Vectors each hold one argument set built by Make, and the pair macros wrap two
// expressions in lambdas that RunDouble or RunFloat applies to the whole set once per iteration.
// The double library calls go by name, while the float ones go through pointers that Library looks
// up in libm. After the runs, main divides the median iteration times by the set's size to print
// nanoseconds per call, then prints the ratio for each name in kNames.
constexpr int kArguments = 1024;

struct Arguments {
    // Parallel arrays of kArguments entries: index i gives one argument pair, and fa and fb hold
    // the same pair rounded to float.
    std::vector<double> a, b;
    std::vector<float> fa, fb;
};

// lo..hi for the first argument, blo..bhi for the second.
Arguments Make(double lo, double hi, double blo = 0.0, double bhi = 0.0) {
    // The fixed seed makes the arguments the same in every run, so figures from different runs
    // stay comparable.
    std::mt19937_64 g(203);
    Arguments out;
    for (int i = 0; i < kArguments; ++i) {
        out.a.push_back(std::uniform_real_distribution<double>(lo, hi)(g));
        // Drawn even for one-argument routines: with blo and bhi both 0 it yields 0, and b still
        // has an entry for every index the loops read.
        out.b.push_back(std::uniform_real_distribution<double>(blo, bhi)(g));
        out.fa.push_back(static_cast<float>(out.a.back()));
        out.fb.push_back(static_cast<float>(out.b.back()));
    }
    return out;
}

const Arguments& Angles() {
    // About four turns either way, as 25 / 6.283 is 3.98. The static is filled on the first call,
    // which the macros make while passing arguments, before the timed loop starts.
    static const Arguments a = Make(-25.0, 25.0);
    return a;
}
const Arguments& Exponents() {
    static const Arguments a = Make(-20.0, 20.0);
    return a;
}
const Arguments& Positives() {
    // The lower bound stays above zero because log and log10 have no finite value there.
    static const Arguments a = Make(1e-3, 1e4);
    return a;
}
const Arguments& Powers() {
    // Bases are positive, so a fractional exponent still gives a real result; the extremes are
    // 10^3 = 1000 and 10^-3 = 0.001.
    static const Arguments a = Make(0.1, 10.0, -3.0, 3.0);
    return a;
}
const Arguments& Units() {
    // The whole domain of asin and acos; anything outside it would give NaN.
    static const Arguments a = Make(-1.0, 1.0);
    return a;
}
const Arguments& Slopes() {
    static const Arguments a = Make(-100.0, 100.0);
    return a;
}
const Arguments& Vectors() {
    // Both coordinates take either sign, so atan2 is timed in all four quadrants.
    static const Arguments a = Make(-500.0, 500.0, -500.0, 500.0);
    return a;
}

// F is a template parameter, so each lambda has its own type and the compiler can inline it into
// the loop.
template <typename F>
void RunDouble(benchmark::State& state, const Arguments& args, F f) {
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kArguments; ++i) sum += f(args.a[size_t(i)], args.b[size_t(i)]);
        // Summing the results and handing the sum over here keeps the compiler from dropping the
        // calls as unused.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kArguments);
}

template <typename F>
void RunFloat(benchmark::State& state, const Arguments& args, F f) {
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kArguments; ++i) sum += f(args.fa[size_t(i)], args.fb[size_t(i)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kArguments);
}

// One pair of benchmarks: BM_CrMath_<name> and BM_Library_<name>.
#define CRMATH_PAIR(name, args, ours, library)                                                         \
    void BM_CrMath_##name(benchmark::State& s) {                                                     \
        RunDouble(s, args(), [](double a, [[maybe_unused]] double b) { return ours; });               \
    }                                                                                                \
    BENCHMARK(BM_CrMath_##name);                                                                     \
    void BM_Library_##name(benchmark::State& s) {                                                    \
        RunDouble(s, args(), [](double a, [[maybe_unused]] double b) { return library; });            \
    }                                                                                                \
    BENCHMARK(BM_Library_##name);
// The float twin of CRMATH_PAIR. Both expressions are pasted into lambda bodies, so they must name
// their arguments a and b.
#define CRMATH_PAIR_F(name, args, ours, library)                                                   \
    void BM_CrMath_##name(benchmark::State& s) {                                                 \
        RunFloat(s, args(), [](float a, [[maybe_unused]] float b) { return ours; });              \
    }                                                                                            \
    BENCHMARK(BM_CrMath_##name);                                                                 \
    void BM_Library_##name(benchmark::State& s) {                                                \
        RunFloat(s, args(), [](float a, [[maybe_unused]] float b) { return library; });           \
    }                                                                                            \
    BENCHMARK(BM_Library_##name);

// A pair added here is reported at the end only if kNames also lists its name.
CRMATH_PAIR(exp, Exponents, CrMath_Exp(a), std::exp(a))
CRMATH_PAIR(log, Positives, CrMath_Log(a), std::log(a))
CRMATH_PAIR(log10, Positives, CrMath_Log10(a), std::log10(a))
CRMATH_PAIR(pow, Powers, CrMath_Pow(a, b), std::pow(a, b))
CRMATH_PAIR(sin, Angles, CrMath_Sin(a), std::sin(a))
CRMATH_PAIR(cos, Angles, CrMath_Cos(a), std::cos(a))
CRMATH_PAIR(tan, Angles, CrMath_Tan(a), std::tan(a))
CRMATH_PAIR(asin, Units, CrMath_Asin(a), std::asin(a))
CRMATH_PAIR(acos, Units, CrMath_Acos(a), std::acos(a))
CRMATH_PAIR(atan, Slopes, CrMath_Atan(a), std::atan(a))
CRMATH_PAIR(atan2, Vectors, CrMath_Atan2(a, b), std::atan2(a, b))
// The C library's own float routines. The program links the physics module,
// and so defines sinf, cosf, sincosf, expf and atan2f as the engine's
// (engine/physics/PhysicsFloatRoutines.cpp): a call by name would take
// those. The library's come from the math library itself.
struct LibraryFloats {
    float (*sin)(float);
    float (*cos)(float);
    void (*sincos)(float, float*, float*);
    float (*exp)(float);
    float (*atan2)(float, float);
};
template <typename T>
T Own(void* library, const char* name) {
    // The null test matters: in glibc a null handle is RTLD_DEFAULT, which would search the
    // program first and could return the engine's own sinf.
    void* f = library ? dlsym(library, name) : nullptr;
    if (!f) {
        std::fprintf(stderr, "bench_crmath: no %s in the C library's math library\n", name);
        std::exit(1);
    }
    return reinterpret_cast<T>(f);
}
const LibraryFloats& Library() {
    static const LibraryFloats l = [] {
        // RTLD_NOLOAD yields a handle only if libm is already loaded; otherwise the next line
        // loads it. The handle is never closed, so the pointers stay valid.
        void* m = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!m) m = dlopen("libm.so.6", RTLD_NOW);
        return LibraryFloats{Own<float (*)(float)>(m, "sinf"), Own<float (*)(float)>(m, "cosf"),
                             Own<void (*)(float, float*, float*)>(m, "sincosf"), Own<float (*)(float)>(m, "expf"),
                             Own<float (*)(float, float)>(m, "atan2f")};
    }();
    return l;
}
float LibrarySinCos(float a) {
    float s = 0.0f, c = 0.0f;
    Library().sincos(a, &s, &c);
    // Adding both outputs uses each of them and gives RunFloat the single float it sums; SinCos
    // does the same, so the extra work is equal on both sides.
    return s + c;
}
float SinCos(float a) {
    float s = 0.0f, c = 0.0f;
    CrMath_SinCosF(a, &s, &c);
    return s + c;
}

CRMATH_PAIR(hypot, Vectors, CrMath_Hypot(a, b), std::hypot(a, b))
CRMATH_PAIR_F(sinf, Angles, CrMath_SinF(a), Library().sin(a))
CRMATH_PAIR_F(cosf, Angles, CrMath_CosF(a), Library().cos(a))
CRMATH_PAIR_F(sincosf, Angles, SinCos(a), LibrarySinCos(a))
CRMATH_PAIR_F(expf, Exponents, CrMath_ExpF(a), Library().exp(a))
CRMATH_PAIR_F(atan2f, Vectors, CrMath_Atan2F(a, b), Library().atan2(a, b))

const char* const kNames[] = {"exp", "log",  "log10", "pow",  "sin",  "cos",  "tan",
                              "asin", "acos", "atan", "atan2", "hypot", "sinf", "cosf", "atan2f",
                              "sincosf", "expf"};

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        for (const char* name : kNames) {
            const std::string ours = std::string("BM_CrMath_") + name, library = std::string("BM_Library_") + name;
            // Skips a name unless both halves have results, as when a benchmark filter leaves one
            // out.
            if (!r.Has(ours) || !r.Has(library)) continue;
            // One iteration makes kArguments calls, so a median of 10,240 ns prints as 10.0 ns.
            std::printf("%s: %.1f ns, the library %.1f ns\n", name, r.Median(ours) / kArguments,
                        r.Median(library) / kArguments);
            r.PrintMedianRatio(std::string(name) + ": CrMath / the C library", ours, library);
        }
    });
}
