// Numbers and text for the bytecode object runtime: the small character and
// number tests the number parser and the number built-ins share.
#pragma once

// 0..radix-1 for a digit of either case, else -1 (also for a radix of 0 or less).
int JS_DigitValue(int character, int radix);
bool JS_IsRadixDigit(int character, int radix);

// True when all eleven exponent bits are set (NaN or an infinity).
bool JS_IsNonFinite(double value);
