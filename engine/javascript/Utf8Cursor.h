// A forward cursor over a UTF-8 text, one code point at a time: string
// comparison and the String functions walk texts with it.
#pragma once

#include <cstdint>

struct UTF8Cursor {
    const char* start = nullptr;   // the text
    const char* cursor = nullptr;  // the next code point
    int32_t length = 0;            // bytes without the terminator

    UTF8Cursor() = default;
    explicit UTF8Cursor(const char* text);

    // The code point at the cursor, the cursor moved past it. The terminating
    // zero reads as 0 and the cursor stays on it.
    uint32_t Next();
};
