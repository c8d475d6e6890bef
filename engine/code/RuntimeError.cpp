// Script runtime errors.
#include "engine/code/RuntimeError.h"

#include <cstdarg>
#include <cstdio>

#include "engine/platform/Fatal.h"

void Error_Runtime(const char* fmt, ...) {
    char text[1024];  // vsnprintf cuts a longer message at 1023 characters
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Fatal_Report("%s", text);
}
