// UTF-8 text to the code points fonts draw.
#include "engine/font/Font.h"

namespace {

// The next code point; a byte that starts no well-formed sequence stands for
// itself and takes one byte.
int32_t NextCodePoint(const uint8_t*& p) {
    const uint8_t b = *p;
    int32_t extra = 0;
    int32_t cp = 0;
    if (b >= 0xC0 && b < 0xE0) {
        extra = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b < 0xF0) {
        extra = 2;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b < 0xF8) {
        extra = 3;
        cp = b & 0x07;
    }
    // Continuation bytes are checked one by one, so a sequence cut short by
    // the terminating 0 is never read past.
    for (int32_t i = 1; i <= extra; ++i)
        if ((p[i] & 0xC0) != 0x80) extra = 0;
    if (extra == 0) {
        ++p;
        return b;
    }
    for (int32_t i = 1; i <= extra; ++i) cp = cp << 6 | (p[i] & 0x3F);
    p += extra + 1;
    return cp;
}

}  // namespace

int32_t Font_CountCodePoints(const char* text) {
    if (!text) return 0;
    int32_t n = 0;
    for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p; ++n) NextCodePoint(p);
    return n;
}

int32_t Font_DecodeUTF8(const char* text, int32_t* out) {
    int32_t n = 0;
    if (text)
        for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p;) out[n++] = NextCodePoint(p);
    out[n] = 0;
    return n;
}
