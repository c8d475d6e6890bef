// Small helpers the runner's modules share: Base64 (RFC 4648), trimming a
// held text, a lossy wide-to-narrow copy, a pointer list whose removal keeps
// the order, a pointer array that never deletes what it holds, and the 4 × 4
// identity matrix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/platform/MemoryManager.h"

// ---------------------------------------------------------------------------
// Base64: "A-Za-z0-9+/" with "=" padding.

// Bytes the encoder writes for length input bytes, the terminating NUL included.
inline size_t Base64_EncodedSize(size_t length) { return (length + 2) / 3 * 4 + 1; }
// Writes four characters per three bytes (the last group padded) and a NUL.
// `out` holds Base64_EncodedSize(length) bytes. Returns the text length.
size_t Base64_Encode(const void* data, size_t length, char* out);
// Decodes until "=", the end of the text or the first character outside the
// alphabet; never writes more than outSize bytes and NUL-terminates when room
// is left. Returns the number of bytes decoded.
size_t Base64_Decode(const char* text, uint8_t* out, size_t outSize);
// 3 × (full groups before the last) + the bytes of the last group.
size_t Base64_DecodedLength(const char* text);

// ---------------------------------------------------------------------------
// Texts

// The holder's text becomes a copy of the text without its leading and
// trailing characters of code 32 and below (an all-blank or null text gives
// an empty text, not null); the old copy is freed.
void String_SetTrimmed(char** holder, const char* text);
// A new 8-bit text of the same length holding the low byte of each unit.
char* WideToNarrowLossy(const char16_t* text);

// ---------------------------------------------------------------------------
// Pointer containers

// A growable list of pointers (deferred instance lists and the like).
struct PointerList {
    void** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    PointerList() = default;
    ~PointerList() { Free(); }
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;

    void Add(void* pointer);
    bool Contains(const void* pointer) const;
    // Removes every occurrence, keeping the order of the rest. True when found.
    bool Remove(const void* pointer);
    void Clear() { count = 0; }
    void Free();
};
bool PointerList_Remove(PointerList& list, const void* pointer);

// Pointers it does not own: shrinking never deletes what they point to.
template <typename T>
class cARRAY_CLASS_NO_DELETE {
public:
    cARRAY_CLASS_NO_DELETE() = default;
    ~cARRAY_CLASS_NO_DELETE() { SetLength(0); }
    cARRAY_CLASS_NO_DELETE(const cARRAY_CLASS_NO_DELETE&) = delete;
    cARRAY_CLASS_NO_DELETE& operator=(const cARRAY_CLASS_NO_DELETE&) = delete;

    // 0 frees the storage; otherwise the storage holds n pointers (new ones null).
    void SetLength(int32_t n) {
        if (n <= 0) {
            if (m_items) MM_FREE(m_items);
            m_items = nullptr;
            m_length = 0;
            return;
        }
        T* grown = static_cast<T*>(MM_ALLOC(sizeof(T) * static_cast<size_t>(n), true));
        const int32_t keep = n < m_length ? n : m_length;
        for (int32_t i = 0; i < keep; ++i) grown[i] = m_items[i];
        if (m_items) MM_FREE(m_items);
        m_items = grown;
        m_length = n;
    }
    int32_t Length() const { return m_length; }
    T& operator[](int32_t i) { return m_items[i]; }
    T Get(int32_t i) const { return (i >= 0 && i < m_length) ? m_items[i] : nullptr; }

private:
    T* m_items = nullptr;
    int32_t m_length = 0;
};

// ---------------------------------------------------------------------------
// Matrices

void Matrix_SetIdentity(float matrix[16]);
