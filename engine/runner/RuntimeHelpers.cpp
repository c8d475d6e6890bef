// Small shared helpers.
#include "engine/runner/RuntimeHelpers.h"

#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet. "=" and the terminating NUL also give -1, which is how ValidLength
// finds the end.
int DecodeChar(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Characters of the alphabet before "=", the end or the first other character.
size_t ValidLength(const char* text) {
    size_t n = 0;
    if (text)
        while (text[n] && DecodeChar(text[n]) >= 0) ++n;
    return n;
}

}  // namespace

size_t Base64_Encode(const void* data, size_t length, char* out) {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    size_t o = 0;
    for (size_t i = 0; i < length; i += 3) {
        const uint32_t b0 = in[i];
        const uint32_t b1 = i + 1 < length ? in[i + 1] : 0;
        const uint32_t b2 = i + 2 < length ? in[i + 2] : 0;
        // Three bytes make 24 bits, read back as four 6-bit indexes: "Man" gives "TWFu". Missing
        // bytes count as zero and their characters become "=", so "M" alone gives "TQ==".
        const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = i + 2 < length ? kAlphabet[v & 63] : '=';
    }
    out[o] = 0;
    return o;
}

size_t Base64_Decode(const char* text, uint8_t* out, size_t outSize) {
    const size_t valid = ValidLength(text);
    size_t written = 0;
    uint32_t accumulator = 0;
    int bits = 0;
    for (size_t i = 0; i < valid; ++i) {
        accumulator = (accumulator << 6) | static_cast<uint32_t>(DecodeChar(text[i]));
        bits += 6;
        // For "TWFu" the bit count runs 6, 12, 10, 8: from the second character on, each completes
        // a byte and leaves 4, 2, then 0 bits for the next.
        if (bits >= 8) {
            bits -= 8;
            if (written >= outSize) return written;
            out[written++] = static_cast<uint8_t>(accumulator >> bits);
            accumulator &= (1u << bits) - 1;
        }
    }
    // A buffer of exactly the decoded length gets no NUL, so callers that want text need one byte
    // more.
    if (written < outSize) out[written] = 0;
    return written;
}

size_t Base64_DecodedLength(const char* text) {
    const size_t valid = ValidLength(text);
    const size_t rest = valid % 4;
    // "TWE=" has three valid characters, hence two bytes. A single leftover character holds only
    // six bits and adds none, as in Base64_Decode.
    return valid / 4 * 3 + (rest == 2 ? 1 : rest == 3 ? 2 : 0);
}

void String_SetTrimmed(char** holder, const char* text) {
    const char* begin = text ? text : "";
    while (*begin && static_cast<unsigned char>(*begin) <= 32) ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && static_cast<unsigned char>(end[-1]) <= 32) --end;
    const size_t n = static_cast<size_t>(end - begin);
    char* copy = static_cast<char*>(MM_ALLOC(n + 1, false));
    std::memcpy(copy, begin, n);
    copy[n] = 0;
    // The old text is freed only after the copy is made, so `text` may point into the holder's own
    // text.
    if (*holder) MM_FREE(*holder);
    *holder = copy;
}

char* WideToNarrowLossy(const char16_t* text) {
    size_t n = 0;
    if (text)
        while (text[n]) ++n;
    char* out = static_cast<char*>(MM_ALLOC(n + 1, false));
    // Units above 0xFF lose their high byte: 0x0141 becomes 0x41, "A".
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(static_cast<uint8_t>(text[i] & 0xFF));
    out[n] = 0;
    return out;
}

void PointerList::Add(void* pointer) {
    if (count == capacity) {
        // Capacity goes 32, 64, 128 and so on, so repeated adds seldom reallocate.
        const int32_t grown = capacity ? capacity * 2 : 32;
        items = static_cast<void**>(MM_REALLOC(items, sizeof(void*) * static_cast<size_t>(grown)));
        capacity = grown;
    }
    items[count++] = pointer;
}

bool PointerList::Contains(const void* pointer) const {
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == pointer) return true;
    return false;
}

bool PointerList::Remove(const void* pointer) {
    int32_t kept = 0;
    // Compacts in place; `kept` never passes `i`, so no unread entry is overwritten. Removing A
    // from A, B, A, C leaves B, C and a count of 2.
    for (int32_t i = 0; i < count; ++i)
        if (items[i] != pointer) items[kept++] = items[i];
    // Shortened by every occurrence removed, so no stale entry stays at the end.
    const bool found = kept != count;
    count = kept;
    return found;
}

// Unlike Clear, this gives the storage back. The reset fields let the list be filled again and
// make a second call, such as the destructor's, do nothing.
void PointerList::Free() {
    if (items) MM_FREE(items);
    items = nullptr;
    count = 0;
    capacity = 0;
}

bool PointerList_Remove(PointerList& list, const void* pointer) { return list.Remove(pointer); }

void Matrix_SetIdentity(float matrix[16]) {
    // Indexes 0, 5, 10 and 15 are the diagonal, in row or column order alike.
    for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
