// Most of the controller's creation is runs of first values: one row per
// statement (its line, the variable, global or the controller's, and a
// number or a text), stored in the rows' order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/common/ScriptSupport.h"

class CInstance;

namespace controller {

enum class Scope : uint8_t { kGlobal, kController };

struct FirstValue {
    int32_t line;
    Scope scope;
    const VariableRefEntry* var;
    double number;
    const char* text = nullptr;      // a text instead of the number
    int32_t element = NoArrayIndex;  // an array element (packed), or the whole variable
};

// Stores each row's value, marking its line first.
void StoreFirstValues(CInstance* self, script::Frame& frame, const FirstValue* rows, size_t count);
template <size_t N>
void StoreFirstValues(CInstance* self, script::Frame& frame, const FirstValue (&rows)[N]) {
    StoreFirstValues(self, frame, rows, N);
}

// Stores a value in a global or in the controller.
void StoreValue(CInstance* self, Scope scope, const VariableRefEntry& var, const ScriptValue& value,
                int32_t element = NoArrayIndex);
void StoreNumber(CInstance* self, Scope scope, const VariableRefEntry& var, double number,
                 int32_t element = NoArrayIndex);

}  // namespace controller
