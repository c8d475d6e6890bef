// The ordinary own-property routines behind every object's hooks: get own,
// define own (with the attribute rules), delete, and the can-put test and
// put built on them.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/code/GCHooks.h"
#include "engine/code/VariableNames.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/OwnPropertyCells.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/GarbageCollector.h"

namespace {

using jsrt::OwnedValue;

// Keeps the object on the collector's owner stack while it is being written.
struct OwnerScope {
    explicit OwnerScope(ZNObjectBase* o) { GC_PushOwner(o); }
    ~OwnerScope() { GC_PopOwner(); }
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;
};

bool IsAccessorCell(const ScriptValue& v) {
    return v.Kind() == kKindObject && v.obj && v.obj->objectKind == kObjectKindAccessor;
}

// Undefined and unset both count as no property here.
bool IsAbsent(const ScriptValue& v) { return v.Kind() == kKindUnset || v.Kind() == kKindUndefined; }

ScriptValue* FindCell(ZNObjectBase* object, int32_t id) { return JS_FindOwnCell(object, id); }

// The cell for a slot id, created in the map when absent; null when memory ran out.
ScriptValue* CellFor(ZNObjectBase* object, int32_t id) {
    if (id < 0) return nullptr;
    return object->VarSlot(id);
}

// The half of an accessor pair (0 getter, 1 setter) as stored in the pair.
const ScriptValue* PairHalf(const ScriptValue& pairValue, int half) {
    ZNObjectBase* pair = pairValue.obj;
    if (pair->slots && pair->ArrayLength() > half) return &pair->slots[half];
    return nullptr;
}

ZNObjectBase* HalfFunction(const ScriptValue* half) {
    if (!half) return nullptr;
    const uint32_t k = half->Kind();
    if ((k == kKindAccessor || k == kKindObject) && half->obj) return half->obj;
    return nullptr;
}

bool IsNumberKind(uint32_t k) { return k == kKindReal || k == kKindInt32 || k == kKindInt64; }

// Writes a copy of the descriptor's value with the attribute bits into a cell.
void StoreCell(ScriptValue& cell, const ScriptValue& descriptor, uint32_t attributes) {
    ScriptValue snapshot;
    snapshot.CopyFrom(descriptor);  // the descriptor may live in the cell released below
    cell.Free();
    cell = snapshot;
    cell.flags = (snapshot.flags & ~kAttrMask) | (attributes & kAttrMask);
}

}  // namespace

void JS_OrdinaryGetOwnProperty(ZNObjectBase* object, ScriptValue& out, const char* name) {
    out.InitUnset();
    if (!object || !name) return;
    const ScriptValue* cell = JS_FindOwnCellByName(object, name);
    if (cell && cell->Kind() != kKindUnset) out.CopyFrom(*cell);
}

JSDefineRule JS_DefineRules(const ScriptValue& current, const ScriptValue& descriptor, uint32_t* attributes) {
    if (JS_IsEmptyDescriptor(descriptor)) return kDefineUnchanged;

    const uint32_t curAttr = current.flags & kAttrMask;
    const uint32_t newAttr = descriptor.flags & kAttrMask;
    // Nothing changes: accepted without a write.
    if (curAttr == newAttr && JS_SameValue(current, descriptor)) return kDefineUnchanged;

    // A fixed property keeps both of its bits: a descriptor has no "absent"
    // state, so one that leaves enumerable out would clear it.
    if (!(curAttr & kAttrConfigurable)) {
        if (newAttr & kAttrConfigurable) return kDefineRejected;
        if ((newAttr & kAttrEnumerable) != (curAttr & kAttrEnumerable)) return kDefineRejected;
    }

    *attributes = descriptor.flags;
    const bool curData = JS_IsDataDescriptor(current);
    const bool newData = JS_IsDataDescriptor(descriptor);
    if (curData != newData) {
        if (!(curAttr & kAttrConfigurable)) return kDefineRejected;
        const uint32_t kept = (newAttr & curAttr) & (kAttrEnumerable | kAttrConfigurable);
        *attributes = (descriptor.flags & ~(kAttrEnumerable | kAttrConfigurable)) | kept;
    } else if (curData) {
        if (!(curAttr & kAttrConfigurable) && !(curAttr & kAttrWritable)) {
            if (newAttr & kAttrWritable) return kDefineRejected;
            if (!JS_SameValue(current, descriptor)) return kDefineRejected;
        }
    } else {
        // Accessor over accessor: a fixed pair may only be restated with the same halves.
        if (!(curAttr & kAttrConfigurable)) {
            for (int half = 0; half < 2; ++half) {
                if (HalfFunction(PairHalf(descriptor, half)) != HalfFunction(PairHalf(current, half)))
                    return kDefineRejected;
            }
        }
    }
    return kDefineStore;
}

int JS_OrdinaryDefineOwnProperty(ZNObjectBase* object, const char* name, const ScriptValue& descriptor,
                                 bool throwFlag) {
    if (!object || !name) return throwFlag ? 2 : 0;
    OwnerScope owner(object);
    const int reject = throwFlag ? 2 : 0;

    OwnedValue current;
    JS_GetOwnProperty(object, current.v, name);

    if (IsAbsent(current.v)) {
        if (!object->IsExtensible()) return reject;
        ScriptValue* cell = CellFor(object, Variable_GetSlotIndex(object, name));
        if (!cell) return 1;
        StoreCell(*cell, descriptor, descriptor.flags);
        return 1;
    }
    uint32_t attributes = 0;
    switch (JS_DefineRules(current.v, descriptor, &attributes)) {
        case kDefineRejected: return reject;
        case kDefineUnchanged: return 1;
        case kDefineStore: break;
    }

    const int32_t id = Variable_FindSlotIndex(object, name);
    if (id < 0) {
        object->AddValue(name, descriptor, attributes);
        return 1;
    }
    ScriptValue* cell = CellFor(object, id);
    if (!cell) return 1;
    StoreCell(*cell, descriptor, attributes);
    return 1;
}

void JS_OrdinaryDelete(ZNObjectBase* object, ScriptValue& out, const char* name, bool strict) {
    out.InitUnset();
    out.SetBool(true);
    if (!object || !name) return;

    // Elements live in the store; deleting one leaves a hole. The names that
    // name elements are those every read and write takes there (an Arguments
    // object's from 2^24 up are its named properties).
    uint32_t n = 0;
    if (*name && JS_ElementName(object, name, &n)) {
        ZNObjectBase* store = JS_ElementStoreOf(object);
        if (!store || static_cast<int64_t>(n) >= ElementStore_Length(store)) {
            out.SetBool(false);
            return;
        }
        // The store's layout rule places the entry, as for every read and write.
        ScriptValue* cell = ElementStore_Entry(store, static_cast<int64_t>(n));
        // A fixed element (sealed or frozen) stays; undefined counts as none.
        if (!JS_ElementRemovable(cell)) {
            if (strict) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
            out.SetBool(false);
            return;
        }
        if (cell) {
            cell->Free();
            cell->InitUnset();
        }
        return;
    }

    ScriptValue* cell = FindCell(object, Variable_FindSlotIndex(object, name));
    if (!cell || cell->Kind() == kKindUnset) return;
    if (!(cell->flags & kAttrConfigurable)) {
        if (strict) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
        out.SetBool(false);
        return;
    }
    cell->Free();
    cell->InitUnset();
}

int JS_DefineOwnProperty(ZNObjectBase* object, const char* name, const ScriptValue& descriptor, bool throwFlag) {
    for (ZNObjectBase* p = object; p; p = p->prototype) {
        if (JS_DefineOwnPropertyHook hook = JS_DefineOwnPropertyHookOf(p))
            return hook(object, name, descriptor, throwFlag);
    }
    return JS_OrdinaryDefineOwnProperty(object, name, descriptor, throwFlag);
}

int JS_DefineOwnPropertyByRef(ZNObjectBase* object, const char* const& name, const ScriptValue& descriptor,
                              bool throwFlag) {
    return JS_DefineOwnProperty(object, name, descriptor, throwFlag);
}

bool JS_AccessorHasSetter(const ScriptValue& pair) {
    return IsAccessorCell(pair) && HalfFunction(PairHalf(pair, 1)) != nullptr;
}

bool JS_CanPut(ZNObjectBase* object, const char* name) {
    if (!object || !name) return false;
    OwnedValue own;
    JS_GetOwnProperty(object, own.v, name);
    if (IsAccessorCell(own.v)) return JS_AccessorHasSetter(own.v);
    if (!IsAbsent(own.v)) return (own.v.flags & kAttrWritable) != 0;
    if (!object->prototype) return object->IsExtensible();
    OwnedValue inherited;
    JS_GetProperty(object, inherited.v, name);
    if (IsAbsent(inherited.v) || IsAccessorCell(inherited.v)) return object->IsExtensible();
    return (inherited.v.flags & kAttrWritable) != 0;
}

// The first hooks of the chain, as JS_GetOwnProperty and JS_DefineOwnProperty find them.
static bool HasOrdinaryHooks(const ZNObjectBase* object) {
    JS_GetOwnPropertyHook get = nullptr;
    JS_DefineOwnPropertyHook define = nullptr;
    for (const ZNObjectBase* p = object; p && (!get || !define); p = p->prototype) {
        if (!get) get = JS_GetOwnPropertyHookOf(p);
        if (!define) define = JS_DefineOwnPropertyHookOf(p);
    }
    return get == JS_OrdinaryGetOwnProperty && (!define || define == JS_OrdinaryDefineOwnProperty);
}

int JS_PutProperty(ZNObjectBase* object, const ScriptValue& value, const char* name, bool throwFlag) {
    if (!object || !name) return 0;
    // Assignment to an existing writable own data property of an ordinary
    // object: every rule below ends in storing the value with the cell's own
    // attributes, so it is stored at once (one name lookup instead of four).
    if (value.Kind() != kKindUnset && HasOrdinaryHooks(object)) {
        ScriptValue* cell = FindCell(object, Variable_FindSlotIndex(object, name));
        if (cell && !IsAbsent(*cell) && !IsAccessorCell(*cell) && (cell->flags & kAttrWritable)) {
            const uint32_t k = value.Kind();
            if (k == kKindObject || k == kKindAccessor) {
                OwnerScope owner(object);  // the copy reports the stored object against this owner
                StoreCell(*cell, value, cell->flags & kAttrMask);
            } else {
                StoreCell(*cell, value, cell->flags & kAttrMask);
            }
            return 1;
        }
    }
    if (!JS_CanPut(object, name)) {
        if (!throwFlag) return 0;
        JS_ThrowTypeError("NoMessage");
        return ConversionStatus_Thrown;
    }
    OwnedValue own;
    JS_GetOwnProperty(object, own.v, name);
    ScriptValue descriptor = value;
    if (own.v.Kind() == kKindUnset || IsAccessorCell(own.v)) {
        OwnedValue inherited;
        JS_GetProperty(object, inherited.v, name);
        if (IsAccessorCell(inherited.v)) {
            if (!HalfFunction(PairHalf(inherited.v, 1))) return 0;
            return JS_CallCppBuiltin2(object, value, inherited.v);
        }
        descriptor.flags = (value.flags & ~kAttrMask) | kAttrAll;
    } else {
        descriptor.flags = (value.flags & ~kAttrMask) | (own.v.flags & kAttrMask);
        const bool array = JS_HasClass(object, "Array");
        if (array || JS_HasClass(object, "Arguments")) {
            // An element that is not there (undefined past the length, or in
            // a gap) is made by the assignment, with every attribute: kept
            // at the placeholder's 0 it would refuse the next assignment.
            if (IsAbsent(own.v)) descriptor.flags = (value.flags & ~kAttrMask) | kAttrAll;
            return array ? Array_PutByName(object, descriptor, name) : Arguments_PutByName(object, descriptor, name);
        }
    }
    return JS_DefineOwnProperty(object, name, descriptor, throwFlag);
}

bool JS_SameValue(const ScriptValue& a, const ScriptValue& b) {
    const uint32_t ka = a.Kind();
    const uint32_t kb = b.Kind();
    if (IsNumberKind(ka) && IsNumberKind(kb)) {
        if (ka != kKindReal && kb != kKindReal) return a.i64 == b.i64;
        const double x = ka == kKindReal ? a.real : static_cast<double>(a.i64);
        const double y = kb == kKindReal ? b.real : static_cast<double>(b.i64);
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
        if (x == 0.0 && y == 0.0) return std::signbit(x) == std::signbit(y);
        return x == y;
    }
    if (ka != kb) return false;
    switch (ka) {
        case kKindString: {
            const char* x = a.GetStringText();
            const char* y = b.GetStringText();
            return std::strcmp(x ? x : "", y ? y : "") == 0;
        }
        case kKindUndefined:
        case kKindNull: return true;
        case kKindBool: return (a.real != 0.0) == (b.real != 0.0);
        case kKindObject:
        case kKindAccessor: return a.obj == b.obj;
        default: return false;
    }
}

bool JS_IsDataDescriptor(const ScriptValue& descriptor) {
    return descriptor.Kind() != kKindUnset && !IsAccessorCell(descriptor);
}

bool JS_IsEmptyDescriptor(const ScriptValue& descriptor) { return descriptor.Kind() == kKindUnset; }
