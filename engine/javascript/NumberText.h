// Numbers to text for the bytecode object runtime: the shortest decimal text
// that reads back as the same double, radix digits, and the small character
// and number tests the number parser and the number built-ins share.
#pragma once

#include <cstddef>

// Writes the shortest round-trip text of value (with "NaN", "Infinity",
// "-Infinity", "-0") and a NUL; returns the NUL's position, or nullptr when
// the text does not fit. A capacity below 10 always fails.
char* JS_NumberToText(char* buffer, double value, size_t capacity);

// The digit texts of toPrecision, toFixed and toExponential. Each rounds the
// value to nearest on its exact decimal expansion, a tie going to the larger
// magnitude, and writes an exponent without padding (e+2, e-7). Each returns
// the NUL's position; the buffer must hold JS_DigitTextCapacity bytes.
inline constexpr int JS_DigitTextCapacity = 128;

// A finite value with p significant digits (1 <= p <= 100): fixed notation
// when the first digit's decimal exponent e is -6 to p - 1, else d.ddde+e or
// d.ddde-e. Zero is p zeros (0.00 for p 3) and has no sign.
char* JS_PrecisionText(char* buffer, double value, int p);

// A value of magnitude below 1e21 with f digits after the point (0 <= f <=
// 100): 0.00 for zero, either sign; a negative value keeps its sign even
// when it rounds to zero (-0.00).
char* JS_FixedText(char* buffer, double value, int f);

// A finite value as d.ddde+x with f digits after the point (0 <= f <= 100),
// or with f below 0 as many as it takes to read back as the same value (the
// shortest, as the number's own text has them). Zero is 0e+0 (0.00e+0 for
// f 2) and has no sign.
char* JS_ExponentialText(char* buffer, double value, int f);

// Lays out the digits d1..dk (value = 0.d1...dk * 10^n) in plain or exponent
// form; returns the end of the text (its NUL) or nullptr when it does not fit.
char* JS_LayoutDigits(char* buffer, const char* digits, const char* digitsEnd, int n, bool negative,
                      size_t capacity);

// The digits of a non-negative integral value in radix 2..36, most
// significant first, and a NUL. A negative value gives the digits of its
// magnitude, a fraction those of its integer part. Non-finite input or a
// radix outside 2..36 writes nothing. The buffer must hold 1025 bytes.
void JS_IntegerToRadixText(double value, char* out, int radix);

// The digits after the radix point of 0 <= value < 1 in radix 2..36, and a
// NUL; at most JS_FractionRadixDigitLimit digits (an odd radix rarely reaches
// an exact end), so the buffer must hold 1101 bytes. Only the fraction of a
// value of 1 or more is used; 0 or less gives the empty text. Non-finite
// input or a radix outside 2..36 writes nothing.
inline constexpr int JS_FractionRadixDigitLimit = 1100;
void JS_FractionToRadixText(double value, char* out, int radix);

// 0..radix-1 for a digit of either case, else -1 (also for a radix of 0 or less).
int JS_DigitValue(int character, int radix);
bool JS_IsRadixDigit(int character, int radix);

// True when all eleven exponent bits are set (NaN or an infinity).
bool JS_IsNonFinite(double value);
