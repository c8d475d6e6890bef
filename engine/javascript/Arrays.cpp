// Array objects: index names, element stores in their two layouts, Array
// creation and the constructor, the "length" accessor, indexed reads and
// writes, the Array and Arguments property hooks, and the Array library step.
#include "engine/javascript/Arrays.h"

#include <cmath>
#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/GCHooks.h"
#include "engine/javascript/EngineBindings.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/javascript/ValueMakers.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Marks a store whose entries live in its slot map (the Arguments layout).
constexpr uint32_t kStoreMapLayout = 0x41524753u;

inline bool HasClassName(const ZNObjectBase* object, const char* name) {
    return object && object->className && std::strcmp(object->className, name) == 0;
}
inline bool IsArrayObject(const ZNObjectBase* object) { return HasClassName(object, "Array"); }

inline void MakeUndefined(ScriptValue& v) {
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindUndefined;
}
inline void MakeObjectValue(ScriptValue& v, ZNObjectBase* object, uint32_t attributes) {
    v.obj = object;
    v.flags = attributes;
    v.kind = kKindObject;
}
// Releases a cell and leaves it a hole.
inline void MakeHole(ScriptValue& v) {
    v.Free();
    v.InitUnset();
}

using jsrt::OwnerScope;

// Resizes a slot-array store's entries to exactly newCapacity; entries gained
// are unset. False (nothing changed) when memory ran out.
bool ResizeEntries(ZNObjectBase* store, int64_t newCapacity) {
    const int64_t old = store->capacity;
    if (newCapacity == old) return true;
    if (newCapacity == 0) {
        MM_FREE(store->slots);
        store->slots = nullptr;
        store->capacity = 0;
        return true;
    }
    void* grown = MM_REALLOC(store->slots, sizeof(ScriptValue) * static_cast<size_t>(newCapacity));
    if (!grown) return false;
    store->slots = static_cast<ScriptValue*>(grown);
    for (int64_t i = old; i < newCapacity; ++i) store->slots[i].InitUnset();
    store->capacity = static_cast<int32_t>(newCapacity);
    return true;
}

// The text a non-string key names a property by (number kinds by their text);
// false for a key that names nothing.
bool KeyText(const ScriptValue& key, ScriptValue& text) {
    text.InitUnset();
    switch (key.Kind()) {
        case kKindString:
            text.CopyFrom(key);
            return text.GetStringText() != nullptr;
        case kKindReal:
        case kKindInt32:
        case kKindInt64:
        case kKindBool:
        case kKindUndefined:
        case kKindNull:
            if (JS_ToString(text, key) != ConversionStatus_Done || text.Kind() != kKindString) {
                text.Free();
                text.InitUnset();
                return false;
            }
            return text.GetStringText() != nullptr;
        default:
            return false;
    }
}

// The index a number key stands for when it is an integer from 0 to 2^31 - 1.
bool IntegerIndexKey(const ScriptValue& key, uint32_t* index) {
    switch (key.Kind()) {
        case kKindReal: {
            const double d = key.real;
            if (!(d >= 0.0 && d <= 2147483647.0) || d != std::floor(d)) return false;
            *index = static_cast<uint32_t>(d);
            return true;
        }
        case kKindInt32:
            if (key.i32 < 0) return false;
            *index = static_cast<uint32_t>(key.i32);
            return true;
        case kKindInt64:
            if (key.i64 < 0 || key.i64 > 2147483647) return false;
            *index = static_cast<uint32_t>(key.i64);
            return true;
        default:
            return false;
    }
}

// The accessor pair shared by every Array's "length", kept on Array.prototype
// so that it lives as long as the library does.
ZNObjectBase* LengthAccessor() {
    if (JS_ArrayPrototype) {
        const ScriptValue& kept = JS_ArrayPrototype->reservedSlots[kReservedPrototypeSlot];
        if (kept.Kind() == kKindObject && kept.obj) return kept.obj;
    }
    ZNObjectBase* pair = JS_MakeRoutineAccessor(Array_LengthGetter, Array_LengthSetter);
    if (pair && JS_ArrayPrototype) {
        ScriptValue& kept = JS_ArrayPrototype->reservedSlots[kReservedPrototypeSlot];
        kept.Free();
        MakeObjectValue(kept, pair, 0);
        GC_WriteBarrier(JS_ArrayPrototype, pair);
    }
    return pair;
}

// The define hook of the first object of the chain that has one, else the ordinary routine.
int DefineThroughChain(ZNObjectBase* object, const char* name, const ScriptValue& value) {
    return JS_DefineOwnProperty(object, name, value, false);
}

// The index of a name that an Arguments object keeps in its element store:
// an index name below the store limit. Every other name, larger index names
// included, is an ordinary property of the object.
bool ArgumentsIndex(const char* name, uint32_t* index) {
    return JS_IsIndexName(name, index) && static_cast<int64_t>(*index) < kElementStoreMaxLength;
}

// How a store write treats the entries between the old length and the index.
enum class Gaps {
    kUndefined,  // an Array's store: they become undefined
    kHoles,      // an Arguments object's: they stay holes
};

// Stores a copy at an index below the store limit, growing the store; one
// past the index becomes the length when it was shorter. False when memory
// ran out.
bool PutEntry(ZNObjectBase* store, int64_t i, const ScriptValue& value, Gaps gaps) {
    OwnerScope owner(store);
    // A copy first: the value may live in the entries that growing moves.
    ScriptValue copy;
    copy.InitUnset();
    copy.CopyFrom(value);
    const int64_t length = store->slotCount;
    const bool fill = gaps == Gaps::kUndefined;
    ScriptValue* entry = nullptr;
    if (ElementStore_UsesMap(store)) {
        for (int64_t k = length; fill && k < i; ++k)
            if (ScriptValue* gap = store->GetVarSlot(static_cast<int32_t>(k)))
                if (gap->Kind() == kKindUnset) MakeUndefined(*gap);
        entry = store->GetVarSlot(static_cast<int32_t>(i));
    } else {
        const int64_t capacity = store->capacity;
        if (i >= capacity) {
            const int64_t grown = capacity * 3 / 2;
            if (!ResizeEntries(store, grown > i ? grown : i + 1)) {
                copy.Free();
                return false;
            }
        }
        for (int64_t k = length; fill && k < i; ++k)
            if (store->slots[k].Kind() == kKindUnset) MakeUndefined(store->slots[k]);
        entry = &store->slots[i];
    }
    if (!entry) {
        copy.Free();
        return false;
    }
    if (i >= length) store->slotCount = static_cast<int32_t>(i + 1);
    entry->Free();
    *entry = copy;  // the copy's reference moves into the entry
    return true;
}

// The define rules for an element whose entry holds current (unset for none):
// an element is held to the rules of any property, so a sealed or frozen one
// keeps its bits and a frozen one its value, and an object that is not
// extensible gets no new element. On kDefineStore, stored is the view of the
// descriptor to store, with the attribute bits the rules give.
JSDefineRule ElementDefineRule(ZNObjectBase* object, const ScriptValue& current, const ScriptValue& descriptor,
                               ScriptValue& stored) {
    const bool absent = current.Kind() == kKindUnset || current.Kind() == kKindUndefined;
    uint32_t attributes = descriptor.flags;
    JSDefineRule rule = kDefineStore;
    if (absent) {
        if (!object->IsExtensible()) rule = kDefineRejected;
    } else {
        rule = JS_DefineRules(current, descriptor, &attributes);
    }
    stored = descriptor;  // a view: the store takes its own reference
    stored.flags = (descriptor.flags & ~static_cast<uint32_t>(kAttrMask)) | (attributes & kAttrMask);
    return rule;
}

// A new element of an Array whose length is fixed (its "length" not
// writable) is refused: the length could not follow it.
bool GrowsAFixedLength(ZNObjectBase* array, uint32_t index) {
    const ZNObjectBase* store = JS_ElementStoreOf(array);
    return store && static_cast<int64_t>(index) >= ElementStore_Length(store) && !JS_ArrayLengthWritable(array);
}

}  // namespace

// ---------------------------------------------------------------------------
// Index names and element stores

bool JS_IsIndexName(const char* name, uint32_t* index) {
    if (!name) return false;
    uint64_t value = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        if (value <= 2147483647u) value = value * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (index) *index = value > 2147483647u ? 2147483647u : static_cast<uint32_t>(value);
    return true;
}

ZNObjectBase* JS_ElementStoreOf(const ZNObjectBase* object) {
    if (!object) return nullptr;
    const ScriptValue& cell = object->reservedSlots[kReservedElementSlot];
    return cell.Kind() == kKindObject ? cell.obj : nullptr;
}

bool JS_ElementName(const ZNObjectBase* object, const char* name, uint32_t* index) {
    if (IsArrayObject(object)) return JS_IsIndexName(name, index);
    return HasClassName(object, "Arguments") && ArgumentsIndex(name, index);
}

ZNObjectBase* ElementStore_Create(int64_t capacity, bool mapLayout) {
    if (capacity < 0) capacity = 0;
    if (capacity > kElementStoreMaxLength) {
        JS_ThrowRangeError("NoMessage");
        return nullptr;
    }
    ZNObjectBase* store =
        ZNObjectBase_Alloc(mapLayout ? 0 : static_cast<int32_t>(capacity), kKindUnset, !mapLayout);
    if (!store) return nullptr;
    if (!mapLayout && capacity > 0 && !store->slots) return nullptr;  // the memory manager has reported it
    store->className = "[[ElementStore]]";
    store->flags &= ~kObjectFlagExtensible;
    store->slotCount = 0;
    store->spareWord = mapLayout ? kStoreMapLayout : 0;
    return store;
}

void ElementStore_UseMapLayout(ZNObjectBase* store) {
    if (store && !store->slots) store->spareWord = kStoreMapLayout;
}

bool ElementStore_UsesMap(const ZNObjectBase* store) {
    // A slot-array store without its array is always empty (length and
    // capacity 0); a store without an array that holds anything, has a map,
    // or was made for the map layout keeps its entries in the map.
    if (!store || store->slots) return false;
    return store->spareWord == kStoreMapLayout || store->slotMap || store->slotCount > 0 || store->capacity > 0;
}

int64_t ElementStore_Length(const ZNObjectBase* store) { return store ? store->slotCount : 0; }

ScriptValue* ElementStore_Entry(ZNObjectBase* store, int64_t index) {
    if (!store || index < 0 || index >= store->slotCount) return nullptr;
    if (ElementStore_UsesMap(store)) return store->FindSlot(static_cast<int32_t>(index));
    return store->slots && index < store->capacity ? &store->slots[index] : nullptr;
}

void ElementStore_Get(ZNObjectBase* store, int64_t index, ScriptValue& out) {
    out.InitUnset();
    if (const ScriptValue* entry = ElementStore_Entry(store, index)) out.CopyFrom(*entry);
}

bool ElementStore_Set(ZNObjectBase* store, uint32_t index, const ScriptValue& value) {
    if (!store) return false;
    if (static_cast<int64_t>(index) >= kElementStoreMaxLength) {
        JS_ThrowRangeError("NoMessage");
        return false;
    }
    return PutEntry(store, index, value, Gaps::kUndefined);
}

bool ElementStore_Reserve(ZNObjectBase* store, int64_t length) {
    if (!store || length < ElementStore_Length(store) || length > kElementStoreMaxLength) return false;
    // Entries past the length are unset and own nothing, so a slot array
    // that shrinks to the new length drops nothing.
    if (!ElementStore_UsesMap(store) && !ResizeEntries(store, length)) return false;
    store->slotCount = static_cast<int32_t>(length);
    return true;
}

bool ElementStore_SetLength(ZNObjectBase* store, int64_t length) {
    if (!store) return false;
    if (length < 0 || length > kElementStoreMaxLength) {
        JS_ThrowRangeError("NoMessage");
        return false;
    }
    if (ElementStore_UsesMap(store)) {
        for (int64_t k = length; k < store->slotCount; ++k)
            if (ScriptValue* cell = store->FindSlot(static_cast<int32_t>(k))) MakeHole(*cell);
        store->slotCount = static_cast<int32_t>(length);
        return true;
    }
    const int64_t oldCapacity = store->capacity;
    if (length > oldCapacity) {
        if (!ResizeEntries(store, length)) return false;
        for (int64_t k = oldCapacity; k < length; ++k) MakeUndefined(store->slots[k]);
    } else {
        for (int64_t k = length; k < oldCapacity; ++k) MakeHole(store->slots[k]);
        // Shrinking never fails in practice; should it, the released tail just stays allocated.
        ResizeEntries(store, length);
    }
    store->slotCount = static_cast<int32_t>(length);
    return true;
}

// ---------------------------------------------------------------------------
// Creation

void JS_ArrayCreate(ScriptValue& destination, int64_t capacity) {
    JS_InitOrdinaryObject(destination);
    if (destination.Kind() != kKindObject || !destination.obj) {
        MakeUndefined(destination);
        return;
    }
    ZNObjectBase* array = destination.obj;
    OwnerScope owner(array);
    if (JS_ArrayPrototype) {
        array->prototype = JS_ArrayPrototype;
        GC_WriteBarrier(array, JS_ArrayPrototype);
    }
    array->flags |= kObjectFlagExtensible;
    array->className = "Array";
    JS_SetHooks(array, Array_GetOwnProperty, JS_DeleteHookOf(array), Array_DefineOwnProperty);

    if (ZNObjectBase* pair = LengthAccessor()) array->AddObject("length", pair, kAttrHidden);

    // The back-object: what the Array gives as its prototype object, pointing back at it.
    if (ZNObjectBase* back = ZNObjectBase_Alloc(0, kKindUnset, false)) {
        back->className = "Object";
        JS_SetHooks(back, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
        if (JS_ObjectPrototype) {
            back->prototype = JS_ObjectPrototype;
            GC_WriteBarrier(back, JS_ObjectPrototype);
        }
        back->AddObject("constructor", array, kAttrHidden);
        ScriptValue& cell = array->reservedSlots[kReservedPrototypeSlot];
        cell.Free();
        MakeObjectValue(cell, back, 0);
        GC_WriteBarrier(array, back);
    }
    if (capacity > kElementStoreMaxLength) capacity = kElementStoreMaxLength;
    if (ZNObjectBase* store = ElementStore_Create(capacity, false)) {
        ScriptValue& cell = array->reservedSlots[kReservedElementSlot];
        cell.Free();
        MakeObjectValue(cell, store, 0);
        GC_WriteBarrier(array, store);
    }
}

// ---------------------------------------------------------------------------
// Indexed access

bool JS_GetIndexed(const ScriptValue& object, const ScriptValue& key, ScriptValue& destination) {
    destination.InitUnset();
    if (object.Kind() != kKindObject || !object.obj) return false;
    ZNObjectBase* target = object.obj;
    if (IsArrayObject(target)) {
        if (key.Kind() == kKindUndefined) {
            MakeUndefined(destination);
            return true;
        }
        const uint32_t index = static_cast<uint32_t>(Arg_GetInt32(&key, 0));
        ZNObjectBase* store = JS_ElementStoreOf(target);
        if (!store || index >= static_cast<uint64_t>(store->slotCount)) {
            MakeUndefined(destination);
            return true;
        }
        ElementStore_Get(store, index, destination);
        return true;
    }
    ScriptValue text;
    if (!KeyText(key, text)) return false;
    const ScriptValue* cell = target->FindSlotByName(text.GetStringText());
    text.Free();
    if (!cell || cell->Kind() == kKindUnset) return false;
    destination.CopyFrom(*cell);
    return true;
}

bool JS_PutIndexed(const ScriptValue& object, const ScriptValue& key, const ScriptValue& value) {
    if (object.Kind() != kKindObject || !object.obj) return false;
    ZNObjectBase* target = object.obj;
    uint32_t index = 0;
    if (IsArrayObject(target) && IntegerIndexKey(key, &index)) {
        ZNObjectBase* store = JS_ElementStoreOf(target);
        return store && ElementStore_Set(store, index, value);
    }
    ScriptValue text;
    if (!KeyText(key, text)) return false;
    target->AddValue(text.GetStringText(), value, 0);
    text.Free();
    return false;
}

// ---------------------------------------------------------------------------
// Property hooks

void Array_GetOwnProperty(ZNObjectBase* array, ScriptValue& destination, const char* name) {
    uint32_t index = 0;
    if (JS_IsIndexName(name, &index)) {
        ScriptValue arrayValue;
        MakeObjectValue(arrayValue, array, 0);
        JS_GetIndexed(arrayValue, JS_NumberValue(index), destination);
        return;
    }
    JS_OrdinaryGetOwnProperty(array, destination, name);
}

namespace {

// The length an Array's length write reaches: the one asked for, or just
// past the highest element that may not be removed (sealed or frozen).
int64_t ReachableLength(ZNObjectBase* store, int64_t length) {
    for (int64_t k = ElementStore_Length(store) - 1; k >= length; --k)
        if (!JS_ElementRemovable(ElementStore_Entry(store, k))) return k + 1;
    return length;
}

// Defines an Array's "length", kept as its accessor: a value sets the
// length as an assignment would (replacing the accessor by the number would
// leave the length behind its elements for good) and the attributes go on
// the accessor's cell, under the rules of a data property, which the pair's
// own rules do not know (a fixed length stays fixed). A value that is no
// whole 32-bit length raises RangeError "NoMessage"; a fixed length takes no
// other value, and a length that stops at an element that may not be
// removed is refused there.
int DefineArrayLength(ZNObjectBase* array, const ScriptValue& current, const ScriptValue& descriptor, bool throwFlag) {
    const int reject = throwFlag ? 2 : 0;
    ZNObjectBase* store = JS_ElementStoreOf(array);
    int64_t length = ElementStore_Length(store);
    if (JS_IsDataDescriptor(descriptor)) {
        ScriptValue number;
        number.InitUnset();
        const int status = JS_ToNumber(number, descriptor);
        if (status == ConversionStatus_Thrown) {
            number.Free();
            return 0;  // the conversion's own exception travels on
        }
        const double wanted = status == ConversionStatus_Done ? Arg_GetReal(&number, 0) : std::nan("");
        number.Free();
        if (!(wanted >= 0.0 && wanted <= 4294967295.0) || wanted != std::floor(wanted)) {
            JS_ThrowRangeError("NoMessage");
            return 0;
        }
        length = static_cast<int64_t>(wanted);
    }
    ScriptValue kept = current;  // the accessor pair, with the descriptor's attributes
    kept.flags = (current.flags & ~static_cast<uint32_t>(kAttrMask)) | (descriptor.flags & kAttrMask);
    uint32_t attributes = 0;
    if (JS_DefineRules(current, kept, &attributes) == kDefineRejected) return reject;
    const bool fixed = (current.flags & (kAttrConfigurable | kAttrWritable)) == 0;
    if (fixed && (descriptor.flags & kAttrWritable)) return reject;
    bool stopped = false;
    if (store && length != ElementStore_Length(store)) {
        if (!JS_ArrayLengthWritable(array)) return reject;
        const int64_t reached = ReachableLength(store, length);
        stopped = reached != length;
        OwnerScope owner(store);
        if (!ElementStore_SetLength(store, reached)) return 0;  // past the store limit: RangeError thrown
    }
    const int stored = JS_OrdinaryDefineOwnProperty(array, "length", kept, throwFlag);
    return stopped ? reject : stored;
}

}  // namespace

int Array_DefineOwnProperty(ZNObjectBase* array, const char* name, const ScriptValue& value, bool throwFlag) {
    if (std::strcmp(name, "length") == 0) {
        // A value, or attributes alone (the descriptor then carries the
        // accessor itself); a getter or setter of the script's own replaces it.
        ScriptValue current;
        JS_OrdinaryGetOwnProperty(array, current, name);
        const bool kept = JS_IsObjectOfKind(current, kObjectKindAccessor) &&
                          (JS_IsDataDescriptor(value) || (value.Kind() == kKindObject && value.obj == current.obj));
        const int result = kept ? DefineArrayLength(array, current, value, throwFlag) : 0;
        current.Free();
        if (kept) return result;
    }
    uint32_t index = 0;
    if (JS_IsIndexName(name, &index)) {
        ScriptValue arrayValue;
        MakeObjectValue(arrayValue, array, 0);
        const int reject = throwFlag ? 2 : 0;
        if (GrowsAFixedLength(array, index)) return reject;
        ScriptValue current;
        JS_GetIndexed(arrayValue, JS_NumberValue(index), current);
        ScriptValue stored;
        const JSDefineRule rule = ElementDefineRule(array, current, value, stored);
        current.Free();
        if (rule == kDefineRejected) return reject;
        if (rule == kDefineUnchanged) return 1;
        // Refused only past the store limit, with the RangeError already on its way.
        return JS_PutIndexed(arrayValue, JS_NumberValue(index), stored) ? 1 : 0;
    }
    return JS_OrdinaryDefineOwnProperty(array, name, value, throwFlag);
}

int Array_PutByName(ZNObjectBase* array, const ScriptValue& value, const char* name) {
    uint32_t index = 0;
    if (JS_IsIndexName(name, &index)) {
        if (GrowsAFixedLength(array, index)) return 0;
        ScriptValue arrayValue;
        MakeObjectValue(arrayValue, array, 0);
        return JS_PutIndexed(arrayValue, JS_NumberValue(index), value) ? 1 : 0;
    }
    return DefineThroughChain(array, name, value);
}

// One rule for every write of an Arguments element, the interpreter's
// argument writes included: the element has one place whichever way it is
// written.
bool ArgumentsStore_Put(ZNObjectBase* store, uint32_t index, const ScriptValue& value) {
    return PutEntry(store, index, value, Gaps::kHoles);
}

// An Arguments object's elements live in its store alone: read, assigned and
// defined there, past its length too, so a write never lands where a read
// does not look.
void Arguments_GetOwnProperty(ZNObjectBase* arguments, ScriptValue& destination, const char* name) {
    OwnerScope owner(arguments);
    uint32_t index = 0;
    ZNObjectBase* store = JS_ElementStoreOf(arguments);
    if (store && ArgumentsIndex(name, &index)) {
        ElementStore_Get(store, index, destination);
        return;
    }
    JS_OrdinaryGetOwnProperty(arguments, destination, name);
}

int Arguments_PutByName(ZNObjectBase* arguments, const ScriptValue& value, const char* name) {
    uint32_t index = 0;
    ZNObjectBase* store = JS_ElementStoreOf(arguments);
    if (!store || !ArgumentsIndex(name, &index)) return DefineThroughChain(arguments, name, value);
    OwnerScope ownerArguments(arguments);
    return ArgumentsStore_Put(store, index, value) ? 1 : 0;
}

int Arguments_DefineOwnProperty(ZNObjectBase* arguments, const char* name, const ScriptValue& value, bool throwFlag) {
    uint32_t index = 0;
    ZNObjectBase* store = JS_ElementStoreOf(arguments);
    if (!store || !ArgumentsIndex(name, &index)) return JS_OrdinaryDefineOwnProperty(arguments, name, value, throwFlag);
    OwnerScope ownerArguments(arguments);
    ScriptValue current;
    ElementStore_Get(store, index, current);
    ScriptValue stored;
    const JSDefineRule rule = ElementDefineRule(arguments, current, value, stored);
    current.Free();
    if (rule == kDefineRejected) return throwFlag ? 2 : 0;
    if (rule == kDefineUnchanged) return 1;
    return ArgumentsStore_Put(store, index, stored) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The constructor, "length" and isArray

void JS_ArrayConstructor(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 0 || (argc > 0 && !args)) argc = 0;
    if (argc == 1) {
        const ScriptValue& a = args[0];
        int64_t length = -1;
        bool sized = true;
        switch (a.Kind()) {
            case kKindReal: {
                const double d = a.real;
                if (d >= 0.0 && d <= 4294967295.0 && d == std::floor(d)) length = static_cast<int64_t>(d);
                break;
            }
            case kKindInt32:
            case kKindInt64: {
                const int64_t n = Arg_GetInt64(args, 0);
                if (n >= 0 && n <= 4294967295LL) length = n;
                break;
            }
            default:
                sized = false;
                break;
        }
        if (sized) {
            if (length < 0 || length > kElementStoreMaxLength) {
                JS_ThrowRangeError("NoMessage");
                return;
            }
            result.Free();
            JS_ArrayCreate(result, length);
            if (result.Kind() != kKindObject) return;
            // Every element a hole: the entries stay unset.
            if (ZNObjectBase* store = JS_ElementStoreOf(result.obj)) {
                if (store->capacity >= length || ResizeEntries(store, length)) store->slotCount = static_cast<int32_t>(length);
            }
            return;
        }
        result.Free();
        JS_ArrayCreate(result, 1);
        if (result.Kind() != kKindObject) return;
        // Keeps a's enumerable bit; the element is writable and configurable
        // as every element the constructor stores (a's bits alone, often 0,
        // would make it refuse every later assignment).
        ScriptValue element = a;  // a view: the store takes its own reference
        element.flags |= kAttrWritable | kAttrConfigurable;
        if (ZNObjectBase* store = JS_ElementStoreOf(result.obj)) ElementStore_Set(store, 0, element);
        return;
    }
    if (argc > kElementStoreMaxLength) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    result.Free();
    JS_ArrayCreate(result, argc);
    if (result.Kind() != kKindObject) return;
    ZNObjectBase* store = JS_ElementStoreOf(result.obj);
    if (!store) return;
    for (int i = 0; i < argc; ++i) {
        if (!ElementStore_Set(store, static_cast<uint32_t>(i), args[i])) return;
        ScriptValue& entry = store->slots[i];
        entry.flags = (entry.flags & ~static_cast<uint32_t>(kAttrMask)) | (kAttrWritable | kAttrConfigurable);
    }
}

void Array_LengthGetter(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    const ZNObjectBase* array = JS_This(self);
    const ZNObjectBase* store = IsArrayObject(array) ? JS_ElementStoreOf(array) : nullptr;
    result.SetReal(store ? static_cast<double>(static_cast<uint32_t>(store->slotCount)) : 0.0);
}

void Array_LengthSetter(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1 || !args) return;
    int64_t length = Arg_GetUInt32(args, 0);
    ZNObjectBase* array = JS_This(self);
    if (!IsArrayObject(array)) return;
    ZNObjectBase* store = JS_ElementStoreOf(array);
    if (!store) return;
    // A frozen Array's length is fixed; a sealed one's shrinks only down to
    // just past its last element, which may not be removed.
    if (!JS_ArrayLengthWritable(array)) return;
    length = ReachableLength(store, length);
    OwnerScope owner(store);
    ElementStore_SetLength(store, length);
}

bool JS_ArrayLengthWritable(ZNObjectBase* array) {
    const ScriptValue* cell = array ? array->FindSlotByName("length") : nullptr;
    return !cell || cell->Kind() == kKindUnset || (cell->flags & kAttrWritable) != 0;
}

namespace {

bool IsAccessorEntry(const ScriptValue* entry) { return entry && JS_IsObjectOfKind(*entry, kObjectKindAccessor); }

// The undefined the store fills a gap with: no attribute bit (an element that
// holds undefined keeps its own bits).
bool IsGapFiller(const ScriptValue* entry) {
    return entry && entry->Kind() == kKindUndefined && (entry->flags & kAttrMask) == 0;
}

// A hole or the gap filler: no element, whose index a value takes as a new
// element does.
bool IsNoElement(const ScriptValue* entry) { return !entry || entry->Kind() == kKindUnset || IsGapFiller(entry); }

}  // namespace

bool JS_ElementRemovable(const ScriptValue* entry) {
    // A sealed element holding undefined stays.
    return IsNoElement(entry) || (entry->flags & kAttrConfigurable) != 0;
}

bool JS_ElementTakes(ZNObjectBase* object, const ScriptValue* entry, const ScriptValue* value) {
    if (!value) return JS_ElementRemovable(entry);
    if (IsAccessorEntry(entry)) return JS_AccessorHasSetter(*entry);
    if (IsNoElement(entry)) {
        // Undefined over the gap filler changes nothing.
        if (IsGapFiller(entry) && value->Kind() == kKindUndefined) return true;
        return object->IsExtensible();
    }
    return (entry->flags & kAttrWritable) != 0;
}

int ElementStore_Read(ZNObjectBase* object, int64_t index, ScriptValue& out) {
    out.InitUnset();
    ZNObjectBase* store = JS_ElementStoreOf(object);
    const ScriptValue* entry = ElementStore_Entry(store, index);
    if (!IsAccessorEntry(entry)) {
        if (entry) out.CopyFrom(*entry);
        return ConversionStatus_Done;
    }
    const ScriptValue pair = *entry;  // objects are not counted: a plain copy
    out.SetUndefined();
    const int status = JS_CallCppBuiltin(object, out, pair);
    return status == ConversionStatus_Thrown ? ConversionStatus_Thrown : ConversionStatus_Done;
}

int ElementStore_Move(ZNObjectBase* object, int64_t index, const ScriptValue* value) {
    ZNObjectBase* store = JS_ElementStoreOf(object);
    if (!store || index < 0 || index >= kElementStoreMaxLength) return 0;
    ScriptValue* entry = ElementStore_Entry(store, index);
    if (!JS_ElementTakes(object, entry, value)) return 0;
    if (!value) {
        if (entry) MakeHole(*entry);
        return 1;
    }
    if (IsAccessorEntry(entry)) {
        const ScriptValue pair = *entry;
        return JS_CallCppBuiltin2(object, *value, pair) == ConversionStatus_Thrown ? 2 : 1;
    }
    if (IsGapFiller(entry) && value->Kind() == kKindUndefined) return 1;
    // The index keeps its attribute bits; the value brings the rest of its flag word.
    const uint32_t attributes = IsNoElement(entry) ? kAttrAll : entry->flags & kAttrMask;
    ScriptValue stored = *value;  // a view: the store takes its own reference
    stored.flags = (value->flags & ~static_cast<uint32_t>(kAttrMask)) | attributes;
    if (entry) {
        // The entry is there: no growing, no gap.
        OwnerScope storeOwner(store);
        entry->Assign(stored);
        return 1;
    }
    const Gaps gaps = HasClassName(object, "Arguments") ? Gaps::kHoles : Gaps::kUndefined;
    return PutEntry(store, index, stored, gaps) ? 1 : 0;
}

void Array_isArray(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const bool isArray = argc >= 1 && args && args[0].kind == kKindObject && IsArrayObject(args[0].obj);
    result.SetBool(isArray);
}

// ---------------------------------------------------------------------------
// The library step

namespace {

struct ArrayMethod {
    const char* name;
    BuiltinRoutine routine;
    int32_t length;
};

const ArrayMethod kArrayMethods[] = {
    {"toString", JS_Array_toString, 0},  {"toLocaleString", JS_Array_toLocaleString, 0},
    {"concat", JS_Array_concat, 1},      {"join", JS_Array_join, 0},
    {"pop", JS_Array_pop, 0},            {"push", JS_Array_push, 1},
    {"reverse", JS_Array_reverse, 0},    {"shift", JS_Array_shift, 0},
    {"slice", JS_Array_slice, 2},        {"sort", JS_Array_sort, 1},
    {"splice", JS_Array_splice, 2},      {"unshift", JS_Array_unshift, 1},
    {"indexOf", JS_Array_indexOf, 1},    {"lastIndexOf", JS_Array_lastIndexOf, 1},
    {"every", JS_Array_every, 1},        {"some", JS_Array_some, 1},
    {"forEach", JS_Array_forEach, 1},    {"map", JS_Array_map, 1},
    {"filter", JS_Array_filter, 1},      {"reduce", JS_Array_reduce, 1},
    {"reduceRight", JS_Array_reduceRight, 1},
};

}  // namespace

void JS_Array_Init() {
    ScriptValue protoValue;
    protoValue.InitUnset();
    JS_InitOrdinaryObject(protoValue);
    if (protoValue.Kind() != kKindObject || !protoValue.obj) return;
    ZNObjectBase* proto = protoValue.obj;
    JS_ArrayPrototype = proto;
    proto->className = "[[Array]]";
    OwnerScope ownerProto(proto);

    for (const ArrayMethod& m : kArrayMethods) JS_AddNativeFunction(proto, m.name, m.routine, m.length, kAttrHidden);

    ScriptValue ctorValue;
    ctorValue.InitUnset();
    JS_MakeNativeFunction(ctorValue, JS_ArrayConstructor, 0);
    if (ctorValue.Kind() != kKindObject || !ctorValue.obj || ctorValue.obj->objectKind != kObjectKindFunction) return;
    auto* ctor = static_cast<CScriptRef*>(ctorValue.obj);
    ctor->constructHook = JS_ArrayConstructor;
    {
        OwnerScope ownerCtor(ctor);
        JS_AddNativeFunction(ctor, "isArray", Array_isArray, 0, 0);
        ScriptValue& cell = ctor->reservedSlots[kReservedPrototypeSlot];
        cell.Free();
        MakeObjectValue(cell, proto, 0);
        GC_WriteBarrier(ctor, proto);
    }
    proto->AddObject("constructor", ctor, 0);
    LengthAccessor();  // made once here, shared by every Array
    if (JS_GlobalObject) JS_GlobalObject->AddObject("Array", ctor, 0);
}
