// Numbers to text for the bytecode object runtime: the shortest decimal text
// that reads back as the same double, radix digits, and the small character
// and number tests the number parser and the number built-ins share.
#pragma once

#include <cstddef>

// Writes the shortest round-trip text of value (with "NaN", "Infinity",
// "-Infinity", "-0") and a NUL; returns the NUL's position, or nullptr when
// the text does not fit. A capacity below 10 always fails.
char* JS_NumberToText(char* buffer, double value, size_t capacity);

// The text of a finite value with p significant digits (1 <= p <= 100):
// the value rounded to nearest on its exact decimal expansion, a tie going to
// the larger magnitude; fixed notation when the first digit's decimal
// exponent e is -6 to p - 1, else d.ddde+e or d.ddde-e. Zero is p zeros
// (0.00 for p 3) and has no sign. Returns the NUL's position; the buffer must
// hold JS_PrecisionTextCapacity bytes.
inline constexpr int JS_PrecisionTextCapacity = 128;
char* JS_PrecisionText(char* buffer, double value, int p);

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
