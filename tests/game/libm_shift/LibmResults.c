// Calls each math routine named on the command line once, on arguments in
// its domain, through the binding a program that calls it gets (a preloaded
// library's definition of the name first, else the C library's), and prints
// what it gave: a line a routine, its name and its results (two for sincos
// and a complex result) in hexadecimal floating point. With --against FILE,
// the lines a run outside the preload printed, it prints instead each
// routine whose result is the C library's own, or moved further than a
// preloaded library's move (a few millionths: another routine's result, or
// none), and exits 1 when there is one.
//   LibmResults [--against FILE] ROUTINE...
#define _GNU_SOURCE
#include <complex.h>
#include <dlfcn.h>
#include <gnu/lib-names.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// How a routine is called: its arguments and its results.
enum Shape { kReal1, kReal2, kSinCos, kOrder, kReentrant, kComplex1, kComplex2, kComplexReal };

// Each routine of the C library's that the preloaded libraries move, by its
// double form's name, with its argument (x; z = x + 0.25i, and a second
// argument 0.75 or 0.75 + 0.5i; the order of jn and yn 2).
static const struct {
    const char* name;
    enum Shape shape;
    double x;
} kRoutines[] = {
    {"sin", kReal1, 0.5},        {"cos", kReal1, 0.5},      {"tan", kReal1, 0.5},     {"asin", kReal1, 0.5},
    {"acos", kReal1, 0.5},       {"atan", kReal1, 0.5},     {"atan2", kReal2, 0.5},   {"sincos", kSinCos, 0.5},
    {"sinh", kReal1, 0.5},       {"cosh", kReal1, 0.5},     {"tanh", kReal1, 0.5},    {"asinh", kReal1, 0.5},
    {"acosh", kReal1, 1.5},      {"atanh", kReal1, 0.5},    {"exp", kReal1, 0.5},     {"exp2", kReal1, 0.5},
    {"exp10", kReal1, 0.5},      {"pow10", kReal1, 0.5},    {"expm1", kReal1, 0.5},   {"log", kReal1, 0.5},
    {"log2", kReal1, 0.5},       {"log10", kReal1, 0.5},    {"log1p", kReal1, 0.5},   {"pow", kReal2, 0.5},
    {"hypot", kReal2, 0.5},      {"cbrt", kReal1, 0.5},     {"erf", kReal1, 0.5},     {"erfc", kReal1, 0.5},
    {"tgamma", kReal1, 0.5},     {"lgamma", kReal1, 0.5},   {"lgamma_r", kReentrant, 0.5},
    {"gamma", kReal1, 0.5},      {"j0", kReal1, 0.5},       {"j1", kReal1, 0.5},      {"jn", kOrder, 0.5},
    {"y0", kReal1, 0.5},         {"y1", kReal1, 0.5},       {"yn", kOrder, 0.5},      {"cabs", kComplexReal, 0.5},
    {"carg", kComplexReal, 0.5}, {"cexp", kComplex1, 0.5},  {"clog", kComplex1, 0.5}, {"clog10", kComplex1, 0.5},
    {"cpow", kComplex2, 0.5},    {"csqrt", kComplex1, 0.5}, {"csin", kComplex1, 0.5}, {"ccos", kComplex1, 0.5},
    {"ctan", kComplex1, 0.5},    {"csinh", kComplex1, 0.5}, {"ccosh", kComplex1, 0.5}, {"ctanh", kComplex1, 0.5},
    {"casin", kComplex1, 0.5},   {"cacos", kComplex1, 0.5}, {"catan", kComplex1, 0.5}, {"casinh", kComplex1, 0.5},
    {"cacosh", kComplex1, 0.5},  {"catanh", kComplex1, 0.5},
};

// The routine's results, into `out` (as long double, which holds every
// float and double exactly): their count.
#define CALLS(T, Form)                                                                   \
    static int Call##Form(void* f, enum Shape shape, double x, long double out[2]) {     \
        const T a = (T)x, b = (T)0.75;                                                   \
        const T complex z = (T)x + (T)0.25 * I, w = (T)0.75 + (T)0.5 * I;                \
        T s = 0, c = 0;                                                                  \
        T complex r = 0;                                                                 \
        int sign = 0;                                                                    \
        switch (shape) {                                                                 \
        case kReal1: out[0] = ((T(*)(T))f)(a); return 1;                                 \
        case kReal2: out[0] = ((T(*)(T, T))f)(a, b); return 1;                           \
        case kOrder: out[0] = ((T(*)(int, T))f)(2, a); return 1;                         \
        case kReentrant: out[0] = ((T(*)(T, int*))f)(a, &sign); return 1;                \
        case kComplexReal: out[0] = ((T(*)(T complex))f)(z); return 1;                   \
        case kSinCos: ((void (*)(T, T*, T*))f)(a, &s, &c); break;                        \
        case kComplex1: r = ((T complex(*)(T complex))f)(z); break;                     \
        case kComplex2: r = ((T complex(*)(T complex, T complex))f)(z, w); break;        \
        }                                                                                \
        out[0] = shape == kSinCos ? s : __real__ r;                                      \
        out[1] = shape == kSinCos ? c : __imag__ r;                                      \
        return 2;                                                                        \
    }
CALLS(double, Double)
CALLS(float, Float)
CALLS(long double, Long)

static int Known(const char* name) {
    for (size_t k = 0; k < sizeof kRoutines / sizeof kRoutines[0]; ++k)
        if (strcmp(kRoutines[k].name, name) == 0) return (int)k;
    return -1;
}

// The routine `name` (a double form of the list, or its float or long
// double form: sinf, sinl, lgammaf_r), called once: the count of its
// results, or 0 with why it has none in `why`.
static int Call(const char* name, long double out[2], const char** why) {
    int k = Known(name);
    char type = 0;
    const size_t n = strlen(name);
    // The type's letter stands before the reentrant form's "_r".
    const size_t end = n > 2 && strcmp(name + n - 2, "_r") == 0 ? n - 2 : n;
    if (k < 0 && end > 1 && (name[end - 1] == 'f' || name[end - 1] == 'l') && n < 64) {
        char form[64];
        snprintf(form, sizeof form, "%.*s%s", (int)(end - 1), name, name + end);
        k = Known(form);
        type = name[end - 1];
    }
    if (k < 0) return *why = "no routine this program knows how to call", 0;
    void* f = dlsym(RTLD_DEFAULT, name);
    if (f == NULL) return *why = "no routine of that name in the process", 0;
    const double x = kRoutines[k].x;
    const enum Shape shape = kRoutines[k].shape;
    return type == 'f' ? CallFloat(f, shape, x, out) : type == 'l' ? CallLong(f, shape, x, out)
                                                                   : CallDouble(f, shape, x, out);
}

// Whether `moved` is `own` moved as a preloaded library moves it: not the
// same, and by at most a few millionths of it (and 2^-38 at 0).
static int Moved(long double own, long double moved) {
    const long double by = moved > own ? moved - own : own - moved;
    const long double size = own < 0 ? -own : own;
    return moved != own && by <= size * 0x1p-18L + 0x1p-38L;
}

int main(int argc, char** argv) {
    // The C library's math, for a program that does not link it itself.
    if (dlopen(LIBM_SO, RTLD_NOW | RTLD_GLOBAL) == NULL) {
        fprintf(stderr, "LibmResults: cannot load %s\n", LIBM_SO);
        return 2;
    }
    const char* against = NULL;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "--against") == 0) {
        against = argv[2];
        first = 3;
    }
    if (first >= argc) {
        fprintf(stderr, "usage: LibmResults [--against FILE] ROUTINE...\n");
        return 2;
    }
    FILE* own = NULL;
    if (against != NULL && (own = fopen(against, "r")) == NULL) {
        fprintf(stderr, "LibmResults: cannot read %s\n", against);
        return 2;
    }
    int failed = 0;
    for (int i = first; i < argc; ++i) {
        long double out[2] = {0, 0};
        const char* why = NULL;
        const int count = Call(argv[i], out, &why);
        if (count == 0) {
            printf("%s: %s\n", argv[i], why);
            failed = 1;
            continue;
        }
        if (own == NULL) {
            printf("%s", argv[i]);
            for (int k = 0; k < count; ++k) printf(" %La", out[k]);
            printf("\n");
            continue;
        }
        // Its line outside the preload.
        char line[256], name[64];
        long double before[2] = {0, 0};
        int found = 0;
        rewind(own);
        while (!found && fgets(line, sizeof line, own)) {
            char* at = line;
            if (sscanf(line, "%63s", name) != 1 || strcmp(name, argv[i]) != 0) continue;
            at += strlen(name);
            for (int k = 0; k < count; ++k) before[k] = strtold(at, &at);
            found = 1;
        }
        if (!found) {
            printf("%s: not called outside the preload\n", argv[i]);
            failed = 1;
            continue;
        }
        for (int k = 0; k < count; ++k) {
            if (Moved(before[k], out[k])) continue;
            const char* part = count == 1 ? "its result" : k == 0 ? "its first result" : "its second result";
            if (before[k] == out[k])
                printf("%s: %s is the C library's own, %La\n", argv[i], part, out[k]);
            else
                printf("%s: %s moved from the C library's %La to %La, further than a preloaded move\n", argv[i], part,
                       before[k], out[k]);
            failed = 1;
        }
    }
    return failed;
}
