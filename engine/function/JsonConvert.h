// JSON and the data structures: json_decode turns JSON text into a tree of
// maps and lists, json_encode turns a map tree back into JSON text. json-c
// parses and prints; this module maps JSON values to script values and back,
// wraps texts that are not JSON objects, and takes "DsMutex" around every
// walk of the map and list tables.
//
// Decoding: an object becomes a new map and an array a new list, stored in
// their parent as the handle with the map or list mark; numbers become reals,
// strings strings, true and false the reals 1 and 0; a null member is left
// out of its map, a null array entry is undefined.
//
// Encoding: a marked handle naming a live structure becomes that structure's
// JSON (null when it names nothing); a structure or array met again on its
// own path, or nested deeper than kJsonMaxDepth, is written as null, so a
// structure that holds itself still gives a finite text.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"

struct json_object;
class CDS_HashMap;
class CDS_List;
class CInstance;

// The deepest nesting of maps, lists and arrays that encoding descends into.
inline constexpr int kJsonMaxDepth = 512;

// ---------------------------------------------------------------------------
// Script values to JSON (callers release what they get with json_object_put)

// The JSON of one value; null stands for JSON null. Takes DsMutex.
json_object* JsonEncode_Value(const ScriptValue& value);
// An object of the map's pairs in its storage order. Non-string keys are
// written as their value text. Callers hold DsMutex.
json_object* Json_FromMap(const CDS_HashMap* map);
// An array of the list's entries. Callers hold DsMutex.
json_object* Json_FromList(const CDS_List* list);
// One array of every entry of every row of the script array, row after row.
json_object* Json_FromArray(const ScriptValue& arrayValue);

// The object runtime's export of a script object (its enumerable
// properties). Until the runtime installs one, objects encode as null.
using JsonObjectExportHook = json_object* (*)(const ScriptValue& value);
// Installs the export (null restores the default); returns the previous one.
JsonObjectExportHook JsonEncode_SetObjectExporter(JsonObjectExportHook hook);

// The JSON text of the map with that handle as a new memory-manager text;
// null when the handle names no map.
char* Json_EncodeMap(int32_t handle);
// When the handle names a map, replaces *holder (a memory-manager text, may
// be null; freed) with a new copy of the map's JSON text; otherwise leaves it.
void Json_MapToText(int32_t handle, char** holder);

// ---------------------------------------------------------------------------
// JSON to script values

// A new map of the object's members; -1 when the value is not an object or
// memory runs out. Takes DsMutex.
int32_t Json_ToMap(json_object* object);
// A new list of the array under key in the object, or of the value itself
// when key is null; a value that is not an array gives an empty list. -1
// when memory runs out. Takes DsMutex.
int32_t Json_ToList(json_object* value, const char* key);
// Sets out (released first) for a null, boolean, number or string; leaves
// it untouched for objects and arrays.
void Json_ScalarToValue(json_object* value, ScriptValue& out);

// json_decode's conversion of a text: a byte-order mark is skipped, a text
// that is not one JSON object is wrapped under "default" (an array as it is,
// anything else as a string), a failed parse is retried once wrapped as a
// string. The new map's handle, or -1.
int32_t Json_Decode(const char* text);
// json_decode of a number: the text "3.00" (two decimals) under "default".
int32_t Json_DecodeNumber(double number);
// Parses the text as it stands (no wrapping). With a negative handle, the
// handle of a new map made from it; with the handle of a live map, the pairs
// are added to that map (existing keys keep their values) and the result is
// -1. A text that does not parse to an object, or a handle naming no map,
// changes nothing and gives -1.
int32_t Json_TextToMap(const char* text, int32_t handle);

// ---------------------------------------------------------------------------
// Built-ins

// json_decode(text or number): a new map's handle, or -1.
void F_JsonDecode(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// json_encode(map): the map's JSON text; "" when the handle names no map.
void F_JsonEncode(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
