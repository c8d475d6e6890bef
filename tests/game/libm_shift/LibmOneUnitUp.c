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
#define LIBM_SHIFT_NAME "libm_one_unit_up"
#include "tests/game/libm_shift/LibmShift.h"

static double Up(double r) { return nextafter(r, INFINITY); }
static float UpF(float r) { return nextafterf(r, INFINITY); }

MOVED1(double, sin, Up)
MOVED1(double, cos, Up)
MOVED2(double, atan2, Up)
MOVED2(double, hypot, Up)
MOVED1(float, sinf, UpF)
MOVED1(float, cosf, UpF)
MOVED2(float, atan2f, UpF)
MOVED2(float, hypotf, UpF)
MOVED1(float, expf, UpF)
MOVED_SINCOS(double, sincos, Up)
MOVED_SINCOS(float, sincosf, UpF)
