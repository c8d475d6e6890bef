// The engine's own exp, log, log10, pow, sine, cosine, tangent and arc
// functions, for everything the run's state takes from them. The C library
// picks its routines by processor, and those for processors with FMA round
// some results otherwise (and not always correctly), so its results would
// play another game on another machine. These use the basic operations
// alone, which round the same on every processor and from every compiler,
// and return the correctly rounded result for every argument (double's,
// and float's for the float forms): the library's result wherever that is
// the correctly rounded one. A value too near a midpoint between two
// results for the first evaluation to round is worked out in more bits
// until it can be; pow's exact midpoints (x^2 of a 27-bit x, 2^-1075) round
// to even. Special values (zeros, infinities, NaN, arguments outside the
// domain) are the C standard's, bit for bit as the C library returns them,
// signalling NaNs too: pow(sNaN, 0), pow(1, sNaN) and hypot(inf, sNaN) are
// that NaN quieted, where a quiet one would give 1 and inf.
#pragma once

double CrMath_Exp(double x);
double CrMath_Log(double x);
double CrMath_Log10(double x);
double CrMath_Pow(double x, double y);
double CrMath_Sin(double x);
double CrMath_Cos(double x);
double CrMath_Tan(double x);
double CrMath_Asin(double x);
double CrMath_Acos(double x);
double CrMath_Atan(double x);
double CrMath_Atan2(double y, double x);

// The float forms, with kernels of their own in float's precision, rounded
// once to float: the C library's sinf and cosf differ by processor too (for
// 34 of the 2^32 float arguments), and its atan2f is not correctly rounded.
float CrMath_SinF(float x);
float CrMath_CosF(float x);
float CrMath_Atan2F(float y, float x);
// Both of x's at once, one reduction for the two: exactly CrMath_SinF's and
// CrMath_CosF's results.
void CrMath_SinCosF(float x, float* sine, float* cosine);
// e^x rounded once to float, subnormal results too (the C library's expf
// is not correctly rounded either, and the physics library calls it).
float CrMath_ExpF(float x);

// sqrt(x^2 + y^2), correctly rounded for every argument (the C library's
// hypot is not, and glibc's differs from others'); an infinity wins over a
// quiet NaN, as the C standard has it.
double CrMath_Hypot(double x, double y);
