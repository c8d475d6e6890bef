// Preloaded into a program (LD_PRELOAD), this stands for another processor's
// or another C library's rounding of the math routines a run's input could
// be built from: each result of sin, cos, atan2 and hypot (and their float
// and sincos forms) and of expf is the C library's own moved one unit up. A
// run whose state or input took any of them plays another game under it, so
// records that stay the same show that none depends on them. In the record
// programs only the frame's drawing calls sin and cos (the circles' tables),
// and a test's own expectations hypot; no call of the others reaches them.
// A program that defines one of these names itself binds its calls, and its
// libraries', to its own: every program that links the physics module
// defines the float sine, cosine, sincos, exp and atan2, so the moves of
// those show only that it still does (a program that lost its definitions
// would step its physics world on the moved ones, and its record would
// move).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static void* Next(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (f == NULL) {
        fprintf(stderr, "libm_one_unit_up: no %s in the C library\n", name);
        abort();
    }
    return f;
}

#define UP1(type, name, up)                                              \
    type name(type x) {                                                  \
        static type (*next)(type);                                       \
        if (next == NULL) next = (type (*)(type))Next(#name);            \
        return up(next(x), INFINITY);                                    \
    }
#define UP2(type, name, up)                                              \
    type name(type a, type b) {                                          \
        static type (*next)(type, type);                                 \
        if (next == NULL) next = (type (*)(type, type))Next(#name);      \
        return up(next(a, b), INFINITY);                                 \
    }

UP1(double, sin, nextafter)
UP1(double, cos, nextafter)
UP2(double, atan2, nextafter)
UP2(double, hypot, nextafter)
UP1(float, sinf, nextafterf)
UP1(float, cosf, nextafterf)
UP2(float, atan2f, nextafterf)
UP2(float, hypotf, nextafterf)
UP1(float, expf, nextafterf)

// A compiler may take a sine and a cosine of one argument in one call. Each
// half is the C library's own, moved as the single calls are.
void sincos(double x, double* s, double* c) {
    static void (*next)(double, double*, double*);
    if (next == NULL) next = (void (*)(double, double*, double*))Next("sincos");
    next(x, s, c);
    *s = nextafter(*s, INFINITY);
    *c = nextafter(*c, INFINITY);
}
void sincosf(float x, float* s, float* c) {
    static void (*next)(float, float*, float*);
    if (next == NULL) next = (void (*)(float, float*, float*))Next("sincosf");
    next(x, s, c);
    *s = nextafterf(*s, INFINITY);
    *c = nextafterf(*c, INFINITY);
}
