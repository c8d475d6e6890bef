// The text conversion the drawing built-ins share with other modules.
#pragma once

#include <cstddef>

#include "engine/code/ScriptValue.h"

// The value's text form (strings as they are, numbers trimmed, the other
// kinds spelled out) in a new memory-manager block: rendered into a block of
// initialCapacity bytes (grown as needed), then cut to the text's length plus
// one. The caller frees it with MM_FREE.
char* ScriptValue_ToNewText(const ScriptValue& value, size_t initialCapacity);
