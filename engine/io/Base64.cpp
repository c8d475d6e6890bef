// Base64 encoding and decoding that stops at the first character outside the
// alphabet.
#include "engine/io/Base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The digit of a character, -1 outside the alphabet. A table: decoding runs
// over whole save files.
struct DigitTable {
    int8_t digit[256];
    constexpr DigitTable() : digit() {
        for (int i = 0; i < 256; ++i) digit[i] = -1;
        for (int i = 0; i < 64; ++i) digit[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
};
constexpr DigitTable kDigits;

inline int Digit(char c) { return kDigits.digit[static_cast<unsigned char>(c)]; }

// Characters of the alphabet before "=", the end, the limit or the first other character.
size_t ValidLength(const char* text, size_t limit) {
    size_t n = 0;
    if (text)
        while (n < limit && Digit(text[n]) >= 0) ++n;
    return n;
}

}  // namespace

size_t Base64_Encode(const void* data, size_t length, char* out) {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    size_t o = 0;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t v = static_cast<uint32_t>(in[i]) << 16 | static_cast<uint32_t>(in[i + 1]) << 8 | in[i + 2];
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    if (i < length) {
        const uint32_t b1 = i + 1 < length ? in[i + 1] : 0;
        const uint32_t v = static_cast<uint32_t>(in[i]) << 16 | b1 << 8;
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    out[o] = 0;
    return o;
}

size_t Base64_Decode(const char* text, uint8_t* out, size_t outSize, size_t textLength) {
    const size_t valid = ValidLength(text, textLength);
    size_t written = 0;
    uint32_t accumulator = 0;
    int bits = 0;
    for (size_t i = 0; i < valid; ++i) {
        accumulator = (accumulator << 6) | static_cast<uint32_t>(Digit(text[i]));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            if (written >= outSize) return written;
            out[written++] = static_cast<uint8_t>(accumulator >> bits);
            accumulator &= (1u << bits) - 1;
        }
    }
    if (written < outSize) out[written] = 0;
    return written;
}

size_t Base64_DecodedLength(const char* text, size_t textLength) {
    const size_t valid = ValidLength(text, textLength);
    const size_t rest = valid % 4;
    return valid / 4 * 3 + (rest == 2 ? 1 : rest == 3 ? 2 : 0);
}
