#include "engine/javascript/NumberText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr char kLower[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char kUpper[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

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

// The shortest digits that read back as the same double, nearest the exact
// value, ties to the even digit, are what std::to_chars produces; its
// scientific form "d.ddde+x" gives d1...dk and the exponent.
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

    char scientific[32];
    const auto result = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                      std::chars_format::scientific);
    char digits[20];
    int k = 0;
    const char* p = scientific;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p != '.') digits[k++] = *p;
    }
    while (k > 1 && digits[k - 1] == '0') --k;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), result.ptr, exponent);
    return JS_LayoutDigits(buffer, digits, digits + k, exponent + 1, negative, capacity);
}

char* JS_LayoutDigits(char* buffer, const char* digits, const char* digitsEnd, int n, bool negative,
                      size_t capacity) {
    const int k = static_cast<int>(digitsEnd - digits);
    if (capacity < static_cast<size_t>(k) + 6) return nullptr;
    char* out = buffer;
    char* const last = buffer + capacity - 1; // the NUL's byte
    auto put = [&](char c) {
        if (out >= last) return false;
        *out++ = c;
        return true;
    };
    if (negative && !put('-')) return nullptr;
    if (n <= -6 || n > k + 20) {
        if (!put(digits[0])) return nullptr;
        if (k > 1) {
            if (!put('.')) return nullptr;
            for (int i = 1; i < k; ++i)
                if (!put(digits[i])) return nullptr;
        }
        if (!put('e')) return nullptr;
        const int e = n - 1;
        if (!put(e < 0 ? '-' : '+')) return nullptr;
        char exponentText[12];
        const auto r = std::to_chars(exponentText, exponentText + sizeof exponentText, e < 0 ? -e : e);
        for (const char* q = exponentText; q < r.ptr; ++q)
            if (!put(*q)) return nullptr;
    } else if (n <= 0) {
        if (!put('0') || !put('.')) return nullptr;
        for (int i = 0; i < -n; ++i)
            if (!put('0')) return nullptr;
        for (int i = 0; i < k; ++i)
            if (!put(digits[i])) return nullptr;
    } else {
        for (int i = 0; i < k; ++i) {
            if (i == n && !put('.')) return nullptr;
            if (!put(digits[i])) return nullptr;
        }
        for (int i = k; i < n; ++i)
            if (!put('0')) return nullptr;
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
