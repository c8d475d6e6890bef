// The "#" convention, UTF-8 deletion and counting, and the number and
// process helpers of TextAndNumberHelpers.h.
#include "engine/io/TextAndNumberHelpers.h"

#include <cstdlib>
#include <cstring>

#include "engine/code/ScriptValue.h"

namespace {

bool g_majorVersionSwitch = false;

// Bytes of the UTF-8 character at p (p not at the terminator). A sequence cut
// short by a terminator or a non-continuation byte ends there, so walking by
// this length never passes the terminator and every byte belongs to exactly
// one character.
size_t Utf8CharLength(const char* p) {
    const unsigned char lead = static_cast<unsigned char>(*p);
    size_t want = 1;
    if (lead >= 0xF0 && lead < 0xF8)
        want = 4;
    else if (lead >= 0xE0 && lead < 0xF0)
        want = 3;
    else if (lead >= 0xC0 && lead < 0xE0)
        want = 2;
    size_t len = 1;
    while (len < want && (static_cast<unsigned char>(p[len]) & 0xC0) == 0x80) ++len;
    return len;
}

}  // namespace

// ---------------------------------------------------------------------------
// Text helpers

void Support_SetMajorVersionSwitch(bool on) { g_majorVersionSwitch = on; }
bool Support_GetMajorVersionSwitch() { return g_majorVersionSwitch; }

int64_t String_CountUTF8(const char* text) {
    if (!text) return 0;
    int64_t count = 0;
    for (const char* p = text; *p; p += Utf8CharLength(p)) ++count;
    return count;
}

int String_HashToNewline(char* text) {
    if (!text) return 0;
    if (g_majorVersionSwitch) return static_cast<int>(String_CountUTF8(text));
    // The result is never longer than the source, so it is written over it.
    char* out = text;
    const char* in = text;
    int count = 0;
    bool afterBackslash = false;
    while (*in) {
        const char c = *in;
        const size_t len = Utf8CharLength(in);
        if (c == '#') {
            if (afterBackslash)
                out[-1] = '#';  // "\#" stays a literal "#"
            else {
                *out++ = '\n';
                ++count;
            }
            afterBackslash = false;
        } else {
            std::memmove(out, in, len);
            out += len;
            ++count;
            afterBackslash = c == '\\';
        }
        in += len;
    }
    *out = '\0';
    return count;
}

void String_DeleteUTF8(char** holder, int64_t position, int64_t count) {
    if (!holder || !*holder || !**holder || count <= 0) return;
    char* text = *holder;
    const int64_t characters = String_CountUTF8(text);
    if (position < 1 || position > characters) return;
    const int64_t remaining = characters - position + 1;
    if (count > remaining) count = remaining;

    char* start = text;
    for (int64_t i = 1; i < position; ++i) start += Utf8CharLength(start);
    const char* end = start;
    for (int64_t i = 0; i < count; ++i) end += Utf8CharLength(end);
    std::memmove(start, end, std::strlen(end) + 1);
}

// ---------------------------------------------------------------------------
// Numbers and process

uint32_t NextPowerOfTwo(uint32_t n) {
    n -= 1;  // 0 wraps to all ones and back to 0 below
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

int Median_Compare(double a, double b) {
    const double d = a - b;
    if (d == 0.0) return 0;
    if (d < 0.0) return -1;
    return 1;
}

int Median_CompareQsort(const void* a, const void* b) {
    return Median_Compare(*static_cast<const double*>(a), *static_cast<const double*>(b));
}

char* Env_GetVariableUTF8(const char* name) {
    if (!name || !*name) return nullptr;
    const char* value = std::getenv(name);
    if (!value) return nullptr;
    return String_Duplicate(value);
}

bool Stub_ReturnFalse() { return false; }
