// Cutting UTF-8 text to a byte limit without leaving half a character.
#pragma once

#include <cstddef>

// The most bytes, at most `limit`, of a text of `length` bytes that end
// between two characters.
inline size_t UTF8_FitBytes(const char* text, size_t length, size_t limit) {
    if (length <= limit) return length;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}
