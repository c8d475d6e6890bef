// The maths built-ins: numbers, trigonometry and plane geometry, aggregates
// over argument lists, random numbers, the comparison epsilon, kind tests and
// conversions; and the maths entry points compiled code calls directly.
// Function_Math_Init registers them with the string and array built-ins.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"

// Registers the module's 119 names (maths, strings, arrays) in their order.
void Function_Math_Init();

// Two draws of the engine generator as a 63-bit value v (first word low, the
// second with its top bit cleared high); (v mod |n|) with the sign of n.
// Callers never pass 0; 0 gives 0 without drawing.
int64_t Random_Below64(int64_t n);

// Entry points for compiled code: plain functions on native values.
double Math_Abs(double x);
double Math_Cos(double x);  // in double, snapped below 0.00001
double Math_DegToRad(double x);
double Math_Sign(double x);  // NaN gives -1
double Math_Round(double x);  // halves to even; 0 for NaN, infinities and what no int64 holds
double Math_Random(double x);
double Math_RandomRange(double a, double b);
int64_t Math_IRandom(int64_t n);
int64_t Math_IRandomRange(int64_t a, int64_t b);
float Math_LengthDirX(float length, float direction);
float Math_LengthDirY(float length, float direction);
float Math_PointDirection(float x1, float y1, float x2, float y2);
// The selection of max, min and choose over count value pointers.
void Math_Max(ScriptValue& result, int count, ScriptValue** values);
void Math_Min(ScriptValue& result, int count, ScriptValue** values);
void Math_Choose(ScriptValue& result, int count, ScriptValue** values);

namespace mathbuiltins {

#define BUILTIN_MATH(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

BUILTIN_MATH(F_IsBool);
BUILTIN_MATH(F_IsReal);
BUILTIN_MATH(F_IsString);
BUILTIN_MATH(F_IsArray);
BUILTIN_MATH(F_IsUndefined);
BUILTIN_MATH(F_IsInt32);
BUILTIN_MATH(F_IsInt64);
BUILTIN_MATH(F_IsPtr);
BUILTIN_MATH(F_IsVec3);
BUILTIN_MATH(F_IsVec4);
BUILTIN_MATH(F_IsMatrix);
BUILTIN_MATH(F_IsNan);
BUILTIN_MATH(F_IsInfinity);
BUILTIN_MATH(F_TypeOf);
BUILTIN_MATH(F_Random);
BUILTIN_MATH(F_RandomRange);
BUILTIN_MATH(F_IRandom);
BUILTIN_MATH(F_IRandomRange);
BUILTIN_MATH(F_RandomUseOldVersion);
BUILTIN_MATH(F_RandomSetSeed);
BUILTIN_MATH(F_RandomGetSeed);
BUILTIN_MATH(F_Randomize);
BUILTIN_MATH(F_Abs);
BUILTIN_MATH(F_Round);
BUILTIN_MATH(F_Floor);
BUILTIN_MATH(F_Ceil);
BUILTIN_MATH(F_Sign);
BUILTIN_MATH(F_Frac);
BUILTIN_MATH(F_Sqrt);
BUILTIN_MATH(F_Sqr);
BUILTIN_MATH(F_Exp);
BUILTIN_MATH(F_Ln);
BUILTIN_MATH(F_Log2);
BUILTIN_MATH(F_Log10);
BUILTIN_MATH(F_Sin);
BUILTIN_MATH(F_Cos);
BUILTIN_MATH(F_Tan);
BUILTIN_MATH(F_ArcSin);
BUILTIN_MATH(F_ArcCos);
BUILTIN_MATH(F_ArcTan);
BUILTIN_MATH(F_ArcTan2);
BUILTIN_MATH(F_DSin);
BUILTIN_MATH(F_DCos);
BUILTIN_MATH(F_DTan);
BUILTIN_MATH(F_DArcSin);
BUILTIN_MATH(F_DArcCos);
BUILTIN_MATH(F_DArcTan);
BUILTIN_MATH(F_DArcTan2);
BUILTIN_MATH(F_DegToRad);
BUILTIN_MATH(F_RadToDeg);
BUILTIN_MATH(F_Power);
BUILTIN_MATH(F_Logn);
BUILTIN_MATH(F_Min);
BUILTIN_MATH(F_Max);
BUILTIN_MATH(F_Mean);
BUILTIN_MATH(F_Median);
BUILTIN_MATH(F_Choose);
BUILTIN_MATH(F_Clamp);
BUILTIN_MATH(F_Lerp);
BUILTIN_MATH(F_Real);
BUILTIN_MATH(F_Bool);
BUILTIN_MATH(F_Int64);
BUILTIN_MATH(F_Ptr);
BUILTIN_MATH(F_PointDistance);
BUILTIN_MATH(F_PointDirection);
BUILTIN_MATH(F_LengthDirX);
BUILTIN_MATH(F_LengthDirY);
BUILTIN_MATH(F_PointDistance3D);
BUILTIN_MATH(F_DotProduct);
BUILTIN_MATH(F_DotProductNormalised);
BUILTIN_MATH(F_DotProduct3D);
BUILTIN_MATH(F_DotProduct3DNormalised);
BUILTIN_MATH(F_MathSetEpsilon);
BUILTIN_MATH(F_MathGetEpsilon);
BUILTIN_MATH(F_AngleDifference);

}  // namespace mathbuiltins
