// How values become bytes for Write, Poke and Fill (shared by the buffer's
// own source files).
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"

// A value's bytes: the fixed-size types in `fixed`, the texts pointing at
// their characters (valid until the next argument-arena reset).
struct BufferEncodedValue {
    uint8_t fixed[8];
    const uint8_t* bytes;
    int64_t length;
};

// Encodes by the data-type table; integersAsInt32 sends every integer type
// through the signed 32-bit conversion (Fill). buffer_string keeps its
// terminator, buffer_text has none. False for an unknown type or a text
// that cannot be had.
bool Buffer_EncodeValue(int32_t type, const ScriptValue& value, BufferEncodedValue& out, bool integersAsInt32);
