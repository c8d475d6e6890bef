#include "engine/javascript/NumberText.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr char kLower[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char kUpper[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

int JS_DigitValue(int character, int radix) {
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
