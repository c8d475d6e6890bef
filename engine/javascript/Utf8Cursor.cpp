// UTF-8 cursor.
#include "engine/javascript/Utf8Cursor.h"

#include <cstring>

UTF8Cursor::UTF8Cursor(const char* text)
    : start(text), cursor(text), length(text ? static_cast<int32_t>(std::strlen(text)) : 0) {}

uint32_t UTF8Cursor::Next() { return 0; }
