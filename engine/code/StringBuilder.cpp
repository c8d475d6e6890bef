// Growable text and byte buffers.
#include "engine/code/StringBuilder.h"

#include <cstring>

#include "engine/code/RuntimeError.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueConvert.h"

void StringBuilder::Grow(int32_t needed) {
    int64_t newCapacity = text ? static_cast<int64_t>(capacity) * 3 / 2 : static_cast<int64_t>(needed) * 3 / 2;
    if (newCapacity < static_cast<int64_t>(length) + needed) newCapacity = (static_cast<int64_t>(length) + needed) * 3 / 2;
    char* block = static_cast<char*>(MM_ALLOC(static_cast<size_t>(newCapacity), false));
    if (text) {
        std::memcpy(block, text, static_cast<size_t>(capacity));
        MM_FREE(text);
    }
    text = block;
    capacity = static_cast<int32_t>(newCapacity);
}

void StringBuilder::AppendBytes(const char* source, int32_t n) {
    if (source == nullptr || n < 0) return;
    if (capacity - length - 1 < n + 1) Grow(n + 1);
    std::memcpy(text + length, source, static_cast<size_t>(n));
    length += n;
    text[length] = '\0';
}

void StringBuilder::Append(const char* source) {
    if (source == nullptr) return;
    AppendBytes(source, static_cast<int32_t>(std::strlen(source)));
}

void StringBuilder::AppendValue(const ScriptValue& value) {
    if (value.Kind() == kKindUndefined) {
        Error_Runtime("unable to add undefined to a string");
        return;
    }
    size_t tempCapacity = 256;
    char* start = static_cast<char*>(MM_ALLOC(tempCapacity, true));
    char* cursor = start;
    ScriptValue_ToText(cursor, start, tempCapacity, value);
    AppendBytes(start, static_cast<int32_t>(cursor - start));
    MM_FREE(start);
}

void ByteBuffer_Reserve(ByteBuffer& buffer, int32_t n) {
    int64_t newCapacity = buffer.data ? static_cast<int64_t>(buffer.capacity) * 3 / 2 : static_cast<int64_t>(n) * 3 / 2;
    if (newCapacity < static_cast<int64_t>(buffer.length) + n) newCapacity = (static_cast<int64_t>(buffer.length) + n) * 3 / 2;
    uint8_t* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(newCapacity), false));
    if (buffer.data) {
        std::memcpy(block, buffer.data, static_cast<size_t>(buffer.capacity));
        MM_FREE(buffer.data);
    }
    buffer.data = block;
    buffer.capacity = static_cast<int32_t>(newCapacity);
}

void ByteBuffer_Append(ByteBuffer& buffer, const void* bytes, int32_t n) {
    if (bytes == nullptr || n <= 0) return;
    if (buffer.capacity - buffer.length < n) ByteBuffer_Reserve(buffer, n);
    std::memcpy(buffer.data + buffer.length, bytes, static_cast<size_t>(n));
    buffer.length += n;
}
