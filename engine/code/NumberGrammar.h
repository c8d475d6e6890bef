// The text-to-number grammar of the object runtime, shared by its ToNumber
// and by the built-in argument getters: white space (JS_IsWhiteSpace) around
// the number, "0x" hexadecimal wrapping in 32 signed bits, the "Infinity"
// words, and the longest plain decimal prefix; anything else after the number
// makes it NaN.
#pragma once

#include <bit>
#include <cstdint>

// The NaN the parser gives: every mantissa bit set.
inline constexpr uint64_t kParserNaNBits = 0x7FFFFFFFFFFFFFFFull;
inline double JS_ParserNaN() { return std::bit_cast<double>(kParserNaNBits); }

// The number a NUL-terminated UTF-8 text denotes; a null, empty or blank text
// is +0; a text that is no number gives JS_ParserNaN().
double JS_StringToNumber(const char* text);

// The end of the longest plain decimal literal at p (sign, digits with an
// optional fraction, optional exponent); p itself when there is none. Only
// this form is read, so the C library's "inf", "nan" and hexadecimal floats
// never get a say.
const char* String_DecimalPrefixEnd(const char* p);
