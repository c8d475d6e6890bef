// Shortest round-trip number texts, radix digits and the character tests of the
// number parser.
#include "engine/javascript/NumberText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr char kLower[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char kUpper[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The exact decimal digits of a finite value above 0, most significant
// first and without leading zeros, and the decimal exponent of the first:
// value = d1.d2d3... * 10^exponent. A double is m * 2^k with an integer m;
// for k < 0 that is m * 5^-k / 10^-k, so either way the digits are those of
// an integer, built here in base 10^9 limbs (least significant first).
// An expansion has at most 767 digits (2^-1074 times a 53-bit integer).
constexpr int kExactDigitsCapacity = 800;
int ExactDigits(double value, char* digits, int& exponent) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t m = bits & 0xFFFFFFFFFFFFFull;
    int k = -1074;
    if (field != 0) {
        m |= 1ull << 52;
        k = field - 1075;
    }
    constexpr uint32_t kBase = 1000000000u;
    uint32_t limbs[kExactDigitsCapacity / 9 + 2];
    int count = 0;
    for (uint64_t rest = m; rest != 0; rest /= kBase) limbs[count++] = static_cast<uint32_t>(rest % kBase);
    auto multiply = [&](uint32_t factor) {
        uint64_t carry = 0;
        for (int i = 0; i < count; ++i) {
            const uint64_t t = uint64_t{limbs[i]} * factor + carry;
            limbs[i] = static_cast<uint32_t>(t % kBase);
            carry = t / kBase;
        }
        while (carry != 0) {
            limbs[count++] = static_cast<uint32_t>(carry % kBase);
            carry /= kBase;
        }
    };
    // Factors of at most 2^30 and 5^13 keep every product inside 64 bits.
    if (k >= 0) {
        for (int left = k; left > 0; left -= 30) multiply(1u << (left < 30 ? left : 30));
    } else {
        int left = -k;
        for (; left >= 13; left -= 13) multiply(1220703125u);
        uint32_t rest = 1;
        for (int i = 0; i < left; ++i) rest *= 5;
        multiply(rest);
    }
    int length = 0;
    char limbText[10];
    for (int i = count - 1; i >= 0; --i) {
        uint32_t limb = limbs[i];
        for (int d = 8; d >= 0; --d) {
            limbText[d] = static_cast<char>('0' + limb % 10);
            limb /= 10;
        }
        int from = 0;
        if (i == count - 1)
            while (from < 8 && limbText[from] == '0') ++from;  // no leading zeros
        for (int d = from; d < 9; ++d) digits[length++] = limbText[d];
    }
    exponent = length - 1 + (k < 0 ? k : 0);
    return length;
}

// The exact digits rounded to their first `keep` (a tie, the rest exactly a
// half, goes up), into out, and the count kept; exponent is the first
// digit's and moves up by one when the rounding carries past it (9.99 to
// 10.0). keep may be 0 or below, for a value short of the last place kept:
// then the value rounds to one unit of the place above its first digit
// (keep 0, a first digit of 5 or more) or to nothing.
int RoundDigits(const char* digits, int length, int keep, char* out, int& exponent) {
    if (keep < 0) return 0;
    if (keep == 0) {
        if (digits[0] < '5') return 0;
        out[0] = '1';
        ++exponent;
        return 1;
    }
    for (int i = 0; i < keep; ++i) out[i] = i < length ? digits[i] : '0';
    // The rest is exact: its first digit tells below half from half or more.
    if (length > keep && digits[keep] >= '5') {
        int i = keep - 1;
        while (i >= 0 && out[i] == '9') out[i--] = '0';
        if (i >= 0) {
            ++out[i];
        } else {
            out[0] = '1';  // 9.99... became 10.0...: one digit more to the left
            ++exponent;
        }
    }
    return keep;
}

// The shortest digits that read back as the value (above 0), nearest the
// exact value, ties to the even digit, as std::to_chars gives them in its
// scientific form "d.ddde+x"; the count, and the first digit's exponent.
int ShortestDigits(double value, char* digits, int& exponent) {
    char scientific[32];
    const auto result = std::to_chars(scientific, scientific + sizeof scientific, value,
                                      std::chars_format::scientific);
    int k = 0;
    const char* p = scientific;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p != '.') digits[k++] = *p;
    }
    while (k > 1 && digits[k - 1] == '0') --k;
    // p is at 'e'; then a sign and at least two exponent digits.
    exponent = 0;
    for (const char* q = p + 2; q < result.ptr; ++q) exponent = exponent * 10 + (*q - '0');
    if (p[1] == '-') exponent = -exponent;
    return k;
}

// d, or d.ddd, then e+x or e-x with no padding of the exponent.
char* WriteExponentForm(char* out, const char* digits, int count, int exponent) {
    *out++ = digits[0];
    if (count > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, static_cast<size_t>(count - 1));
        out += count - 1;
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    return std::to_chars(out, out + 4, exponent < 0 ? -exponent : exponent).ptr;
}

int ClampDigits(int digits, int low) { return digits < low ? low : digits > 100 ? 100 : digits; }

} // namespace

char* JS_PrecisionText(char* buffer, double value, int p) {
    p = ClampDigits(p, 1);
    char* out = buffer;
    char n[101];  // the p significant digits
    int e = 0;
    if (value == 0.0) {
        std::memset(n, '0', static_cast<size_t>(p));
    } else {
        if (value < 0.0) {
            *out++ = '-';
            value = -value;
        }
        char digits[kExactDigitsCapacity];
        const int length = ExactDigits(value, digits, e);
        RoundDigits(digits, length, p, n, e);
    }
    if (e < -6 || e >= p) {
        out = WriteExponentForm(out, n, p, e);
    } else if (e >= 0) {
        std::memcpy(out, n, static_cast<size_t>(e + 1));
        out += e + 1;
        if (e + 1 < p) {
            *out++ = '.';
            std::memcpy(out, n + e + 1, static_cast<size_t>(p - e - 1));
            out += p - e - 1;
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -(e + 1); ++i) *out++ = '0';
        std::memcpy(out, n, static_cast<size_t>(p));
        out += p;
    }
    *out = '\0';
    return out;
}

char* JS_FixedText(char* buffer, double value, int f) {
    f = ClampDigits(f, 0);
    char* out = buffer;
    if (value < 0.0) {
        *out++ = '-';
        value = -value;
    }
    // n = the value times 10^f, rounded to an integer: its digits, then the
    // point put in front of the last f (with zeros in front when n is short).
    char n[kExactDigitsCapacity];
    int count = 0;
    if (value != 0.0 && value < 1e21) {
        char digits[kExactDigitsCapacity];
        int e = 0;
        const int length = ExactDigits(value, digits, e);
        count = RoundDigits(digits, length, e + 1 + f, n, e);
        // A carry leaves a digit fewer than the integer has: zeros behind.
        while (count > 0 && count < e + 1 + f) n[count++] = '0';
    }
    if (count <= f) {
        const int zeros = f + 1 - count;
        std::memmove(n + zeros, n, static_cast<size_t>(count));
        std::memset(n, '0', static_cast<size_t>(zeros));
        count = f + 1;
    }
    std::memcpy(out, n, static_cast<size_t>(count - f));
    out += count - f;
    if (f > 0) {
        *out++ = '.';
        std::memcpy(out, n + count - f, static_cast<size_t>(f));
        out += f;
    }
    *out = '\0';
    return out;
}

char* JS_ExponentialText(char* buffer, double value, int f) {
    char* out = buffer;
    if (value < 0.0) {
        *out++ = '-';
        value = -value;
    }
    char n[kExactDigitsCapacity];
    int count = 0;
    int e = 0;
    if (value == 0.0) {
        count = f < 0 ? 1 : ClampDigits(f, 0) + 1;
        std::memset(n, '0', static_cast<size_t>(count));
    } else if (f < 0) {
        count = ShortestDigits(value, n, e);
    } else {
        char digits[kExactDigitsCapacity];
        const int length = ExactDigits(value, digits, e);
        count = RoundDigits(digits, length, ClampDigits(f, 0) + 1, n, e);
    }
    out = WriteExponentForm(out, n, count, e);
    *out = '\0';
    return out;
}

int JS_DigitValue(int character, int radix) {
    // Past 36 there are no more letters; the alphabet bounds the search.
    if (radix > 36) radix = 36;
    for (int i = 0; i < radix; ++i) {
        if (character == kLower[i] || character == kUpper[i]) return i;
    }
    return -1;
}

bool JS_IsRadixDigit(int character, int radix) { return JS_DigitValue(character, radix) != -1; }

bool JS_IsNonFinite(double value) {
    return (std::bit_cast<uint64_t>(value) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}

char* JS_NumberToText(char* buffer, double value, size_t capacity) {
    if (capacity < 10) return nullptr;
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const char* fixed = nullptr;
    if (JS_IsNonFinite(value)) {
        fixed = std::isnan(value) ? "NaN" : (negative ? "-Infinity" : "Infinity");
    } else if (value == 0.0) {
        fixed = negative ? "-0" : "0";
    }
    if (fixed) {
        const size_t length = std::strlen(fixed);
        std::memcpy(buffer, fixed, length + 1);
        return buffer + length;
    }

    char digits[20];
    int exponent = 0;
    const int k = ShortestDigits(std::fabs(value), digits, exponent);
    return JS_LayoutDigits(buffer, digits, digits + k, exponent + 1, negative, capacity);
}

char* JS_LayoutDigits(char* buffer, const char* digits, const char* digitsEnd, int n, bool negative,
                      size_t capacity) {
    const int k = static_cast<int>(digitsEnd - digits);
    if (capacity < static_cast<size_t>(k) + 6) return nullptr;
    // The whole length first: a text that does not fit before the last byte
    // fails as a whole, and the writing below needs no per-character checks.
    const bool exponentForm = n <= -6 || n > k + 20;
    const int e = n - 1;
    const int magnitude = e < 0 ? -e : e;
    const int exponentDigits = magnitude >= 100 ? 3 : magnitude >= 10 ? 2 : 1;
    size_t length = negative ? 1 : 0;
    if (exponentForm) length += static_cast<size_t>(k + (k > 1 ? 1 : 0) + 2 + exponentDigits);
    else if (n <= 0) length += static_cast<size_t>(2 - n + k);
    else length += static_cast<size_t>(k + (n < k ? 1 : 0) + (n > k ? n - k : 0));
    if (length >= capacity) return nullptr;

    char* out = buffer;
    if (negative) *out++ = '-';
    if (exponentForm) {
        *out++ = digits[0];
        if (k > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, static_cast<size_t>(k - 1));
            out += k - 1;
        }
        *out++ = 'e';
        *out++ = e < 0 ? '-' : '+';
        out = std::to_chars(out, out + exponentDigits, magnitude).ptr;
    } else if (n <= 0) {
        *out++ = '0';
        *out++ = '.';
        std::memset(out, '0', static_cast<size_t>(-n));
        out += -n;
        std::memcpy(out, digits, static_cast<size_t>(k));
        out += k;
    } else if (n < k) {
        std::memcpy(out, digits, static_cast<size_t>(n));
        out += n;
        *out++ = '.';
        std::memcpy(out, digits + n, static_cast<size_t>(k - n));
        out += k - n;
    } else {
        std::memcpy(out, digits, static_cast<size_t>(k));
        out += k;
        std::memset(out, '0', static_cast<size_t>(n - k));
        out += n - k;
    }
    *out = '\0';
    return out;
}

void JS_IntegerToRadixText(double value, char* out, int radix) {
    if (JS_IsNonFinite(value) || radix < 2 || radix > 36) return;
    value = std::floor(std::fabs(value));
    char work[1100]; // 1024 binary digits of the largest double
    int count = 0;
    do {
        work[count++] = kLower[static_cast<int>(std::fmod(value, radix))];
        value = std::floor(value / radix);
    } while (value > 0);
    for (int i = 0; i < count; ++i) out[i] = work[count - 1 - i];
    out[count] = '\0';
}

void JS_FractionToRadixText(double value, char* out, int radix) {
    if (JS_IsNonFinite(value) || radix < 2 || radix > 36) return;
    if (value >= 1.0) value -= std::floor(value);
    int count = 0;
    while (value > 0 && count < JS_FractionRadixDigitLimit) {
        const double product = value * radix;
        const double digit = std::floor(product);
        out[count++] = kLower[static_cast<int>(digit)];
        value = product - digit;
    }
    out[count] = '\0';
}
