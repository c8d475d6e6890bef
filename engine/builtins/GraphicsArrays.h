// The graphics module's array results: one row of numbers, or of numbers and
// texts, made the result of a built-in.
#pragma once

#include <cstdint>

struct ScriptValue;

// The result becomes a new one-row array (owned by the result) of count real
// zeros; its row, or null when count < 1 or memory ran out.
ScriptValue* Graphics_ResultRow(ScriptValue& result, int32_t count);
// The result becomes a new one-row array (owned by the result) of the n numbers.
void Graphics_ReturnArray(ScriptValue& result, int32_t n, const double* numbers);
// As Graphics_ReturnArray, but an entry whose text is not null becomes a copy
// of that text instead of its number.
void Graphics_ReturnMixedArray(ScriptValue& result, int32_t n, const double* numbers, const char* const* texts);
