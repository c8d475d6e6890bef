/*
 * These tests fix the text that doubles turn into, in base 10 and other radices, and which
 * characters count as digits or white space. Tables of exact strings cover the layout and its
 * limits, while a sweep covers many values by parsing each text back with strtod. The base-10
 * checks mostly go through Text, which ExpectShortestRoundTrip also builds on; the layout and
 * radix tests bring their own buffers. No test leaves state for another, so order does not matter.
 */
#include "engine/javascript/NumberText.h"
#include "engine/code/WhiteSpace.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The 'x' fill makes a missing terminator visible, since *end would then read 'x'. The buffer has
// 512 bytes, so capacity must not exceed that. A refusal comes back as "<null>", which lets
// callers compare failures as ordinary strings.
std::string Text(double value, size_t capacity = 256) {
    char buffer[512];
    std::memset(buffer, 'x', sizeof buffer);
    char* end = JS_NumberToText(buffer, value, capacity);
    if (!end) return "<null>";
    EXPECT_EQ(*end, '\0');
    EXPECT_LT(static_cast<size_t>(end - buffer), capacity);
    return std::string(buffer, end);
}

double Bits(uint64_t bits) { return std::bit_cast<double>(bits); }

// Upper-end rows agree on the zeros appended: 1e20, 1.5e21 and 1.2345e24 each need 20 and stay
// plain, while 1e21 and 1.2345e25 would need 21 and take an exponent. The literal
// 9007199254740993.0 has no double of its own and rounds to the even neighbour before the call.
TEST(NumberText, LayoutTable) {
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123, "123"},
        {-2.5, "-2.5"},
        {1e21, "1e+21"},
        {1.5e21, "1500000000000000000000"},
        {1.2345e24, "1234500000000000000000000"},
        {1.2345e25, "1.2345e+25"},
        {1e20, "100000000000000000000"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {0.5, "0.5"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {-std::numeric_limits<double>::denorm_min(), "-5e-324"},
        {123.456, "123.456"},
        {-1e-300, "-1e-300"},
        {9007199254740993.0, "9007199254740992"},
        {0.0, "0"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {Bits(0xFFF8000000000001ull), "NaN"}, // sign bit set: still unsigned
        {Bits(0x7FF0000000000001ull), "NaN"},
    };
    for (const auto& row : rows) EXPECT_EQ(Text(row.value), row.text) << row.text;
}

// The minimum is flat, not tied to the text: "0" would fit in 2 bytes, yet 9 is refused.
TEST(NumberText, CapacityBelowTenFailsForEveryValue) {
    const double values[] = {0.0, -0.0, 1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300};
    for (double v : values) {
        char buffer[16];
        EXPECT_EQ(JS_NumberToText(buffer, v, 9), nullptr) << v;
        EXPECT_NE(JS_NumberToText(buffer, v, 10), nullptr) << v;
    }
}

TEST(NumberText, TextLongerThanCapacityFails) {
    // "-1.7976931348623157e+308" is 24 characters: it needs 25 bytes.
    const double big = -std::numeric_limits<double>::max();
    EXPECT_EQ(Text(big, 24), "<null>");
    EXPECT_EQ(Text(big, 25), "-1.7976931348623157e+308");
    // Plain notation with appended zeros runs past the digit-count check.
    EXPECT_EQ(Text(1.5e21, 22), "<null>");
    // Two significant digits make k + 6 only 8, so that check passes here; what decides is 22
    // characters plus the terminator.
    EXPECT_EQ(Text(1.5e21, 23), "1500000000000000000000");
}

// The value is 0.digits times ten to the n: "12345" with n = 3 is 123.45, and "1" with n = -5 is
// 0.000001. Capacity can fail in two ways. "123.45" needs only 7 bytes but is refused at 10,
// because k + 6 is 11; "1" with n = 21 passes that check and fails on its real length.
TEST(NumberText, LayoutDigitsDirectly) {
    const struct {
        const char* digits;
        int n;
        bool negative;
        size_t capacity;
        const char* text;
    } rows[] = {
        {"15", 22, false, 64, "1500000000000000000000"},
        {"1", 22, false, 64, "1e+21"},
        {"1", -5, false, 64, "0.000001"},
        {"1", -6, false, 64, "1e-7"},
        {"25", 1, true, 64, "-2.5"},
        {"12345", 3, false, 64, "123.45"},
        {"12345", 3, false, 11, "123.45"},
        {"12345", 3, false, 10, nullptr},  // below k + 6
        {"123456", 3, false, 11, nullptr}, // below k + 6
        {"123456", 3, false, 12, "123.456"},
        {"1", 21, false, 21, nullptr},     // 21 characters need 22 bytes
        {"1", 21, false, 22, "100000000000000000000"},
    };
    for (const auto& row : rows) {
        char buffer[128];
        const char* end = JS_LayoutDigits(buffer, row.digits, row.digits + std::strlen(row.digits), row.n,
                                          row.negative, row.capacity);
        if (!row.text) {
            EXPECT_EQ(end, nullptr) << row.digits << " " << row.n;
            continue;
        }
        // This must be an ASSERT, because building a string up to a null end would be undefined
        // behaviour.
        ASSERT_NE(end, nullptr) << row.digits << " " << row.n;
        // The cast gives both arguments the same type, which the iterator-pair constructor of
        // std::string needs.
        EXPECT_EQ(std::string(static_cast<const char*>(buffer), end), row.text);
    }
}

// Significant digits of a text: mantissa digits without leading or trailing zeros.
int SignificantDigits(const std::string& text) {
    std::string digits;
    for (char c : text) {
        // Exponent digits are not significant: "1.5e-7" counts as 2.
        if (c == 'e') break;
        if (c >= '0' && c <= '9') digits += c;
    }
    const size_t first = digits.find_first_not_of('0');
    const size_t last = digits.find_last_not_of('0');
    return static_cast<int>(last - first + 1);
}

// Checks that the text restores the exact bits, then that one digit fewer cannot. For 123.456, k
// is 6, the 5-digit rounding is 1.2346e+02, so m is 12346 and the exponent -2; 123.45, 123.46 and
// 123.47 must all read back as something else. It returns void because ASSERT macros require that,
// and a failed one leaves only this helper, not the caller's loop.
void ExpectShortestRoundTrip(double value) {
    const std::string text = Text(value);
    ASSERT_NE(text, "<null>");
    const double back = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(value)) << text;
    const int k = SignificantDigits(text);
    // One digit cannot be shortened, and k - 2 would be a negative precision, which printf
    // ignores.
    if (k <= 1) return;
    // The nearest (k-1)-digit decimals on both sides of the value: none reads back.
    char shorter[64];
    std::snprintf(shorter, sizeof shorter, "%.*e", k - 2, std::fabs(value));
    const char* e = std::strchr(shorter, 'e');
    std::string mantissa;
    for (const char* p = shorter; p < e; ++p)
        if (*p != '.') mantissa += *p;
    const long long m = std::stoll(mantissa);
    const int exponent = std::atoi(e + 1) - (k - 2);
    for (long long candidate : {m - 1, m, m + 1}) {
        const std::string t = std::to_string(candidate) + "e" + std::to_string(exponent);
        EXPECT_NE(std::strtod(t.c_str(), nullptr), std::fabs(value)) << text << " vs " << t;
    }
}

TEST(NumberText, SweepReadsBackWithNoShorterText) {
    // The fixed seed repeats the same values on every run.
    std::mt19937_64 rng(20261218);
    for (int i = 0; i < 20000; ++i) {
        double v = Bits(rng());
        if (JS_IsNonFinite(v) || v == 0) continue;
        ExpectShortestRoundTrip(v);
    }
    // The mask keeps the sign and the 52 fraction bits and clears the exponent; setting the lowest
    // bit rules out zero.
    for (int i = 0; i < 3000; ++i) ExpectShortestRoundTrip(Bits((rng() & 0x800FFFFFFFFFFFFFull) | 1)); // subnormals
    for (int p = -323; p <= 308; ++p) {
        const double ten = std::strtod(("1e" + std::to_string(p)).c_str(), nullptr);
        ExpectShortestRoundTrip(ten);
        ExpectShortestRoundTrip(std::nextafter(ten, 0.0));
        ExpectShortestRoundTrip(std::nextafter(ten, HUGE_VAL));
    }
    const double two53 = 9007199254740992.0;
    // Doubles lie 2 apart above two53 and 1 apart below it, so the two step sizes visit each
    // neighbour on both sides.
    for (int d = -64; d <= 64; ++d) {
        ExpectShortestRoundTrip(two53 + 2.0 * d);
        ExpectShortestRoundTrip(-(two53 + d));
    }
}

// The sign is dropped, so -255 gives "ff", and large values are written out in full without an
// exponent.
TEST(NumberText, IntegerRadixText) {
    const struct {
        double value;
        int radix;
        std::string text;
    } rows[] = {
        {255, 16, "ff"},
        {0, 10, "0"},
        {9007199254740992.0, 2, "1" + std::string(53, '0')},
        {35, 36, "z"},
        {36, 36, "10"},
        {1e21, 10, "1000000000000000000000"},
        {-255, 16, "ff"},
    };
    for (const auto& row : rows) {
        char out[1100];
        JS_IntegerToRadixText(row.value, out, row.radix);
        EXPECT_EQ(out, row.text) << row.value << " radix " << row.radix;
    }
    char out[1100];
    JS_IntegerToRadixText(std::numeric_limits<double>::max(), out, 2);
    EXPECT_EQ(std::strlen(out), 1024u);
    // The largest double is 53 one bits followed by 971 zeros, 1024 binary digits in all.
    EXPECT_EQ(std::string(out, 53), std::string(53, '1'));
}

// Only the digits after the point are written: 2.5 in binary gives "1", and 0.25 gives 2 then 5 in
// base 10. Zero and negative values give an empty string.
TEST(NumberText, FractionRadixText) {
    const struct {
        double value;
        int radix;
        std::string text;
    } rows[] = {
        {0.5, 2, "1"}, {0.75, 4, "3"}, {0.0, 10, ""}, {-0.5, 2, ""}, {0.5, 16, "8"}, {0.25, 10, "25"}, {2.5, 2, "1"},
    };
    for (const auto& row : rows) {
        char out[1200];
        JS_FractionToRadixText(row.value, out, row.radix);
        EXPECT_EQ(out, row.text) << row.value << " radix " << row.radix;
    }
    char out[1200];
    // An odd radix never ends exactly: the digit limit stops it.
    JS_FractionToRadixText(0.1, out, 3);
    EXPECT_EQ(std::strlen(out), static_cast<size_t>(JS_FractionRadixDigitLimit));
    // The smallest subnormal's 1074 binary digits fit within the limit.
    JS_FractionToRadixText(std::numeric_limits<double>::denorm_min(), out, 2);
    EXPECT_EQ(std::strlen(out), 1074u);
    // The value is 2 to the -1074, so its single one bit is the last digit.
    EXPECT_EQ(out[1073], '1');
}

// Refusal leaves the buffer wholly alone, without even a terminator, unlike the empty string a
// zero fraction produces.
TEST(NumberText, RadixRoutinesWriteNothingForBadInput) {
    const double values[] = {std::nan(""), std::numeric_limits<double>::infinity()};
    for (double v : values) {
        char out[16] = "untouched";
        JS_IntegerToRadixText(v, out, 10);
        EXPECT_STREQ(out, "untouched");
        JS_FractionToRadixText(v, out, 10);
        EXPECT_STREQ(out, "untouched");
    }
    for (int radix : {-1, 0, 1, 37}) {
        char out[16] = "untouched";
        JS_IntegerToRadixText(10, out, radix);
        JS_FractionToRadixText(0.5, out, radix);
        EXPECT_STREQ(out, "untouched") << radix;
    }
}

// A digit must be below the radix, otherwise the result is -1. Radix 1 and 100 are accepted here,
// though the text routines refuse 1 and 37.
TEST(NumberText, DigitValue) {
    const struct {
        int character;
        int radix;
        int value;
    } rows[] = {
        {'Z', 36, 35}, {'z', 36, 35}, {'9', 8, -1}, {'7', 8, 7}, {'a', 10, -1}, {'a', 11, 10}, {'A', 16, 10},
        {'0', 1, 0},   {'0', 0, -1},  {'5', -3, -1}, {'g', 16, -1}, {' ', 36, -1}, {'f', 100, 15},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(JS_DigitValue(row.character, row.radix), row.value) << char(row.character) << " " << row.radix;
        EXPECT_EQ(JS_IsRadixDigit(row.character, row.radix), row.value != -1);
    }
}

TEST(NumberText, IsNonFinite) {
    EXPECT_TRUE(JS_IsNonFinite(std::nan("")));
    EXPECT_TRUE(JS_IsNonFinite(-std::numeric_limits<double>::infinity()));
    // This differs from negative infinity only in its lowest bit, which makes it a NaN.
    EXPECT_TRUE(JS_IsNonFinite(Bits(0xFFF0000000000001ull)));
    EXPECT_FALSE(JS_IsNonFinite(std::numeric_limits<double>::max()));
    EXPECT_FALSE(JS_IsNonFinite(-0.0));
    EXPECT_FALSE(JS_IsNonFinite(std::numeric_limits<double>::denorm_min()));
}

// The last two rows lie beyond U+10FFFF, the highest code point, so any 32-bit value must get an
// answer.
TEST(WhiteSpace, Table) {
    const struct {
        uint32_t codePoint;
        bool white;
    } rows[] = {
        {0x20, true},     {0x09, true},     {0x0A, true},    {0x0B, true},    {0x0C, true},   {0x0D, true},
        {0xA0, true},     {0x2028, true},   {0x2029, true},  {0x3000, true},  {0xFEFF, true}, {0x200B, true},
        {0x1680, true},   {0x0903, true},   // Zs, Mc
        {0xE000, true},   {0xD800, true},   // Co, Cs
        {0x0085, false},  {0x001F, false},  {0x0000, false}, {0x0041, false}, {0x30, false},  {0xA1, false},
        {0x4E00, false},  {0x0378, false},  // assigned letter, unassigned
        {0x110000, false}, {0xFFFFFFFF, false},
    };
    for (const auto& row : rows) EXPECT_EQ(JS_IsWhiteSpace(row.codePoint), row.white) << std::hex << row.codePoint;
}

} // namespace
