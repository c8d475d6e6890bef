// Array objects: the element store, index names, the Array constructor, the
// "length" accessor, indexed reads and writes, the Arguments element hooks,
// Array.prototype's 21 methods, their sort, and the library set-up driver.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"

class CInstance;
class ZNObjectBase;

// True when every character is a decimal digit (the empty name counts);
// *index gets the value, capped at 2147483647.
bool JS_IsIndexName(const char* name, uint32_t* index);
// The element store in an object's reserved element slot, or null.
ZNObjectBase* JS_ElementStoreOf(const ZNObjectBase* object);

// Destination (raw storage) becomes a new Array with an empty store of that capacity.
void JS_ArrayCreate(ScriptValue& destination, int64_t capacity);
// Stores a copy at the index, growing the store. False (RangeError
// "NoMessage" thrown, nothing changed) when the index passes the store limit.
bool ElementStore_Set(ZNObjectBase* store, uint32_t index, const ScriptValue& value);
bool JS_GetIndexed(const ScriptValue& object, const ScriptValue& key, ScriptValue& destination);
bool JS_PutIndexed(const ScriptValue& object, const ScriptValue& key, const ScriptValue& value);
void Array_GetOwnProperty(ZNObjectBase* array, ScriptValue& destination, const char* name);
int Array_DefineOwnProperty(ZNObjectBase* array, const char* name, const ScriptValue& value, bool throwFlag);
int Array_PutByName(ZNObjectBase* array, const ScriptValue& value, const char* name);
void Arguments_GetOwnProperty(ZNObjectBase* arguments, ScriptValue& destination, const char* name);
int Arguments_PutByName(ZNObjectBase* arguments, const ScriptValue& value, const char* name);
void JS_ArrayConstructor(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void Array_LengthGetter(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void Array_LengthSetter(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void Array_isArray(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Library set-up step: Array.prototype with its methods, the Array constructor.
void JS_Array_Init();

// ---------------------------------------------------------------------------
// Array.prototype methods (result, this, other, argc, args)

#define JS_ARRAY_METHOD(name) \
    void JS_Array_##name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
JS_ARRAY_METHOD(toString);
JS_ARRAY_METHOD(toLocaleString);
JS_ARRAY_METHOD(concat);
JS_ARRAY_METHOD(join);
JS_ARRAY_METHOD(pop);
JS_ARRAY_METHOD(push);
JS_ARRAY_METHOD(reverse);
JS_ARRAY_METHOD(shift);
JS_ARRAY_METHOD(slice);
JS_ARRAY_METHOD(sort);
JS_ARRAY_METHOD(splice);
JS_ARRAY_METHOD(unshift);
JS_ARRAY_METHOD(indexOf);
JS_ARRAY_METHOD(lastIndexOf);
JS_ARRAY_METHOD(every);
JS_ARRAY_METHOD(some);
JS_ARRAY_METHOD(forEach);
JS_ARRAY_METHOD(map);
JS_ARRAY_METHOD(filter);
JS_ARRAY_METHOD(reduce);
JS_ARRAY_METHOD(reduceRight);
#undef JS_ARRAY_METHOD

// ---------------------------------------------------------------------------
// Sort: comparison (context, candidate, pivot) -> -1, 0, 1, or the aborts
// -4 (an exception is on its way) and -5 (a value failed to convert, or the
// comparison is not a function).

inline constexpr int kSortAbortThrown = -4;
inline constexpr int kSortAbortFailed = -5;
using JS_SortCompare = int (*)(const ScriptValue* context, const ScriptValue& a, const ScriptValue& b);
// Sorts cells first..last in place; 0, or the abort code.
int JS_QuickSort(ScriptValue* cells, int64_t first, int64_t last, const ScriptValue* context, JS_SortCompare compare);
int JS_SortCompareDefault(const ScriptValue* context, const ScriptValue& a, const ScriptValue& b);
int JS_SortCompareUser(const ScriptValue* context, const ScriptValue& a, const ScriptValue& b);

// ---------------------------------------------------------------------------
// The library set-up driver

// Runs the set-up steps once, in the library's order: Function, the global
// object, Object, Array, String, Math, Boolean, the errors, Number, Date,
// RegExp, JSON. Steps not built yet are skipped (the Object step then makes a
// bare Object.prototype).
void JS_InitStandardLibrary();
enum class JSLibraryStep : int {
    kFunction, kGlobal, kObject, kArray, kString, kMath, kBoolean, kErrors, kNumber, kDate, kRegExp, kJson, kCount
};
// Installs the set-up routine of a step (null removes it); returns the previous one.
using JSLibraryInit = void (*)();
JSLibraryInit JS_SetLibraryStep(JSLibraryStep step, JSLibraryInit init);
// Forgets the process-wide library objects (shut-down).
void JS_ClearLibraryObjects();
