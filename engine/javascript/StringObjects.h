// String objects of the object runtime: the index-property hook, the String
// constructor's fromCharCode, String.prototype's own methods (positions in
// UTF-16 code units) and the code-unit helpers they share.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/javascript/Library.h"

class CInstance;

// The get-own-property hook of String objects: own cells first, then every
// canonical index below the length reads as its one-unit string (attribute
// word 1), an index at or past it as undefined.
void JS_String_GetOwnProperty(ZNObjectBase* object, ScriptValue& out, const char* name);

// The UTF-16 code unit at the index of the value's UTF-8 text; 0 for a
// negative index, one at or past the end, or a value holding no text.
uint16_t UTF8_CodeUnitAt(const ScriptValue& value, int32_t index);

#define JS_STRING_ROUTINE(name) \
    void JS_String_##name(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args)
JS_STRING_ROUTINE(fromCharCode);
JS_STRING_ROUTINE(toString);  // also valueOf
JS_STRING_ROUTINE(charAt);
JS_STRING_ROUTINE(charCodeAt);
JS_STRING_ROUTINE(concat);
JS_STRING_ROUTINE(indexOf);
JS_STRING_ROUTINE(lastIndexOf);
JS_STRING_ROUTINE(localeCompare);
JS_STRING_ROUTINE(slice);
JS_STRING_ROUTINE(substring);
JS_STRING_ROUTINE(toLowerCase);
JS_STRING_ROUTINE(toUpperCase);
JS_STRING_ROUTINE(trim);
#undef JS_STRING_ROUTINE
