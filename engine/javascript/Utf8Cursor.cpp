// UTF-8 cursor.
#include "engine/javascript/Utf8Cursor.h"

#include <cstring>

#include "engine/code/Utf8.h"

UTF8Cursor::UTF8Cursor(const char* text)
    : start(text), cursor(text), length(text ? static_cast<int32_t>(std::strlen(text)) : 0) {}

uint32_t UTF8Cursor::Next() {
    if (!cursor) return 0;
    // The decoder classifies lead bytes as the comparisons expect and stops
    // on the terminator, also inside a sequence the terminator cuts short.
    return UTF8_DecodeChar(cursor);
}
