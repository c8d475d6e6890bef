// Small shared helpers.
#include "engine/system/RuntimeHelpers.h"

#include <cstring>

void String_SetTrimmed(char** holder, const char* text) {
    // The comparisons go through unsigned char because bytes from 0x80 up are negative where char
    // is signed, and would be trimmed as blanks.
    const char* begin = text ? text : "";
    while (*begin && static_cast<unsigned char>(*begin) <= 32) ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && static_cast<unsigned char>(end[-1]) <= 32) --end;
    const size_t n = static_cast<size_t>(end - begin);
    char* copy = static_cast<char*>(MM_ALLOC(n + 1, false));
    std::memcpy(copy, begin, n);
    copy[n] = 0;
    // Freed only after the copy is made, so text may point into the holder's own text.
    if (*holder) MM_FREE(*holder);
    *holder = copy;
}

char* WideToNarrowLossy(const char16_t* text) {
    size_t n = 0;
    if (text)
        while (text[n]) ++n;
    char* out = static_cast<char*>(MM_ALLOC(n + 1, false));
    // Units above 0xFF lose their high byte: 0x0141 becomes 0x41, 'A'.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(static_cast<uint8_t>(text[i] & 0xFF));
    out[n] = 0;
    return out;
}

void PointerList::Add(void* pointer) {
    // Capacity goes 0, 32, 64 and so on. Growing may move the storage, so a pointer into items
    // does not outlast an Add.
    if (count == capacity) {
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
    // Compacts in place: kept never passes i, so no unread entry is overwritten. Removing a from
    // {a, b, a, c} leaves {b, c} with count 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (items[i] != pointer) items[kept++] = items[i];
    // Shortened by every occurrence removed, so no stale entry stays at the end.
    const bool found = kept != count;
    count = kept;
    return found;
}

void PointerList::Free() {
    if (items) MM_FREE(items);
    items = nullptr;
    count = 0;
    capacity = 0;
}

bool PointerList_Remove(PointerList& list, const void* pointer) { return list.Remove(pointer); }

void Matrix_SetIdentity(float matrix[16]) {
    // The diagonal lies at indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
