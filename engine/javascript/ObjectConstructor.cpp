// Object.prototype and the Object constructor: Object called and
// constructed, boxing primitives, the thirteen Object functions and the six
// Object.prototype methods, and the set-up step that installs them.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/code/GCHooks.h"
#include "engine/code/RuntimeError.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/OwnPropertyCells.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"

ScriptValue ObjectConstructorValue = {};

namespace {

using jsrt::OwnedValue;
using jsrt::OwnerScope;

const ScriptValue& Arg(int argc, const ScriptValue* args, int i) {
    static const ScriptValue kUndefined = [] {
        ScriptValue v;
        v.InitUnset();
        v.SetUndefined();
        return v;
    }();
    return (i < argc && args) ? args[i] : kUndefined;
}

// The object of an argument that must be an object value, else null.
ZNObjectBase* ObjectArg(int argc, const ScriptValue* args, int i) {
    const ScriptValue& v = Arg(argc, args, i);
    return v.Kind() == kKindObject ? v.obj : nullptr;
}

void SetObjectValue(ScriptValue& out, ZNObjectBase* object) {
    out.Free();
    out.InitUnset();
    out.kind = kKindObject;
    out.flags = 0;
    out.obj = object;
}

void SetResultCopy(ScriptValue& out, const ScriptValue& value) {
    ScriptValue copy;
    copy.InitUnset();
    copy.CopyFrom(value);
    out.Free();
    out = copy;
}

void SetBoolResult(ScriptValue& out, bool b) {
    out.Free();
    out.InitUnset();
    out.SetBool(b);
}

bool IsInternalName(const char* name) { return name && name[0] == '[' && name[1] == '['; }

// Every own name of an object, enumerable or not, "[[...]]" names left out;
// the names are released with the list.
struct NameList {
    std::vector<ScriptValue> names;
    NameList() = default;
    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;
    ~NameList() {
        for (ScriptValue& v : names) v.Free();
    }
    void Fill(ZNObjectBase* object) {
        JS_PropertyIterator it;
        it.Start(object, false);
        for (;;) {
            ScriptValue name;
            name.InitUnset();
            if (!it.Next(name)) break;
            if (IsInternalName(name.GetStringText()))
                name.Free();
            else
                names.push_back(name);
        }
    }
};

// A descriptor that names neither a value nor a getter or setter changes
// attributes only: an existing property keeps its value and kind, which the
// descriptor's cell (undefined, as it has no state for an absent value) would
// otherwise replace. The attributes stay the descriptor's, a bit it leaves
// out counting as false.
void KeepCurrentValue(ZNObjectBase* object, const char* name, ScriptValue& descriptor) {
    OwnedValue current;
    JS_GetOwnProperty(object, current.Reset(), name);
    if (current.v.Kind() == kKindUnset) return;
    const uint32_t attributes = descriptor.flags & kAttrMask;
    descriptor.Free();
    descriptor.CopyFrom(current.v);
    descriptor.flags = (current.v.flags & ~kAttrMask) | attributes;
}

// Object.defineProperty's definition of one converted descriptor; false after
// the TypeError of a refusal.
bool DefineConverted(ZNObjectBase* object, const char* name, ScriptValue& descriptor, bool namesValue) {
    if (!namesValue) KeepCurrentValue(object, name, descriptor);
    if (JS_DefineOwnPropertyByRef(object, name, descriptor, true) == 2) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    return true;
}

// The descriptors of a properties object, all checked before any is
// defined; the earlier definitions stay when a later one is refused.
bool DefineProperties(ZNObjectBase* target, const ScriptValue& properties) {
    OwnedValue converted;
    if (JS_ToObjectLegacy(converted.Reset(), properties) != ConversionStatus_Done || converted.v.Kind() != kKindObject ||
        !converted.v.obj) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    struct Entry {
        OwnedValue name;
        OwnedValue descriptor;
        bool namesValue = false;
    };
    std::vector<std::unique_ptr<Entry>> list;
    JS_PropertyIterator it;
    it.Start(converted.v.obj, true);
    for (;;) {
        OwnedValue name;
        if (!it.Next(name.Reset())) break;
        OwnedValue value;
        if (JS_Get(converted.v.obj, value.Reset(), name.v.GetStringText()) == ConversionStatus_Thrown) return false;
        if (value.v.Kind() == kKindUnset) continue;
        auto entry = std::make_unique<Entry>();
        // A descriptor that is no object is refused; one whose getter threw
        // lets that exception travel on.
        const int status = JS_ToPropertyDescriptor(entry->descriptor.Reset(), value.v, &entry->namesValue);
        if (status != ConversionStatus_Done) {
            if (status != ConversionStatus_Thrown) JS_ThrowTypeError("NoMessage");
            return false;
        }
        entry->name.v = name.v;
        name.v.InitUnset();
        list.push_back(std::move(entry));
    }
    for (const auto& entry : list) {
        const char* text = entry->name.v.GetStringText();
        if (!DefineConverted(target, text ? text : "", entry->descriptor.v, entry->namesValue)) return false;
    }
    return true;
}

// The cell that holds an own property: an element's entry in the element
// store, any other name's cell in the object's own map; null for none.
ScriptValue* OwnCell(ZNObjectBase* object, const char* name) {
    uint32_t index = 0;
    if (JS_ElementName(object, name, &index)) return ElementStore_Entry(JS_ElementStoreOf(object), index);
    return JS_FindOwnCellByName(object, name);
}

// Freeze and seal: clears the bits on every own property, then extensibility.
// The bits are cleared in the cell that holds each property: a define would
// add named copies beside an element, and would refuse a property holding
// undefined on an object no longer extensible (it counts as absent there),
// so that freezing twice, or after preventExtensions, threw. Clearing bits
// never breaks a rule, so nothing is refused.
void Restrict(ScriptValue& out, int argc, ScriptValue* args, uint32_t clearBits) {
    ZNObjectBase* object = ObjectArg(argc, args, 0);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    NameList list;
    list.Fill(object);
    for (const ScriptValue& name : list.names) {
        const char* text = name.GetStringText();
        if (ScriptValue* cell = OwnCell(object, text ? text : "")) cell->flags &= ~clearBits;
    }
    object->flags &= ~kObjectFlagExtensible;
    SetResultCopy(out, args[0]);
}

void TestRestricted(ScriptValue& out, int argc, ScriptValue* args, bool frozen) {
    ZNObjectBase* object = ObjectArg(argc, args, 0);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    NameList list;
    list.Fill(object);
    for (const ScriptValue& name : list.names) {
        OwnedValue cell;
        JS_GetOwnProperty(object, cell.Reset(), name.GetStringText());
        if (cell.v.Kind() == kKindUnset) continue;
        if (cell.v.flags & kAttrConfigurable) {
            SetBoolResult(out, false);
            return;
        }
        const bool accessor = JS_IsObjectOfKind(cell.v, kObjectKindAccessor);
        if (frozen && !accessor && (cell.v.flags & kAttrWritable)) {
            SetBoolResult(out, false);
            return;
        }
    }
    SetBoolResult(out, !object->IsExtensible());
}

void ListNames(ScriptValue& out, int argc, ScriptValue* args, bool enumerableOnly) {
    ZNObjectBase* object = ObjectArg(argc, args, 0);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    int64_t count = 0;
    {
        JS_PropertyIterator it;
        it.Start(object, enumerableOnly);
        OwnedValue name;
        while (it.Next(name.Reset()))
            if (!IsInternalName(name.v.GetStringText())) ++count;
    }
    ScriptValue array;
    array.InitUnset();
    JS_ArrayCreate(array, count);
    if (array.Kind() != kKindObject || !array.obj) return;
    ZNObjectBase* store = JS_ElementStoreOf(array.obj);
    if (store) {
        OwnerScope owner(array.obj);
        JS_PropertyIterator it;
        it.Start(object, enumerableOnly);
        OwnedValue name;
        uint32_t i = 0;
        while (static_cast<int64_t>(i) < count && it.Next(name.Reset())) {
            if (IsInternalName(name.v.GetStringText())) continue;
            name.v.flags = (name.v.flags & ~kAttrMask) | kAttrAll;
            if (!ElementStore_Set(store, i++, name.v)) return;
        }
    }
    out.Free();
    out = array;
}

// The own cell of the name V converts to, through the first get-own-property
// hook on the chain of `this`. False when the name threw or did not convert
// (the TypeError is then raised).
bool OwnCellOfThis(ZNObjectBase* object, int argc, ScriptValue* args, ScriptValue& cell) {
    OwnedValue name;
    const int status = JS_ToString(name.Reset(), Arg(argc, args, 0));
    if (status == ConversionStatus_Thrown) return false;
    if (status != ConversionStatus_Done) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    cell.SetUndefined();
    JS_GetOwnProperty(object, cell, name.v.GetStringText() ? name.v.GetStringText() : "");
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Object called and constructed

int JS_BoxToObject(ScriptValue& out, const ScriptValue& value) {
    switch (value.Kind()) {
        case kKindReal:
        case kKindString:
        case kKindBool: {
            ScriptValue made;
            made.InitUnset();
            if (F_JS_ToObject(made, value) != ConversionStatus_Done) return 1;
            out.Free();
            out = made;
            return 0;
        }
        case kKindInt32: {
            ScriptValue number;
            number.InitUnset();
            number.SetReal(value.i32);
            return JS_BoxToObject(out, number);
        }
        case kKindObject: SetResultCopy(out, value); return 0;
        case kKindUndefined:
        case kKindNull: return 1;
        default:
            Error_Runtime("Calling ToObject on an unhandled type %d", static_cast<int>(value.Kind()));
            return 2;
    }
}

void JS_ObjectFunction(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue& value = Arg(argc, args, 0);
    if (value.Kind() != kKindUndefined && value.Kind() != kKindNull) {
        if (JS_BoxToObject(out, value) == 1) JS_ThrowTypeError("NoMessage");
        return;
    }
    out.Free();
    out.InitUnset();
    JS_InitOrdinaryObject(out);
}

void JS_ObjectConstruct(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue& value = Arg(argc, args, 0);
    switch (value.Kind()) {
        case kKindReal:
        case kKindString:
        case kKindInt32:
        case kKindInt64:
        case kKindBool: {
            ScriptValue made;
            made.InitUnset();
            if (F_JS_ToObject(made, value) != ConversionStatus_Done) {
                JS_ThrowTypeError("Could not convert argument to new Object");
                return;
            }
            out.Free();
            out = made;
            return;
        }
        case kKindObject: SetResultCopy(out, value); return;
        default:
            out.Free();
            out.InitUnset();
            JS_InitOrdinaryObject(out);
            return;
    }
}

// ---------------------------------------------------------------------------
// The Object functions

namespace {

void JS_Object_getPrototypeOf(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = ObjectArg(argc, args, 0);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    SetObjectValue(out, object->prototype);
}

void JS_Object_getOwnPropertyDescriptor(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = ObjectArg(argc, args, 0);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    OwnedValue name;
    const int status = JS_ToString(name.Reset(), Arg(argc, args, 1));
    if (status == ConversionStatus_Thrown) return;
    if (status != ConversionStatus_Done) {
        JS_ThrowTypeError("Could not convert property name to a string");
        return;
    }
    OwnedValue cell;
    cell.v.SetUndefined();
    JS_GetOwnProperty(object, cell.v, name.v.GetStringText() ? name.v.GetStringText() : "");
    ScriptValue descriptor;
    descriptor.InitUnset();
    JS_FromPropertyDescriptor(descriptor, cell.v);
    out.Free();
    out = descriptor;
}

void JS_Object_getOwnPropertyNames(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ListNames(out, argc, args, false);
}

void JS_Object_keys(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ListNames(out, argc, args, true);
}

void JS_Object_create(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue& proto = Arg(argc, args, 0);
    if (proto.Kind() != kKindObject && proto.Kind() != kKindNull) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue made;
    made.InitUnset();
    JS_InitOrdinaryObject(made);
    if (made.Kind() != kKindObject || !made.obj) return;
    ZNObjectBase* object = made.obj;
    object->prototype = proto.Kind() == kKindObject ? proto.obj : nullptr;
    if (object->prototype) GC_WriteBarrier(object, object->prototype);
    if (argc > 1) {
        OwnerScope owner(object);
        if (!DefineProperties(object, args[1])) return;
    }
    SetObjectValue(out, object);
}

void JS_Object_defineProperty(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = ObjectArg(argc, args, 0);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    OwnedValue name;
    const int status = JS_ToString(name.Reset(), Arg(argc, args, 1));
    if (status == ConversionStatus_Thrown) return;
    if (status != ConversionStatus_Done) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    OwnedValue descriptor;
    bool namesValue = false;
    const int described = JS_ToPropertyDescriptor(descriptor.Reset(), Arg(argc, args, 2), &namesValue);
    if (described == ConversionStatus_Thrown) return;  // a getter's own exception travels on
    if (described != ConversionStatus_Done) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    const char* text = name.v.GetStringText() ? name.v.GetStringText() : "";
    if (!DefineConverted(object, text, descriptor.v, namesValue)) return;
    SetResultCopy(out, args[0]);
}

void JS_Object_defineProperties(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = ObjectArg(argc, args, 0);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    if (!DefineProperties(object, Arg(argc, args, 1))) return;
    SetResultCopy(out, args[0]);
}

void JS_Object_seal(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Restrict(out, argc, args, kAttrConfigurable);
}

void JS_Object_freeze(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Restrict(out, argc, args, kAttrConfigurable | kAttrWritable);
}

void JS_Object_preventExtensions(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = ObjectArg(argc, args, 0);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    object->flags &= ~kObjectFlagExtensible;
    SetResultCopy(out, args[0]);
}

void JS_Object_isSealed(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    TestRestricted(out, argc, args, false);
}

void JS_Object_isFrozen(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    TestRestricted(out, argc, args, true);
}

void JS_Object_isExtensible(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = ObjectArg(argc, args, 0);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    SetBoolResult(out, object->IsExtensible());
}

// ---------------------------------------------------------------------------
// Object.prototype methods. A call without `this` (a comparator's call, say)
// raises the TypeError rather than reading through a null object.

void JS_Object_prototype_toString(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* object = JS_This(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    const char* className = object->className ? object->className : "";
    const size_t size = std::strlen(className) + 10;
    std::unique_ptr<char[]> text = std::make_unique<char[]>(size);
    std::snprintf(text.get(), size, "%s%s%s", "[object ", className, "]");
    out.SetString(text.get());
}

void JS_Object_prototype_toLocaleString(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* object = JS_This(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    OwnedValue function;
    JS_GetProperty(object, function.Reset(), "toString");
    if (!JS_IsCallable(function.v)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_CallFunction(object, out, static_cast<CScriptRef*>(function.v.obj), 0, nullptr);
}

void JS_Object_prototype_valueOf(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* object = JS_This(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    SetObjectValue(out, object);
}

void JS_Object_prototype_hasOwnProperty(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = JS_This(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    OwnedValue cell;
    if (!OwnCellOfThis(object, argc, args, cell.v)) return;
    SetBoolResult(out, cell.v.Kind() != kKindUnset);
}

void JS_Object_prototype_isPrototypeOf(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = JS_This(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ZNObjectBase* v = ObjectArg(argc, args, 0);
    bool found = false;
    if (v)
        for (ZNObjectBase* p = v->prototype; p && !found; p = p->prototype) found = p == object;
    SetBoolResult(out, found);
}

void JS_Object_prototype_propertyIsEnumerable(ScriptValue& out, CInstance* self, CInstance*, int argc,
                                              ScriptValue* args) {
    ZNObjectBase* object = JS_This(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    OwnedValue cell;
    if (!OwnCellOfThis(object, argc, args, cell.v)) return;
    const bool absent = cell.v.Kind() == kKindUnset || cell.v.Kind() == kKindUndefined;
    SetBoolResult(out, !absent && (cell.v.flags & kAttrEnumerable) != 0);
}

// ---------------------------------------------------------------------------
// Set-up

struct ObjectMethod {
    const char* name;
    BuiltinRoutine routine;
    int32_t length;
};

constexpr ObjectMethod kPrototypeMethods[] = {
    {"toString", JS_Object_prototype_toString, 0},
    {"toLocaleString", JS_Object_prototype_toLocaleString, 0},
    {"valueOf", JS_Object_prototype_valueOf, 0},
    {"hasOwnProperty", JS_Object_prototype_hasOwnProperty, 0},
    {"isPrototypeOf", JS_Object_prototype_isPrototypeOf, 0},
    {"propertyIsEnumerable", JS_Object_prototype_propertyIsEnumerable, 0},
};

constexpr ObjectMethod kConstructorFunctions[] = {
    {"getPrototypeOf", JS_Object_getPrototypeOf, 1},
    {"getOwnPropertyDescriptor", JS_Object_getOwnPropertyDescriptor, 2},
    {"getOwnPropertyNames", JS_Object_getOwnPropertyNames, 1},
    {"create", JS_Object_create, 2},
    {"defineProperty", JS_Object_defineProperty, 3},
    {"defineProperties", JS_Object_defineProperties, 2},
    {"seal", JS_Object_seal, 1},
    {"freeze", JS_Object_freeze, 1},
    {"preventExtensions", JS_Object_preventExtensions, 1},
    {"isSealed", JS_Object_isSealed, 1},
    {"isFrozen", JS_Object_isFrozen, 1},
    {"isExtensible", JS_Object_isExtensible, 1},
    {"keys", JS_Object_keys, 1},
};

}  // namespace

void JS_InitObject() {
    ScriptValue protoValue;
    protoValue.InitUnset();
    ScriptValue_SetNewObject(protoValue);
    if (protoValue.Kind() != kKindObject || !protoValue.obj) return;
    ZNObjectBase* proto = protoValue.obj;
    OwnerScope ownerProto(proto);
    proto->flags |= kObjectFlagExtensible;
    proto->prototype = nullptr;
    proto->className = "[[Object]]";

    ScriptValue ctorValue;
    ctorValue.InitUnset();
    JS_MakeNativeFunction(ctorValue, JS_ObjectFunction, 0);
    if (ctorValue.Kind() != kKindObject || !ctorValue.obj || ctorValue.obj->objectKind != kObjectKindFunction) return;
    auto* ctor = static_cast<CScriptRef*>(ctorValue.obj);
    ObjectConstructorValue = ctorValue;
    ObjectConstructorValue.flags = 0;

    proto->AddObject("constructor", ctor, kAttrHidden);
    for (const ObjectMethod& m : kPrototypeMethods) JS_AddNativeFunction(proto, m.name, m.routine, m.length, kAttrHidden);

    JS_SetHooks(proto, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
    JS_ObjectPrototype = proto;
    // Function.prototype came first, when there was no root to link it to.
    if (JS_FunctionPrototype) {
        JS_FunctionPrototype->prototype = proto;
        GC_WriteBarrier(JS_FunctionPrototype, proto);
    }

    OwnerScope ownerCtor(ctor);
    ctor->AddInt("length", 1, 0);
    for (const ObjectMethod& m : kConstructorFunctions) JS_AddNativeFunction(ctor, m.name, m.routine, m.length, kAttrHidden);

    ctor->constructHook = JS_ObjectConstruct;
    ScriptValue& slot = ctor->reservedSlots[kReservedPrototypeSlot];
    slot.Free();
    slot.InitUnset();
    slot.kind = kKindObject;
    slot.obj = proto;
    slot.flags = kAttrHidden;
    GC_WriteBarrier(ctor, proto);
    if (JS_GlobalObject) JS_GlobalObject->AddValue("Object", ObjectConstructorValue, 0);
}
