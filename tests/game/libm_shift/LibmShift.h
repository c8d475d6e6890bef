// What the preloaded math libraries share: the C library's own routine,
// found behind the preloaded one, and the definitions that hand back its
// result moved by a library's own move (MOVE for double, MOVEF for float).
#pragma once
#define _GNU_SOURCE
#include <complex.h>
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static void* Next(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (f == NULL) {
        fprintf(stderr, "%s: no %s in the C library\n", LIBM_SHIFT_NAME, name);
        abort();
    }
    return f;
}

// Within the definition of a routine, `next`: the C library's own routine of
// that name and type, found on the first call.
#define NEXT(name)                                                          \
    static __typeof__(name)* next;                                          \
    if (next == NULL) next = (__typeof__(name)*)Next(#name)

#define MOVED1(type, name, move)                                            \
    type name(type x) {                                                     \
        NEXT(name);                                                         \
        return move(next(x));                                               \
    }
#define MOVED2(type, name, move)                                            \
    type name(type a, type b) {                                             \
        NEXT(name);                                                         \
        return move(next(a, b));                                            \
    }
// A compiler may take a sine and a cosine of one argument in one call: each
// half is the C library's own, moved as the single calls are.
#define MOVED_SINCOS(type, name, move)                                      \
    void name(type x, type* s, type* c) {                                   \
        NEXT(name);                                                         \
        next(x, s, c);                                                      \
        *s = move(*s);                                                      \
        *c = move(*c);                                                      \
    }
// The Bessel functions of integer order (jn, yn) and the reentrant log-gamma
// (lgamma_r, which hands the sign back through its pointer).
#define MOVED_N(type, name, move)                                           \
    type name(int n, type x) {                                              \
        NEXT(name);                                                         \
        return move(next(n, x));                                            \
    }
#define MOVED_R(type, name, move)                                           \
    type name(type x, int* sign) {                                          \
        NEXT(name);                                                         \
        return move(next(x, sign));                                         \
    }
// The complex ones: each part of a complex result moved as a real one is,
// a real result (cabs, carg) as the real routines' are.
#define MOVE_PARTS(r, move) (__real__(r) = move(__real__(r)), __imag__(r) = move(__imag__(r)), (r))
#define MOVED_C1(type, name, move)                                          \
    type complex name(type complex z) {                                     \
        NEXT(name);                                                         \
        type complex r = next(z);                                           \
        return MOVE_PARTS(r, move);                                         \
    }
#define MOVED_C2(type, name, move)                                          \
    type complex name(type complex a, type complex b) {                     \
        NEXT(name);                                                         \
        type complex r = next(a, b);                                        \
        return MOVE_PARTS(r, move);                                         \
    }
#define MOVED_CR(type, name, move)                                          \
    type name(type complex z) {                                             \
        NEXT(name);                                                         \
        return move(next(z));                                               \
    }
