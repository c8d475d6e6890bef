// The object model's shared operations: making ordinary objects, reading
// through the prototype chain (with getter calls), default values, descriptor
// objects, listing property names and the JSON export of an object.
#include "engine/javascript/ObjectModel.h"

#include <json-c/json.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/code/GCHooks.h"
#include "engine/code/VariableNames.h"
#include "engine/function/JsonConvert.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/OwnPropertyCells.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/GarbageCollector.h"

namespace {

using jsrt::OwnedValue;

// An accessor property sits in an ordinary cell as an object value, so the kind of the object it
// refers to is what tells a getter and setter pair from plain data.
bool IsAccessorPair(const ScriptValue& v) {
    return v.Kind() == kKindObject && v.obj && v.obj->objectKind == kObjectKindAccessor;
}

// Chosen by class name text, so an object with a null class name has no elements to list.
bool HasElements(const ZNObjectBase* object) {
    return object->className &&
           (std::strcmp(object->className, "Array") == 0 || std::strcmp(object->className, "Arguments") == 0);
}

ZNObjectBase* ElementStore(const ZNObjectBase* object) {
    const ScriptValue& v = object->reservedSlots[kReservedElementSlot];
    return v.Kind() == kKindObject ? v.obj : nullptr;
}

// The property name of a slot id of this object.
const char* SlotName(const ZNObjectBase* object, int32_t id) {
    // The same table Variable_FindSlotIndex used for the name.
    if (object == Variable_GlobalInstance() && !Variable_NewRuntime()) return Variable_GlobalName(id);
    return Variable_InstanceName(id);
}

// Adds one descriptor field (attributes 7) to a descriptor object.
void AddField(ZNObjectBase* object, const char* name, const ScriptValue& value) {
    ScriptValue cell = value;
    // The attribute bits are replaced and the other flag bits stay: a value whose low bits are 0x1
    // goes in with 0x7.
    cell.flags = (value.flags & ~kAttrMask) | kAttrAll;
    JS_DefineOwnProperty(object, name, cell, false);
}

void AddBoolField(ZNObjectBase* object, const char* name, bool b) {
    ScriptValue v;
    v.InitUnset();
    v.SetBool(b);
    AddField(object, name, v);
}

// The function value of one half of an accessor pair (undefined when absent).
ScriptValue PairHalfValue(ZNObjectBase* pair, int half) {
    ScriptValue v;
    v.InitUnset();
    v.SetUndefined();
    if (pair->slots && pair->ArrayLength() > half) {
        const ScriptValue& h = pair->slots[half];
        // A half may be stored under either kind. Both come back as kKindObject, so callers have
        // one kind to test, and a null or missing half stays undefined.
        if ((h.Kind() == kKindAccessor || h.Kind() == kKindObject) && h.obj) {
            v.kind = kKindObject;
            v.obj = h.obj;
        }
    }
    return v;
}

// Objects whose export is under way: one met again is a cycle.
std::vector<const ZNObjectBase*> g_exporting;

}  // namespace

void JS_InitOrdinaryObject(ScriptValue& value) {
    ScriptValue_SetNewObject(value);
    // Without a new object there is nothing to fill in; callers check the kind again before they
    // use the object.
    if (value.Kind() != kKindObject) return;
    ZNObjectBase* object = value.obj;
    object->prototype = JS_ObjectPrototype;
    if (JS_ObjectPrototype) GC_WriteBarrier(object, JS_ObjectPrototype);
    object->flags |= kObjectFlagExtensible;
    object->className = "Object";
    object->objectKind = kObjectKindPlain;
    JS_SetHooks(object, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
}

bool JS_HasClass(const ZNObjectBase* object, const char* className) {
    return object && object->className && className && std::strcmp(object->className, className) == 0;
}

void JS_GetOwnProperty(ZNObjectBase* object, ScriptValue& out, const char* name) {
    for (ZNObjectBase* p = object; p; p = p->prototype) {
        if (JS_GetOwnPropertyHook hook = JS_GetOwnPropertyHookOf(p)) {
            // The hook may belong to a prototype, but it is called with the starting object, so
            // the answer is still about that object's own property.
            hook(object, out, name);
            return;
        }
    }
    out.InitUnset();
}

namespace {

// JS_GetProperty, kept inline for JS_Get's common path.
[[gnu::always_inline]] inline void GetThroughChain(ZNObjectBase* object, ScriptValue& out, const char* name) {
    // Set before the name test so that a null name also leaves out in a defined, unset state.
    out.InitUnset();
    if (!name) return;
    ZNObjectBase* p = object;
    // Ordinary objects answer from their own cells: no hook call on the common path.
    while (p && JS_GetOwnPropertyHookOf(p) == JS_OrdinaryGetOwnProperty) {
        if (const ScriptValue* cell = JS_FindOwnCellByName(p, name)) {
            // An unset cell counts as no property, so the search goes on to the prototype.
            if (cell->Kind() != kKindUnset) {
                out.CopyFrom(*cell);
                return;
            }
        }
        p = p->prototype;
    }
    // Reached at the first object whose hook is not the ordinary one. From here the rest of the
    // chain goes through hooks, including ordinary objects further up.
    while (p) {
        // Each object of the chain is asked in turn, through the nearest hook at or above it.
        JS_GetOwnPropertyHook hook = nullptr;
        for (ZNObjectBase* q = p; q && !hook; q = q->prototype) hook = JS_GetOwnPropertyHookOf(q);
        // No hook at or above this object means none for the objects after it either, so the name
        // is reported as unset.
        if (!hook) return;
        hook(p, out, name);
        if (out.Kind() != kKindUnset) return;
        out.Free();
        out.InitUnset();
        p = p->prototype;
    }
}

}  // namespace

void JS_GetProperty(ZNObjectBase* object, ScriptValue& out, const char* name) { GetThroughChain(object, out, name); }

int JS_Get(ZNObjectBase* object, ScriptValue& out, const char* name) {
    GetThroughChain(object, out, name);
    if (!IsAccessorPair(out)) return ConversionStatus_Done;
    ZNObjectBase* pair = out.obj;
    const ScriptValue getter = PairHalfValue(pair, 0);
    // A pair with just a setter reads as undefined, and that is not an error.
    if (getter.Kind() != kKindObject || getter.obj->objectKind != kObjectKindFunction) {
        out.Free();
        out.InitUnset();
        out.SetUndefined();
        return ConversionStatus_Done;
    }
    ScriptValue pairValue = out;  // objects are not reference counted: a plain copy
    ScriptValue result;
    result.InitUnset();
    result.SetUndefined();
    // The getter runs with the object the read began on as its this, even when the pair was found
    // on a prototype. The whole pair is passed, not the getter taken out above.
    const int status = JS_CallCppBuiltin(object, result, pairValue);
    out = result;
    return status == ConversionStatus_Thrown ? ConversionStatus_Thrown : ConversionStatus_Done;
}

// Tries the two conversion methods in the order the hint picks and takes the first primitive. A
// kKindReal hint asks valueOf, then toString; a kKindString hint the reverse; with another hint a
// Date goes string first and other objects number first. Out is written only when 0 is returned.
int JS_Object_DefaultValue(ZNObjectBase* object, ScriptValue& out, int hint) {
    bool stringFirst;
    if (hint == kKindString)
        stringFirst = true;
    else if (hint == kKindReal || hint == kKindInt32 || hint == kKindInt64)
        stringFirst = false;
    else
        stringFirst = JS_HasClass(object, "Date");
    const char* order[2] = {"valueOf", "toString"};
    if (stringFirst) {
        order[0] = "toString";
        order[1] = "valueOf";
    }
    for (const char* name : order) {
        OwnedValue method;
        if (JS_Get(object, method.v, name) == ConversionStatus_Thrown) return ConversionStatus_Thrown;
        // A missing or non-callable method is passed over, and the second name still gets its
        // turn.
        if (!JS_IsCallable(method.v)) continue;
        OwnedValue result;
        result.v.SetUndefined();
        if (JS_CallFunction(object, result.v, static_cast<CScriptRef*>(method.v.obj), 0, nullptr) ==
            ConversionStatus_Thrown)
            return ConversionStatus_Thrown;
        if (JS_IsPrimitive(result.v)) {
            out = result.v;
            // Ownership has moved to out, so the local is emptied to keep its destructor from
            // releasing the same value.
            result.v.InitUnset();
            return 0;
        }
    }
    return 1;
}

bool JS_IsPrimitive(const ScriptValue& value) {
    // An unset value falls to the default and is not primitive, unlike undefined and null.
    switch (value.Kind()) {
        case kKindReal:
        case kKindString:
        case kKindUndefined:
        case kKindInt32:
        case kKindInt64:
        case kKindNull:
        case kKindBool: return true;
        default: return false;
    }
}

void JS_FromPropertyDescriptor(ScriptValue& out, const ScriptValue& cell) {
    if (cell.Kind() == kKindUndefined || cell.Kind() == kKindUnset) {
        out.InitUnset();
        out.SetUndefined();
        return;
    }
    JS_InitOrdinaryObject(out);
    if (out.Kind() != kKindObject) return;
    ZNObjectBase* d = out.obj;
    // Held while the fields are added, since each define may allocate. The pop at the end must
    // balance this push, so a return added in between would need its own pop.
    GC_PushOwner(d);
    if (IsAccessorPair(cell)) {
        AddField(d, "get", PairHalfValue(cell.obj, 0));
        AddField(d, "set", PairHalfValue(cell.obj, 1));
    } else {
        ScriptValue value = cell;  // AddField copies it, taking its own reference
        AddField(d, "value", value);
        // Flags of 0x6 give writable true, enumerable false and configurable true. Accessor pairs
        // get no writable field.
        AddBoolField(d, "writable", (cell.flags & kAttrWritable) != 0);
    }
    AddBoolField(d, "enumerable", (cell.flags & kAttrEnumerable) != 0);
    AddBoolField(d, "configurable", (cell.flags & kAttrConfigurable) != 0);
    GC_PopOwner();
}

// ---------------------------------------------------------------------------
// Listing property names

JS_PropertyIterator::~JS_PropertyIterator() { delete prototypeIterator; }

void JS_PropertyIterator::Start(ZNObjectBase* start) { Start(start, true); }

void JS_PropertyIterator::Start(ZNObjectBase* start, bool enumerable) {
    delete prototypeIterator;
    prototypeIterator = nullptr;
    object = start;
    position = 0;
    enumerableOnly = enumerable ? 1 : 0;
    // Start clears the prototype walk and the internal names option, so a caller wanting either
    // must set it after Start, as Next does for its nested iterator.
    walkPrototypes = 0;
    includeInternal = 0;
    root = nullptr;
    // The creation capacity says nothing about properties: only the map and
    // (for Arrays and Arguments) the elements are listed.
    if (!start)
        phase = 2;
    else if (start->slotMap)
        phase = 0;
    else
        phase = HasElements(start) ? 1 : 2;
}

// Loops until a name passes the filters or a phase runs out: map, then elements, then a nested
// iterator for the prototype. Out stays unset when false is returned.
bool JS_PropertyIterator::Next(ScriptValue& out) {
    out.InitUnset();
    for (;;) {
        if (phase >= 2 || !object) {
            if (!walkPrototypes || !object) return false;
            if (!prototypeIterator) {
                if (!object->prototype) return false;
                prototypeIterator = new JS_PropertyIterator();
                prototypeIterator->Start(object->prototype, enumerableOnly != 0);
                prototypeIterator->walkPrototypes = 1;
                prototypeIterator->includeInternal = includeInternal;
                // The root stays the bottom object however deep the nesting: for a chain A, B, C,
                // the iterators on B and C both hold A.
                prototypeIterator->root = root ? root : object;
            }
            if (prototypeIterator->Next(out)) return true;
            delete prototypeIterator;
            prototypeIterator = nullptr;
            walkPrototypes = 0;  // the chain is done; later calls end at once
            return false;
        }

        const char* name = nullptr;
        const ScriptValue* cell = nullptr;
        char indexName[64];
        if (phase == 0) {
            // Position is the map's own walking cursor (storage order).
            int cursor = position;
            int32_t id = -1;
            const ScriptValue* found = object->slotMap ? object->slotMap->NextCell(cursor, &id) : nullptr;
            position = cursor;
            if (!found) {
                phase = HasElements(object) ? 1 : 2;
                // Position changes meaning here, from map cursor to element index, and so must
                // restart at 0.
                position = 0;
                continue;
            }
            cell = found;
            name = SlotName(object, id);
        } else {
            ZNObjectBase* store = ElementStore(object);
            // Store and count are read afresh on each call, so elements added or removed between
            // calls are taken into account.
            const int32_t n = store ? store->slotCount : 0;
            if (!store || position >= n) {
                phase = 2;
                position = 0;
                continue;
            }
            // The store's layout rule places the entry, as for every read and write.
            cell = ElementStore_Entry(store, position);
            std::snprintf(indexName, sizeof indexName, "%d", position);
            name = indexName;
            // Advanced before the filters below, whose continue would otherwise meet the same
            // element forever.
            ++position;
        }

        if (!name || !cell || cell->Kind() == kKindUnset) continue;
        if (!includeInternal && std::strlen(name) >= 3 && name[0] == '[' && name[1] == '[') continue;
        if (enumerableOnly && !(cell->flags & kAttrEnumerable)) continue;
        if (root) {
            // A prototype's name is listed only when nothing below hides it.
            OwnedValue fromRoot;
            OwnedValue fromHere;
            // The name is read once from the bottom object and once from this prototype. If the
            // first gives 1 and the second 2, something lower hides it and it is skipped.
            JS_GetProperty(root, fromRoot.v, name);
            JS_GetProperty(object, fromHere.v, name);
            if (fromRoot.v.Kind() != fromHere.v.Kind() || fromRoot.v.bits != fromHere.v.bits) continue;
        }
        out.SetNewString(name);
        return true;
    }
}

// ---------------------------------------------------------------------------
// JSON export

json_object* JS_ObjectToJson(const ScriptValue& value) {
    if (value.Kind() != kKindObject || !value.obj) return nullptr;
    ZNObjectBase* object = value.obj;
    // Only objects still being exported are listed, so one object held by two sibling properties
    // is written out twice, while one that contains itself ends in null.
    for (const ZNObjectBase* o : g_exporting)
        if (o == object) return nullptr;  // a cycle exports as null
    if (static_cast<int>(g_exporting.size()) >= kJsonMaxDepth) return nullptr;

    json_object* result = json_object_new_object();
    if (!result) return nullptr;
    // Pushed once the result exists, so a failed allocation leaves the list as it was; the pop
    // after the loop pairs with it. Nested objects come back into this function through
    // JsonEncode_Value.
    g_exporting.push_back(object);
    JS_PropertyIterator it;
    it.Start(object, true);
    ScriptValue name;
    while (it.Next(name)) {
        const char* text = name.GetStringText();
        OwnedValue property;
        // Read without running getters: an accessor property hands its pair object to the encoder.
        JS_GetProperty(object, property.v, text ? text : "");
        // The result takes over the encoded value, so it is not released here.
        json_object_object_add(result, text ? text : "", JsonEncode_Value(property.v));
        // Next treats its argument as raw storage and would overwrite the string without releasing
        // it. The text pointer is no longer needed by this point.
        name.Free();
    }
    g_exporting.pop_back();
    return result;
}

void JS_StoreObjectCell(ZNObjectBase* container, ScriptValue& cell, ZNObjectBase* object, uint32_t attributes) {
    cell.Free();
    cell.kind = kKindObject;
    // Replaces the whole flag word, not just the three attribute bits.
    cell.flags = attributes;
    cell.obj = object;
    // The barrier tells the collector of the new reference from the container. A null object is
    // stored as an object value with a null pointer, which needs none.
    if (object) GC_WriteBarrier(container, object);
}
