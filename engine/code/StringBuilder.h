// Growable text buffer for error texts and diagnostics. The text is a
// memory-manager block, NUL-terminated, null while nothing was appended.
#pragma once

#include <cstdint>

#include "engine/platform/MemoryManager.h"

struct StringBuilder {
    char* text = nullptr;
    int32_t capacity = 0;   // bytes of the block
    int32_t length = 0;     // bytes of text, without the terminator

    // Frees the text and zeroes all three fields; a builder with no text is left alone.
    void Free() {
        if (text == nullptr) return;
        MemoryManager::Free(text);
        text = nullptr;
        capacity = 0;
        length = 0;
    }
};
