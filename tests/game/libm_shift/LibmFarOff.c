// Preloaded into a program (LD_PRELOAD), this moves the result of every math
// routine of the C library that is not correctly rounded (the real ones, the
// Bessel functions, the gamma functions and the reentrant lgamma_r, the
// complex ones, each in its double, float and long double forms: every one
// the layering check lists that the C library defines) up by about a
// millionth of itself, and a zero result up to 2^-40: far more than any
// processor's or library's last bit, so that a result that reaches a
// program's output at all, through a threshold, a rounding or a truncation
// anywhere, moves it. A program whose output must take no such result (the
// game's data file generator, which takes the engine's own) writes the same
// under it. tests/game/test_game_data_everywhere.sh checks that the list
// here is the layering check's.
#define LIBM_SHIFT_NAME "libm_far_off"
#include "tests/game/libm_shift/LibmShift.h"

static double Off(double r) { return r + fabs(r) * 0x1p-20 + 0x1p-40; }
static float OffF(float r) { return r + fabsf(r) * 0x1p-20f + 0x1p-40f; }
static long double OffL(long double r) { return r + fabsl(r) * 0x1p-20L + 0x1p-40L; }

// Each routine in its three forms: sin, sinf, sinl.
#define ALL(form, name)                 \
    form(double, name, Off)             \
    form(float, name##f, OffF)          \
    form(long double, name##l, OffL)
#define ALL_SINCOS(name)                      \
    MOVED_SINCOS(double, name, Off)           \
    MOVED_SINCOS(float, name##f, OffF)        \
    MOVED_SINCOS(long double, name##l, OffL)
#define ALL_REENTRANT(name)                   \
    MOVED_R(double, name##_r, Off)            \
    MOVED_R(float, name##f_r, OffF)           \
    MOVED_R(long double, name##l_r, OffL)

ALL(MOVED1, sin)
ALL(MOVED1, cos)
ALL(MOVED1, tan)
ALL(MOVED1, asin)
ALL(MOVED1, acos)
ALL(MOVED1, atan)
ALL(MOVED2, atan2)
ALL_SINCOS(sincos)
ALL(MOVED1, sinh)
ALL(MOVED1, cosh)
ALL(MOVED1, tanh)
ALL(MOVED1, asinh)
ALL(MOVED1, acosh)
ALL(MOVED1, atanh)
ALL(MOVED1, exp)
ALL(MOVED1, exp2)
ALL(MOVED1, exp10)
ALL(MOVED1, expm1)
ALL(MOVED1, log)
ALL(MOVED1, log2)
ALL(MOVED1, log10)
ALL(MOVED1, log1p)
ALL(MOVED2, pow)
ALL(MOVED2, hypot)
ALL(MOVED1, cbrt)
ALL(MOVED1, erf)
ALL(MOVED1, erfc)
ALL(MOVED1, tgamma)
ALL(MOVED1, lgamma)
ALL_REENTRANT(lgamma)
ALL(MOVED1, gamma)
ALL(MOVED1, j0)
ALL(MOVED1, j1)
ALL(MOVED_N, jn)
ALL(MOVED1, y0)
ALL(MOVED1, y1)
ALL(MOVED_N, yn)
ALL(MOVED_CR, cabs)
ALL(MOVED_CR, carg)
ALL(MOVED_C1, cexp)
ALL(MOVED_C1, clog)
ALL(MOVED_C1, clog10)
ALL(MOVED_C2, cpow)
ALL(MOVED_C1, csqrt)
ALL(MOVED_C1, csin)
ALL(MOVED_C1, ccos)
ALL(MOVED_C1, ctan)
ALL(MOVED_C1, csinh)
ALL(MOVED_C1, ccosh)
ALL(MOVED_C1, ctanh)
ALL(MOVED_C1, casin)
ALL(MOVED_C1, cacos)
ALL(MOVED_C1, catan)
ALL(MOVED_C1, casinh)
ALL(MOVED_C1, cacosh)
ALL(MOVED_C1, catanh)
