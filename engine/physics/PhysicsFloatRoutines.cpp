// The C library's float sine, cosine, sincos, exp and atan2, defined by
// every program that links the physics module (its link options keep this
// object in): the physics library calls them for every rotation it builds,
// and the C library's round by processor. The dynamic linker binds the
// library's calls to the program's own definitions before the C library's;
// every other library the process loads takes them as well.
//
// The rest of a world's step is the physics library's own arithmetic, which
// the project does not compile. Debian's x86-64 build of it is built for the
// plain x86-64 base, whose SSE arithmetic rounds each operation once and has
// no fused multiply-add, and the test command's machine-code check reads the
// library the record programs load (scripts/check-fused.sh --physics-of):
// with that build a world steps the same on every x86-64 processor. Another
// processor's build of that library (arm64's, where a compiler fuses a
// multiply and an add unless told not to), or another version of it, may
// step a world its own way: nothing here can promise the same steps there.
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
