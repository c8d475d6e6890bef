// The UTF-16 copy of a UTF-8 text that the String functions count and index
// in (code units, surrogate pairs above U+FFFF). A ptr value with the
// owning flag may hold one; releasing the value deletes it.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"

// The base of native objects a value owns (the value runtime's NativeObject).
using COwnedObject = NativeObject;

class C_UTF16String : public COwnedObject {
public:
    // Decodes up to the terminating zero; bad bytes become U+FFFD.
    explicit C_UTF16String(const char* utf8);
    ~C_UTF16String() override;
    C_UTF16String(const C_UTF16String&) = delete;
    C_UTF16String& operator=(const C_UTF16String&) = delete;

    // The first position at or after start where search's units occur, or
    // -1; a negative start counts as 0.
    int32_t IndexOf(const C_UTF16String& search, int32_t start) const;
    // Out (an owned value) becomes a new string of the units [start, start +
    // count), clipped to the text, pairs joined as the String functions join them.
    void SubstringToValue(ScriptValue& out, int32_t start, int32_t count) const;

    uint16_t* text = nullptr;  // exactly length units, no terminator; memory-manager block
    int32_t length = 0;

    static void* operator new(size_t size);
    static void operator delete(void* block);
};
