// The UTF-8 toolkit and the value-to-text helpers.
#include "engine/code/Utf8.h"

#include <cstring>

#include "engine/code/ValueConvert.h"
#include "engine/platform/MemoryManager.h"

char* ScriptValue_ToNewText(const ScriptValue& value, size_t initialCapacity) {
    size_t capacity = initialCapacity > 0 ? initialCapacity : 1;
    char* start = static_cast<char*>(MM_ALLOC(capacity, true));
    char* cursor = start;
    ScriptValue_ToText(cursor, start, capacity, value);
    const size_t length = static_cast<size_t>(cursor - start);
    if (capacity > length + 1) {
        char* exact = static_cast<char*>(MM_ALLOC(length + 1, false));
        std::memcpy(exact, start, length + 1);
        MM_FREE(start);
        start = exact;
    }
    return start;
}
