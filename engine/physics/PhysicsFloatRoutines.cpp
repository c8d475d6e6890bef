// The C library's float sine, cosine, sincos, exp and atan2, defined by
// every program that links the physics module (its link options keep this
// object in): the physics library calls them for every rotation it builds,
// and the C library's round by processor. The dynamic linker binds the
// library's calls to the program's own definitions before the C library's,
// so the world steps the same everywhere; every other library the process
// loads takes them as well.
#include <cmath>

#include "engine/code/CrMath.h"

extern "C" {

float sinf(float x) noexcept { return CrMath_SinF(x); }

float cosf(float x) noexcept { return CrMath_CosF(x); }

// A compiler takes a sine and a cosine of one angle in one call: each half
// is the single call's.
void sincosf(float x, float* s, float* c) noexcept { CrMath_SinCosF(x, s, c); }

float expf(float x) noexcept { return CrMath_ExpF(x); }

float atan2f(float y, float x) noexcept { return CrMath_Atan2F(y, x); }

}  // extern "C"
