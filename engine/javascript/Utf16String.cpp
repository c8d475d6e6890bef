// UTF-16 copies of UTF-8 texts for the String functions, which count and
// index in code units.
#include "engine/javascript/Utf16String.h"

#include <new>

#include "engine/platform/MemoryManager.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one code point at p (not at the terminating zero) and advances p.
// A byte that cannot start a sequence, a sequence cut short (by the zero or
// by a byte that does not continue it) and a value past U+10FFFF each give
// U+FFFD; a cut sequence consumes only its lead byte, so the zero is never passed.
uint32_t Decode(const unsigned char*& p) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
        ++p;
        return lead;
    }
    int extra;
    uint32_t cp;
    if (lead >= 0xC0 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        extra = 3;
        cp = lead & 0x07u;
    } else {
        ++p;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return kReplacement;
        }
        cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    p += 1 + extra;
    return cp > 0x10FFFF ? kReplacement : cp;
}

}  // namespace

C_UTF16String::C_UTF16String(const char* utf8) {
    if (!utf8) return;
    int32_t count = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(utf8); *p;) count += Decode(p) >= 0x10000 ? 2 : 1;
    if (count == 0) return;
    text = static_cast<uint16_t*>(MM_ALLOC(static_cast<size_t>(count) * sizeof(uint16_t), true));
    if (!text) return;
    length = count;
    int32_t i = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        const uint32_t c = Decode(p);
        if (c < 0x10000) {
            text[i++] = static_cast<uint16_t>(c);
        } else {
            text[i++] = static_cast<uint16_t>(0xD800 | (((c - 0x10000) >> 10) & 0x3FF));
            text[i++] = static_cast<uint16_t>(0xDC00 | (c & 0x3FF));
        }
    }
}

C_UTF16String::~C_UTF16String() {
    if (text) MM_FREE(text);
}

int32_t C_UTF16String::IndexOf(const C_UTF16String& search, int32_t start) const {
    if (start < 0) start = 0;
    if (start > length) start = length;
    const int32_t n = search.length;
    if (n == 0) return start;
    for (int32_t i = start; i + n <= length; ++i) {
        int32_t j = 0;
        while (j < n && text[i + j] == search.text[j]) ++j;
        if (j == n) return i;
    }
    return -1;
}

void* C_UTF16String::operator new(size_t size) {
    void* block = MM_ALLOC(size, true);
    if (!block) throw std::bad_alloc();
    return block;
}

void C_UTF16String::operator delete(void* block) { MM_FREE(block); }
