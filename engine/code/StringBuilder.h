// Growable text buffers for error texts and diagnostics: StringBuilder (a
// memory-manager block, NUL-terminated, null while nothing was appended) and
// its binary twin ByteBuffer used by the bytecode disassembler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/platform/MemoryManager.h"

struct ScriptValue;

struct StringBuilder {
    char* text = nullptr;
    int32_t capacity = 0;   // bytes of the block
    int32_t length = 0;     // bytes of text, without the terminator

    // Appends the value's text; an undefined value is an error
    // ("unable to add undefined to a string") and appends nothing.
    void AppendValue(const ScriptValue& value);
    // Appends a text (null appends nothing).
    void Append(const char* source);
    // Appends n bytes of a text.
    void AppendBytes(const char* source, int32_t n);

    // Frees the text and zeroes all three fields; a builder with no text is left alone.
    void Free() {
        if (text == nullptr) return;
        MemoryManager::Free(text);
        text = nullptr;
        capacity = 0;
        length = 0;
    }

private:
    // Makes room for `needed` more bytes (terminator included).
    void Grow(int32_t needed);
};

struct ByteBuffer {
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;

    void Free() {
        if (data) MM_FREE(data);
        data = nullptr;
        capacity = 0;
        length = 0;
    }
};

// Grows the buffer so that n more bytes fit: 1.5 times the capacity (1.5
// times n when empty), or 1.5 times (length + n) when that is still short.
void ByteBuffer_Reserve(ByteBuffer& buffer, int32_t n);
// Appends n bytes, growing as needed.
void ByteBuffer_Append(ByteBuffer& buffer, const void* bytes, int32_t n);
