// The Math library object: eight constants and eighteen functions over
// doubles, with rounding half to even in 32 bits and random reals drawn from
// the engine's generator over [0, 32767).
#pragma once

#include "engine/code/ScriptValue.h"

class CInstance;

#define JS_MATH_ROUTINE(name) \
    void JS_Math_##name(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args)
JS_MATH_ROUTINE(abs);
JS_MATH_ROUTINE(acos);
JS_MATH_ROUTINE(asin);
JS_MATH_ROUTINE(atan);
JS_MATH_ROUTINE(atan2);
JS_MATH_ROUTINE(ceil);
JS_MATH_ROUTINE(cos);
JS_MATH_ROUTINE(exp);
JS_MATH_ROUTINE(floor);
JS_MATH_ROUTINE(log);
JS_MATH_ROUTINE(max);
JS_MATH_ROUTINE(min);
JS_MATH_ROUTINE(pow);
JS_MATH_ROUTINE(random);
JS_MATH_ROUTINE(round);
JS_MATH_ROUTINE(sin);
JS_MATH_ROUTINE(sqrt);
JS_MATH_ROUTINE(tan);
#undef JS_MATH_ROUTINE

// The pow rules on two numbers (the routine converts its arguments first).
double JS_MathPow(double x, double y);
// Math.round's rule: to nearest, ties to even, as a 32-bit integer; NaN, the
// infinities and results outside the int32 range give 0.
double JS_MathRound(double x);
