// What the preloaded math libraries share: the C library's own routine,
// found behind the preloaded one, and the definitions that hand back its
// result moved by a library's own move (MOVE for double, MOVEF for float).
#pragma once
#define _GNU_SOURCE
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

#define MOVED1(type, name, move)                                         \
    type name(type x) {                                                  \
        static type (*next)(type);                                       \
        if (next == NULL) next = (type (*)(type))Next(#name);            \
        return move(next(x));                                            \
    }
#define MOVED2(type, name, move)                                         \
    type name(type a, type b) {                                          \
        static type (*next)(type, type);                                 \
        if (next == NULL) next = (type (*)(type, type))Next(#name);      \
        return move(next(a, b));                                         \
    }
// A compiler may take a sine and a cosine of one argument in one call: each
// half is the C library's own, moved as the single calls are.
#define MOVED_SINCOS(type, name, move)                                   \
    void name(type x, type* s, type* c) {                                \
        static void (*next)(type, type*, type*);                         \
        if (next == NULL) next = (void (*)(type, type*, type*))Next(#name); \
        next(x, s, c);                                                   \
        *s = move(*s);                                                   \
        *c = move(*c);                                                   \
    }
