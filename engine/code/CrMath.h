// The engine's own exp, log, pow, sine, cosine, tangent and arc functions,
// for everything the run's state takes from them. The C library picks its
// routines by processor, and those for processors with FMA round some
// results otherwise (and not always correctly), so its results would play
// another game on another machine. These use the basic operations alone,
// which round the same on every processor and from every compiler, and are
// correctly rounded to double: the library's result wherever that is the
// correctly rounded one. The exception is a result closer to a midpoint
// between two doubles than its error of about 2^-95 (about one in 2^40 of
// random arguments, the hard cases near 1 excepted, which are worked out
// further); there too the result is the same everywhere, and pow's exact
// midpoints (x^2 of a 27-bit x) round to even. Special values (zeros,
// infinities, NaN, arguments outside the domain) are the C standard's, bit
// for bit as the C library returns them.
#pragma once

double CrMath_Exp(double x);
double CrMath_Log(double x);
// log10 as the C library computes it from log (so its value where log is
// correctly rounded): k log10(2) + log(m) / ln(10) for x = m 2^k.
double CrMath_Log10(double x);
double CrMath_Pow(double x, double y);
double CrMath_Sin(double x);
double CrMath_Cos(double x);
double CrMath_Tan(double x);
double CrMath_Asin(double x);
double CrMath_Acos(double x);
double CrMath_Atan(double x);
double CrMath_Atan2(double y, double x);

// The float forms of sine and cosine, through the double ones: the C
// library's sinf and cosf differ by processor too (for 34 of the 2^32 float
// arguments), its atan2f and the others of float do not.
inline float CrMath_SinF(float x) { return static_cast<float>(CrMath_Sin(static_cast<double>(x))); }
inline float CrMath_CosF(float x) { return static_cast<float>(CrMath_Cos(static_cast<double>(x))); }

// sqrt(x^2 + y^2), correctly rounded for every argument (the C library's
// hypot is not, and glibc's differs from others'); an infinity wins over a
// NaN, as the C standard has it.
double CrMath_Hypot(double x, double y);
