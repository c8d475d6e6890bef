// The JSON library object: JSON.parse over json-c's tokener, turning its
// value tree into runtime objects and Arrays, and JSON.stringify through the
// conversion json_encode uses.
#pragma once

#include "engine/code/ScriptValue.h"

class CInstance;
struct json_object;

void JS_JSON_parse(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_JSON_stringify(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Out (raw storage) becomes the runtime value of a json-c value: null is
// undefined, booleans the numbers 1 and 0, integers their 64-bit value as a
// number, objects ordinary objects and arrays Arrays (elements not
// enumerable); an unknown type writes nothing. Returns the ConversionStatus:
// Thrown when an Array could not hold the elements (out is then unset).
int JS_FromJsonValue(json_object* value, ScriptValue& out);
