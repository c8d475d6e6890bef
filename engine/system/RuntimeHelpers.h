// Small helpers the runner's modules share: Base64 (engine/io/Base64.h), trimming a
// held text, a lossy wide-to-narrow copy, a pointer list whose removal keeps
// the order, a pointer array that never deletes what it holds, and the 4 × 4
// identity matrix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/io/Base64.h"  // Base64, shared with the lower modules
#include "engine/platform/MemoryManager.h"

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
