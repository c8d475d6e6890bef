// Array objects: the element store, index names, the Array constructor, the
// "length" accessor, indexed reads and writes, the Arguments element hooks,
// Array.prototype's 21 methods, their sort, and the library set-up driver.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"

class CInstance;
class ZNObjectBase;

using JS_SortCompare = int (*)(const ScriptValue* context, const ScriptValue& a, const ScriptValue& b);

// True when every character is a decimal digit (the empty name counts);
// *index gets the value, capped at 2147483647.
bool JS_IsIndexName(const char* name, uint32_t* index);
// The element store in an object's reserved element slot, or null.
ZNObjectBase* JS_ElementStoreOf(const ZNObjectBase* object);
// Whether a name names an element, held in the element store: on an Array
// every index name, on an Arguments object an index name below the store
// limit (larger ones name ordinary properties); on other objects none.
// *index gets the index.
bool JS_ElementName(const ZNObjectBase* object, const char* name, uint32_t* index);

// Element stores hold at most this many entries: an index at or past it, or a
// longer length, is refused with RangeError "NoMessage" and changes nothing.
inline constexpr int64_t kElementStoreMaxLength = int64_t{1} << 24;
// A new element store of length 0: entries in a slot array of that capacity
// (Arrays), or with mapLayout one slot-map cell per index (Arguments objects).
// Null when the capacity passes the limit (RangeError thrown) or memory ran out.
ZNObjectBase* ElementStore_Create(int64_t capacity, bool mapLayout);
// Gives a store made without a slot array the map layout for good: an
// Arguments object's (sized by its callee's "length", undefined where nothing
// was passed), whose elements the interpreter writes as map cells; a slot
// array given to it later would hide those writes.
void ElementStore_UseMapLayout(ZNObjectBase* store);
bool ElementStore_UsesMap(const ZNObjectBase* store);
// One past the highest index written.
int64_t ElementStore_Length(const ZNObjectBase* store);
// The entry at the index (unset for a hole), or null at or past the length
// or when a map store has no cell there. Valid until the store next changes.
ScriptValue* ElementStore_Entry(ZNObjectBase* store, int64_t index);
// Out (raw storage) receives an owned copy of the entry, or unset for a hole
// or an index at or past the length.
void ElementStore_Get(ZNObjectBase* store, int64_t index, ScriptValue& out);
// Raises the length to `length` (not past the limit), the entries gained
// holes; a slot-array store's capacity becomes exactly that length. False
// (nothing changed) for a shorter length or when memory ran out.
bool ElementStore_Reserve(ZNObjectBase* store, int64_t length);
// The length setter's rule: entries at or past the new length are released;
// a slot-array store is resized to exactly that length, entries gained above
// the old capacity reading undefined. False (RangeError "NoMessage" thrown,
// nothing changed) past the limit, or when memory ran out.
bool ElementStore_SetLength(ZNObjectBase* store, int64_t length);
// Sorts the values of an Array's or Arguments object's elements 0..length-1
// stably: the defined values ordered by the comparison, then the undefined
// ones, then the holes; the comparison never sees undefined or a hole. An
// accessor element gives its getter's value and takes its new one through
// its setter; each index keeps its attribute bits (ElementStore_Move), and
// an index that may not take its new value refuses the whole sort before any
// comparison (kSortRefused). The values are sorted in a referenced copy that
// the collector sees, so a comparison may change or shrink the Array freely;
// the order is written back into the entries that still exist. 0, the
// comparison's abort code (the store is then left as the comparison left
// it), or kSortRefused.
int JS_SortElements(ZNObjectBase* object, const ScriptValue* context, JS_SortCompare compare);

// Destination (raw storage) becomes a new Array with an empty store of that capacity.
void JS_ArrayCreate(ScriptValue& destination, int64_t capacity);
// Stores a copy at the index, growing the store. False (RangeError
// "NoMessage" thrown, nothing changed) when the index passes the store limit.
bool ElementStore_Set(ZNObjectBase* store, uint32_t index, const ScriptValue& value);
// Destination is raw storage: an owned copy of what the key names (undefined
// past an Array's length, unset for a hole); unset when the result is false.
bool JS_GetIndexed(const ScriptValue& object, const ScriptValue& key, ScriptValue& destination);
bool JS_PutIndexed(const ScriptValue& object, const ScriptValue& key, const ScriptValue& value);
void Array_GetOwnProperty(ZNObjectBase* array, ScriptValue& destination, const char* name);
int Array_DefineOwnProperty(ZNObjectBase* array, const char* name, const ScriptValue& value, bool throwFlag);
int Array_PutByName(ZNObjectBase* array, const ScriptValue& value, const char* name);
// An Arguments object's index names below the store limit name entries of
// its element store alone, at or past the store's length too; a write there
// raises the length to one past the index.
void Arguments_GetOwnProperty(ZNObjectBase* arguments, ScriptValue& destination, const char* name);
// Writes a copy into an Arguments object's store at an index below the store
// limit: the entry at the index, made when absent; an index at or past the
// length raises the length to index + 1, the entries between staying holes.
// False when memory ran out.
bool ArgumentsStore_Put(ZNObjectBase* store, uint32_t index, const ScriptValue& value);
int Arguments_PutByName(ZNObjectBase* arguments, const ScriptValue& value, const char* name);
int Arguments_DefineOwnProperty(ZNObjectBase* arguments, const char* name, const ScriptValue& value, bool throwFlag);
// The attribute tests of an Array's "length" and elements (frozen, sealed):
// whether the length setter may change the length, and whether an entry may
// be removed. A missing entry and a hole always may; undefined may be
// removed unless it carries attribute bits that forbid it (a sealed element
// holding undefined stays; the store's gap filler has none).
bool JS_ArrayLengthWritable(ZNObjectBase* array);
bool JS_ElementRemovable(const ScriptValue* entry);

// The store methods that move values among the indices of an Array or
// Arguments object (unshift, sort) do so as element writes: the value moves,
// each index keeps its own attribute bits. Whether the index whose entry
// holds `entry` (null or unset for none) may take the value (null: become a
// hole): a data element takes it when writable, an accessor when it has a
// setter (which is called), no element (a hole, or the store's gap filler)
// when the object is extensible; a hole is left where the element may be
// removed.
bool JS_ElementTakes(ZNObjectBase* object, const ScriptValue* entry, const ScriptValue* value);
// Writes the value (null: a hole) at the index by that rule, growing the
// store past its length: 1 written, 0 refused (the caller raises its
// TypeError; also when memory ran out), 2 the setter threw.
int ElementStore_Move(ZNObjectBase* object, int64_t index, const ScriptValue* value);
// The value an element of the object reads, as a read of its name does: a
// copy of the entry, unset for a hole or past the length, an accessor's
// getter's answer with the object as this (undefined without a getter).
// Out is raw storage. ConversionStatus_Thrown when the getter threw.
int ElementStore_Read(ZNObjectBase* object, int64_t index, ScriptValue& out);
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
// An element may not take its sorted value (the sort raises TypeError "NoMessage").
inline constexpr int kSortRefused = -6;
// Sorts cells first..last in place, stably (a merge sort: equal cells keep
// their order); cells move as whole blocks. 0, or the abort code, the cells
// then holding the same values in some order.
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
// Forgets the process-wide library objects, the global object and a pending
// exception (shut-down).
void JS_ClearLibraryObjects();
