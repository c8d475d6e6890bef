// Shared steps of the background, sprite, tile and tilemap built-ins: the
// argument count check, the layer argument (a name or an id) and the element
// argument of one kind, all in the room the layer built-ins act on.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/room/Layers.h"

namespace element_builtins {

// False after showing "<name>() - wrong number of arguments" (or `text` as
// given when it is not null) in the error box when argc is not `expected`.
bool CountIs(int argc, int expected, const char* name, const char* text = nullptr);

// A string argument names a layer (case-insensitive, first in list order;
// a string that spells a number is still a name); any other value is a layer id.
RoomLayer* ArgLayer(Room* room, const ScriptValue* args, int n);

// The element whose id is argument n when it is of that kind, else null.
LayerElement* ArgElement(Room* room, const ScriptValue* args, int n, int32_t kind, RoomLayer** outLayer = nullptr);

template <typename T>
T* ArgElementOf(Room* room, const ScriptValue* args, int n, int32_t kind, RoomLayer** outLayer = nullptr) {
    return static_cast<T*>(ArgElement(room, args, n, kind, outLayer));
}

// Removes the element with the id of argument 0, whatever its kind; a dynamic
// layer left empty goes too.
void DestroyElementArg(Room* room, const ScriptValue* args);

// The unsigned 32-bit value as a number (0 to 4294967295).
inline double UnsignedNumber(uint32_t v) { return static_cast<double>(v); }
// The 32 bits read as a signed number.
inline double SignedNumber(uint32_t v) { return static_cast<double>(static_cast<int32_t>(v)); }

}  // namespace element_builtins
