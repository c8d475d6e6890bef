// Preloaded into a program (LD_PRELOAD), this moves the result of every math
// routine of the C library that is not correctly rounded (the real ones, in
// their double and float forms) up by about a millionth of itself, and a
// zero result up to 2^-40: far more than any processor's or library's last
// bit, so that a result that reaches a program's output at all, through a
// threshold, a rounding or a truncation anywhere, moves it. A program whose
// output must take no such result (the game's data file generator, which
// takes the engine's own) writes the same under it.
#define LIBM_SHIFT_NAME "libm_far_off"
#include "tests/game/libm_shift/LibmShift.h"

static double Off(double r) { return r + fabs(r) * 0x1p-20 + 0x1p-40; }
static float OffF(float r) { return r + fabsf(r) * 0x1p-20f + 0x1p-40f; }

#define BOTH1(name)                \
    MOVED1(double, name, Off)      \
    MOVED1(float, name##f, OffF)
#define BOTH2(name)                \
    MOVED2(double, name, Off)      \
    MOVED2(float, name##f, OffF)

BOTH1(sin)
BOTH1(cos)
BOTH1(tan)
BOTH1(asin)
BOTH1(acos)
BOTH1(atan)
BOTH2(atan2)
BOTH1(sinh)
BOTH1(cosh)
BOTH1(tanh)
BOTH1(asinh)
BOTH1(acosh)
BOTH1(atanh)
BOTH1(exp)
BOTH1(exp2)
BOTH1(exp10)
BOTH1(expm1)
BOTH1(log)
BOTH1(log2)
BOTH1(log10)
BOTH1(log1p)
BOTH2(pow)
BOTH2(hypot)
BOTH1(cbrt)
BOTH1(erf)
BOTH1(erfc)
BOTH1(tgamma)
BOTH1(lgamma)
MOVED_SINCOS(double, sincos, Off)
MOVED_SINCOS(float, sincosf, OffF)
