// Array.prototype's methods. Two families: the by-name methods reach the
// elements through properties ("length" and index names), so they also serve
// other objects with a length; the store methods work on the element store
// in `this`'s element cell directly (Arrays and Arguments objects), reading
// and writing an accessor element through its getter and setter, and moving
// values, not attributes, among the indices.
#include <cinttypes>
#include <cstdio>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/GCHooks.h"
#include "engine/code/StringBuilder.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Equality.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/javascript/ValueMakers.h"
#include "engine/object/GarbageCollector.h"

namespace {

// ---------------------------------------------------------------------------
// Small value helpers

ScriptValue UnsetValue() {
    ScriptValue v;
    v.InitUnset();
    return v;
}

bool IsUnset(const ScriptValue& v) { return v.Kind() == kKindUnset; }

// Index names are the index as an unsigned decimal.
struct IndexName {
    char text[32];
    explicit IndexName(uint64_t index) { std::snprintf(text, sizeof text, "%" PRIu64, index); }
};


// Keeps an object that only the running method holds (a result being built
// while script code runs, which may collect) reachable: a temporary root of
// the collector until the method returns. Hold replaces what it holds.
class KeepAlive {
public:
    KeepAlive() = default;
    ~KeepAlive() {
        if (m_slot >= 0) GC_PopTempRoots(m_slot);
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

    void Hold(const ScriptValue& value) { Hold(value.Kind() == kKindObject ? value.obj : nullptr); }
    void Hold(ZNObjectBase* object) {
        if (m_slot >= 0)
            GC_SetTempRoot(m_slot, object);
        else if (object)
            m_slot = GC_PushTempRoot(object);
    }

private:
    int32_t m_slot = -1;
};

using jsrt::OwnedValue;

// ---------------------------------------------------------------------------
// The element store, in either layout: a slot array (Arrays) or the slot
// map keyed by index (Arguments objects).

int64_t StoreLength(const ZNObjectBase* store) { return ElementStore_Length(store); }

// The entry at an index below the length, or null when the store holds none.
ScriptValue* StoreEntry(ZNObjectBase* store, int64_t index) { return ElementStore_Entry(store, index); }

ZNObjectBase* ThisObject(CInstance* self) { return JS_This(self); }

// The store of `this`, or null after TypeError "NoMessage".
ZNObjectBase* RequireStore(CInstance* self) {
    ZNObjectBase* object = ThisObject(self);
    ZNObjectBase* store = object ? JS_ElementStoreOf(object) : nullptr;
    if (!store) JS_ThrowTypeError("NoMessage");
    return store;
}

// ---------------------------------------------------------------------------
// By-name access

// The object's "length" as an unsigned 32-bit number; Thrown when its getter threw.
int ByNameLength(ZNObjectBase* object, uint32_t& length) {
    OwnedValue v;
    if (JS_Get(object, v.Reset(), "length") == ConversionStatus_Thrown) return ConversionStatus_Thrown;
    length = Arg_GetUInt32(&v.v, 0);
    return ConversionStatus_Done;
}

bool HasNamed(ZNObjectBase* object, const char* name) {
    OwnedValue v;
    JS_GetProperty(object, v.Reset(), name);
    return !IsUnset(v.v);
}

// Deletes through the object's own delete hook, so an Array's element becomes
// a hole. False when the deletion threw (a non-configurable property).
bool DeleteNamed(ZNObjectBase* object, const char* name) {
    OwnedValue out;
    ScriptValue& raw = out.Reset();
    raw.bits = 0;
    raw.flags = 0;
    raw.kind = kKindUndefined;
    JS_DeleteHook hook = JS_DeleteHookOf(object);
    (hook ? hook : JS_OrdinaryDelete)(object, raw, name, true);
    return JS_Unwinding == 0;
}

// An exception on its way out of a call the method made.
bool Unwinding() { return JS_Unwinding != 0; }

// Assignment results: 2 with an exception on its way means a setter threw.
bool PutFailed(int status) { return status == ConversionStatus_Thrown && Unwinding(); }

// The methods write with the throw flag: a read-only element or length, or
// a new element of an object that is not extensible (frozen, sealed), raises
// TypeError "NoMessage" instead of leaving the method half done. False when
// the write threw, or a setter did.
bool PutNamed(ZNObjectBase* object, const char* name, const ScriptValue& value) {
    return !PutFailed(JS_PutProperty(object, value, name, true));
}

bool PutLength(ZNObjectBase* object, double length) {
    // An Array's length is an accessor pair whose cell carries the writable
    // bit: the assignment alone would call the setter, which keeps a frozen
    // length quietly.
    if (JS_HasClass(object, "Array") && !JS_ArrayLengthWritable(object)) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    return PutNamed(object, "length", JS_NumberValue(length));
}

// A value as a new element: a view with every attribute, as an assignment
// makes one (the value's own bits, often 0, would leave it read-only).
ScriptValue NewElement(const ScriptValue& value) {
    ScriptValue element = value;
    element.flags = (value.flags & ~static_cast<uint32_t>(kAttrMask)) | kAttrAll;
    return element;
}

// Whether a method may add count elements to an Array or Arguments object
// and set its length: a non-extensible one (sealed, frozen) takes no new
// element and a frozen one no new length. False after TypeError "NoMessage".
bool Growable(ZNObjectBase* array, int64_t count) {
    if ((count > 0 && !array->IsExtensible()) || !JS_ArrayLengthWritable(array)) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    return true;
}

// Moves the element at `from` to `to`, deleting `to` when `from` is absent.
// False when a getter or setter threw.
bool MoveNamed(ZNObjectBase* object, uint64_t from, uint64_t to) {
    const IndexName fromName(from);
    const IndexName toName(to);
    if (HasNamed(object, fromName.text)) {
        OwnedValue v;
        if (JS_Get(object, v.Reset(), fromName.text) == ConversionStatus_Thrown) return false;
        return PutNamed(object, toName.text, v.v);
    }
    return DeleteNamed(object, toName.text);
}

// Defines an element of a new result Array with all attributes (slice,
// splice). Indices skipped since the last one were holes of the source and
// stay holes (growing the store fills such gaps with undefined).
void DefineCopiedElement(ZNObjectBase* target, uint64_t index, ScriptValue& value) {
    ZNObjectBase* store = JS_ElementStoreOf(target);
    const int64_t before = store ? ElementStore_Length(store) : 0;
    value.flags |= kAttrAll;
    JS_DefineOwnProperty(target, IndexName(index).text, value, false);
    store = JS_ElementStoreOf(target);
    for (int64_t j = before; store && j < static_cast<int64_t>(index); ++j)
        if (ScriptValue* gap = ElementStore_Entry(store, j))
            if (gap->Kind() == kKindUndefined) gap->InitUnset();
}

// Result becomes a new empty Array; null when none could be made.
ZNObjectBase* NewResultArray(ScriptValue& result) {
    result.Free();
    JS_ArrayCreate(result, 0);
    return result.Kind() == kKindObject ? result.obj : nullptr;
}

// ---------------------------------------------------------------------------
// Text conversion of elements

// Appends the text of a value; false when the conversion did not finish
// (Failed raises the method's TypeError, Thrown leaves the exception pending).
bool AppendText(StringBuilder& text, const ScriptValue& value, const char* failure) {
    OwnedValue s;
    const int status = JS_ToString(s.Reset(), value);
    if (status == ConversionStatus_Failed) {
        JS_ThrowTypeError(failure);
        return false;
    }
    if (status != ConversionStatus_Done) return false;
    text.Append(s.v.GetStringText());
    return true;
}

void SetBuiltText(ScriptValue& result, StringBuilder& text) {
    result.SetString(text.text ? text.text : "");
    text.Free();
}

// The shared loop of join and toLocaleString: the separator goes between
// elements, except after a hole.
template <typename AppendElement>
void JoinElements(ScriptValue& result, ZNObjectBase* object, const char* separator, AppendElement appendElement) {
    uint32_t length = 0;
    if (ByNameLength(object, length) != ConversionStatus_Done) return;
    StringBuilder text;
    bool previousHole = false;
    for (uint32_t k = 0; k < length; ++k) {
        if (k > 0 && !previousHole) text.Append(separator);
        const IndexName name(k);
        OwnedValue element;
        if (JS_Get(object, element.Reset(), name.text) == ConversionStatus_Thrown) {
            text.Free();
            return;
        }
        const uint32_t kind = element.v.Kind();
        previousHole = kind == kKindUnset;
        if (kind == kKindUnset || kind == kKindUndefined || kind == kKindNull) continue;
        if (!appendElement(text, element.v)) {
            text.Free();
            return;
        }
    }
    SetBuiltText(result, text);
}

// ---------------------------------------------------------------------------
// The callback methods

enum class Walk { kEvery, kSome, kForEach, kMap, kFilter };

struct WalkTexts {
    const char* notCallable;
    const char* callFailed;
};

// Calls the callback with owned copies of the arguments; the status of the call.
int CallWith(ZNObjectBase* thisArg, ScriptValue& out, const ScriptValue& function, int argc,
             const ScriptValue* const* values) {
    ScriptValue args[4];
    for (int i = 0; i < argc; ++i) args[i].CopyFrom(*values[i]);
    const int status = JS_CallFunction(thisArg, out, static_cast<CScriptRef*>(function.obj), argc, args);
    for (int i = 0; i < argc; ++i) args[i].Free();
    return status;
}

// Calls the callback for a present element; false when the method must stop
// (the TypeError raised, or the exception on its way).
bool CallCallback(const ScriptValue& function, ZNObjectBase* thisArg, ScriptValue& out, int argc,
                  const ScriptValue* const* values, const char* callFailed) {
    if (!JS_IsObjectOfKind(function, kObjectKindFunction)) {
        JS_ThrowTypeError(callFailed);
        return false;
    }
    const int status = CallWith(thisArg, out, function, argc, values);
    if (status == ConversionStatus_Thrown) return false;
    if (status != ConversionStatus_Done) {
        JS_ThrowTypeError(callFailed);
        return false;
    }
    return true;
}

void WalkElements(Walk walk, const WalkTexts& texts, ScriptValue& result, CInstance* self, int argc,
                  ScriptValue* args) {
    if (argc < 1 || !JS_IsCallable(args[0])) {
        JS_ThrowTypeError(texts.notCallable);
        return;
    }
    ZNObjectBase* store = RequireStore(self);
    if (!store) return;
    ZNObjectBase* object = ThisObject(self);
    ZNObjectBase* thisArg = argc >= 2 && args[1].Kind() == kKindObject ? args[1].obj : nullptr;
    const int64_t length = StoreLength(store);

    ZNObjectBase* made = nullptr;
    KeepAlive keep;
    switch (walk) {
        case Walk::kEvery:
            result.SetBool(false);
            if (length == 0) result.SetBool(true);
            break;
        case Walk::kSome:
            result.SetBool(true);
            if (length == 0) result.SetBool(false);
            break;
        case Walk::kForEach:
            result.SetUndefined();
            break;
        case Walk::kMap:
        case Walk::kFilter:
            made = NewResultArray(result);
            if (!made) return;
            keep.Hold(made);
            break;
    }
    if (length == 0) return;

    const ScriptValue thisValue = JS_ObjectValue(object);
    for (int64_t i = 0; i < length; ++i) {
        // The callback may have grown, shrunk or replaced the store.
        OwnedValue element;
        if (ElementStore_Read(object, i, element.Reset()) == ConversionStatus_Thrown) return;
        const IndexName name(static_cast<uint64_t>(i));
        if (IsUnset(element.v)) {
            if (walk == Walk::kMap && Array_PutByName(made, UnsetValue(), name.text) == ConversionStatus_Thrown &&
                Unwinding())
                return;
            continue;
        }
        const ScriptValue index = JS_NumberValue(static_cast<double>(i));
        const ScriptValue* values[3] = {&element.v, &index, &thisValue};
        OwnedValue answer;
        ScriptValue& out = answer.Reset();
        out.bits = 0;
        out.kind = kKindUndefined;
        if (!CallCallback(args[0], thisArg, out, 3, values, texts.callFailed)) return;
        switch (walk) {
            case Walk::kEvery:
                if (!JS_ToBoolean(answer.v)) return;
                break;
            case Walk::kSome:
                if (JS_ToBoolean(answer.v)) return;
                break;
            case Walk::kForEach:
                break;
            case Walk::kMap:
                if (Array_PutByName(made, NewElement(answer.v), name.text) == ConversionStatus_Thrown && Unwinding())
                    return;
                break;
            case Walk::kFilter:
                if (JS_ToBoolean(answer.v)) {
                    OwnedValue kept;
                    if (ElementStore_Read(object, i, kept.Reset()) == ConversionStatus_Thrown) return;
                    ZNObjectBase* madeStore = JS_ElementStoreOf(made);
                    const IndexName at(madeStore ? static_cast<uint64_t>(StoreLength(madeStore)) : 0);
                    if (Array_PutByName(made, NewElement(kept.v), at.text) == ConversionStatus_Thrown && Unwinding())
                        return;
                }
                break;
        }
    }
    if (walk == Walk::kEvery) result.SetBool(true);
    if (walk == Walk::kSome) result.SetBool(false);
}

void ReduceElements(bool fromRight, const WalkTexts& texts, ScriptValue& result, CInstance* self, int argc,
                    ScriptValue* args) {
    if (argc < 1 || !JS_IsCallable(args[0])) {
        JS_ThrowTypeError(texts.notCallable);
        return;
    }
    ZNObjectBase* store = RequireStore(self);
    if (!store) return;
    ZNObjectBase* object = ThisObject(self);
    const int64_t length = StoreLength(store);
    const int64_t step = fromRight ? -1 : 1;

    OwnedValue accumulator;
    KeepAlive keep;
    int64_t i = 0;
    if (argc >= 2) {
        accumulator.Reset().CopyFrom(args[1]);
        i = fromRight ? length - 1 : 0;
    } else {
        const int64_t first = fromRight ? length - 1 : 0;
        if (ElementStore_Read(object, first, accumulator.Reset()) == ConversionStatus_Thrown) return;
        i = first + step;
    }
    keep.Hold(accumulator.v);

    const ScriptValue thisValue = JS_ObjectValue(object);
    for (; fromRight ? i >= 0 : i < length; i += step) {
        OwnedValue element;
        if (ElementStore_Read(object, i, element.Reset()) == ConversionStatus_Thrown) return;
        if (IsUnset(element.v)) continue;
        const ScriptValue index = JS_NumberValue(static_cast<double>(i));
        const ScriptValue* values[4] = {&accumulator.v, &element.v, &index, &thisValue};
        ScriptValue out;
        out.bits = 0;
        out.flags = 0;
        out.kind = kKindUndefined;
        if (!CallCallback(args[0], nullptr, out, 4, values, texts.callFailed)) {
            out.Free();
            return;
        }
        accumulator.v.Free();
        accumulator.v = out;
        keep.Hold(accumulator.v);
    }
    result.Free();
    result = accumulator.v;
    accumulator.v.InitUnset();
}

// Object.prototype.toString's text, for join-less objects.
void ObjectClassText(ScriptValue& result, ZNObjectBase* object) {
    StringBuilder text;
    text.Append("[object ");
    text.Append(object && object->className ? object->className : "Object");
    text.Append("]");
    SetBuiltText(result, text);
}

}  // namespace

// ---------------------------------------------------------------------------
// By-name methods

void JS_Array_toString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    ZNObjectBase* object = ThisObject(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    OwnedValue join;
    if (JS_Get(object, join.Reset(), "join") == ConversionStatus_Thrown) return;
    if (JS_IsObjectOfKind(join.v, kObjectKindFunction)) {
        JS_CallFunction(object, result, static_cast<CScriptRef*>(join.v.obj), 0, nullptr);
        return;
    }
    (void)other;
    (void)argc;
    (void)args;
    ObjectClassText(result, object);
}

void JS_Array_toLocaleString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* object = ThisObject(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JoinElements(result, object, ",", [](StringBuilder& text, const ScriptValue& element) {
        OwnedValue boxed;
        const int status = F_JS_ToObject(boxed.Reset(), element);
        if (status == ConversionStatus_Failed) {
            JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
            return false;
        }
        if (status != ConversionStatus_Done || boxed.v.Kind() != kKindObject) return false;
        OwnedValue method;
        if (JS_Get(boxed.v.obj, method.Reset(), "toLocaleString") == ConversionStatus_Thrown) return false;
        if (!JS_IsObjectOfKind(method.v, kObjectKindFunction)) return true;
        OwnedValue answer;
        ScriptValue& out = answer.Reset();
        out.bits = 0;
        out.kind = kKindUndefined;
        if (JS_CallFunction(boxed.v.obj, out, static_cast<CScriptRef*>(method.v.obj), 0, nullptr) ==
            ConversionStatus_Thrown)
            return false;
        text.Append(Arg_GetString(&answer.v, 0));
        return true;
    });
}

void JS_Array_join(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = ThisObject(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    OwnedValue separator;
    if (argc >= 1) {
        const int status = JS_ToString(separator.Reset(), args[0]);
        if (status == ConversionStatus_Failed) {
            JS_ThrowTypeError("Array.join : toString on seperator caused exception");
            return;
        }
        if (status != ConversionStatus_Done) return;
    }
    const char* text = argc >= 1 ? separator.v.GetStringText() : ",";
    JoinElements(result, object, text ? text : "", [](StringBuilder& out, const ScriptValue& element) {
        return AppendText(out, element, "Array.join : toString on element caused exception");
    });
}

void JS_Array_concat(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = ThisObject(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ZNObjectBase* made = NewResultArray(result);
    ZNObjectBase* madeStore = made ? JS_ElementStoreOf(made) : nullptr;
    if (!madeStore) return;
    KeepAlive keep;
    keep.Hold(made);
    uint64_t next = 0;
    for (int item = -1; item < argc; ++item) {
        const ScriptValue value = item < 0 ? JS_ObjectValue(object) : args[item];
        if (value.Kind() == kKindObject && value.obj && JS_HasClass(value.obj, "Array")) {
            ZNObjectBase* store = JS_ElementStoreOf(value.obj);
            const int64_t length = store ? StoreLength(store) : 0;
            for (int64_t i = 0; i < length; ++i) {
                // A copy of the value the element reads (an accessor's
                // through its getter): the result's store may move while it grows.
                OwnedValue copy;
                if (ElementStore_Read(value.obj, i, copy.Reset()) == ConversionStatus_Thrown) return;
                if (IsUnset(copy.v)) continue;
                if (next >= static_cast<uint64_t>(kElementStoreMaxLength)) {
                    JS_ThrowRangeError("NoMessage");
                    return;
                }
                if (!ElementStore_Set(madeStore, static_cast<uint32_t>(next++), NewElement(copy.v))) return;
            }
            continue;
        }
        OwnedValue text;
        const int status = JS_ToString(text.Reset(), value);
        if (status == ConversionStatus_Failed) {
            JS_ThrowTypeError("Array.concat : toString on element caused exception");
            return;
        }
        if (status != ConversionStatus_Done) return;
        if (next >= static_cast<uint64_t>(kElementStoreMaxLength)) {
            JS_ThrowRangeError("NoMessage");
            return;
        }
        if (!ElementStore_Set(madeStore, static_cast<uint32_t>(next++), NewElement(text.v))) return;
    }
}

void JS_Array_push(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = ThisObject(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    const bool array = JS_HasClass(object, "Array");
    if (array && !Growable(object, argc)) return;
    if (argc == 1 && array) {
        ZNObjectBase* store = RequireStore(self);
        if (!store) return;
        const int64_t length = StoreLength(store);
        if (!ElementStore_Set(store, static_cast<uint32_t>(length), NewElement(args[0]))) return;
        result.SetReal(static_cast<double>(StoreLength(store)));
        return;
    }
    uint32_t start = 0;
    if (ByNameLength(object, start) != ConversionStatus_Done) return;
    uint64_t length = start;
    for (int i = 0; i < argc; ++i, ++length) {
        const IndexName name(length);
        if (!PutNamed(object, name.text, args[i])) return;
    }
    result.SetReal(static_cast<double>(length));
    PutLength(object, static_cast<double>(length));
}

void JS_Array_pop(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* object = ThisObject(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    result.SetUndefined();
    uint32_t length = 0;
    if (ByNameLength(object, length) != ConversionStatus_Done || length == 0) return;
    const IndexName name(length - 1);
    result.Free();
    const int status = JS_Get(object, result, name.text);
    // A hole reads as undefined, not as the internal absent value.
    if (IsUnset(result)) result.SetUndefined();
    if (status == ConversionStatus_Thrown) return;
    if (!DeleteNamed(object, name.text)) return;
    PutLength(object, static_cast<double>(length - 1));
}

void JS_Array_shift(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* object = ThisObject(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    result.SetUndefined();
    uint32_t length = 0;
    if (ByNameLength(object, length) != ConversionStatus_Done) return;
    if (length == 0) {
        PutLength(object, 0);
        return;
    }
    result.Free();
    const int status = JS_Get(object, result, "0");
    if (IsUnset(result)) result.SetUndefined();
    if (status == ConversionStatus_Thrown) return;
    for (uint32_t k = 1; k < length; ++k)
        if (!MoveNamed(object, k, k - 1)) return;
    if (!DeleteNamed(object, IndexName(length - 1).text)) return;
    PutLength(object, static_cast<double>(length - 1));
}

void JS_Array_reverse(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* object = ThisObject(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    uint32_t length = 0;
    if (ByNameLength(object, length) != ConversionStatus_Done) return;
    for (uint32_t lower = 0; lower < length / 2; ++lower) {
        const uint32_t upper = length - lower - 1;
        const IndexName lowerName(lower);
        const IndexName upperName(upper);
        OwnedValue lowerValue;
        OwnedValue upperValue;
        if (JS_Get(object, lowerValue.Reset(), lowerName.text) == ConversionStatus_Thrown) return;
        if (JS_Get(object, upperValue.Reset(), upperName.text) == ConversionStatus_Thrown) return;
        const bool lowerExists = HasNamed(object, lowerName.text);
        const bool upperExists = HasNamed(object, upperName.text);
        if (lowerExists && upperExists) {
            if (!PutNamed(object, upperName.text, lowerValue.v)) return;
            if (!PutNamed(object, lowerName.text, upperValue.v)) return;
        } else if (lowerExists) {
            if (!PutNamed(object, upperName.text, lowerValue.v) || !DeleteNamed(object, lowerName.text)) return;
        } else if (upperExists) {
            if (!PutNamed(object, lowerName.text, upperValue.v) || !DeleteNamed(object, upperName.text)) return;
        }
    }
    result.SetObject(object);
}

namespace {

// A relative position: negative counts from the end; clamped to 0..length.
int64_t RelativePosition(int32_t given, int64_t length) {
    int64_t at = given;
    if (at < 0) at = length + at < 0 ? 0 : length + at;
    return at > length ? length : at;
}

}  // namespace

void JS_Array_slice(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = ThisObject(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ZNObjectBase* made = NewResultArray(result);
    if (!made) return;
    KeepAlive keep;
    keep.Hold(made);
    uint32_t count = 0;
    if (ByNameLength(object, count) != ConversionStatus_Done) return;
    const int64_t length = count;
    const int64_t start = argc >= 1 ? RelativePosition(Arg_GetInt32(args, 0), length) : 0;
    const int64_t end = argc >= 2 ? RelativePosition(Arg_GetInt32(args, 1), length) : length;
    for (int64_t k = start; k < end; ++k) {
        const IndexName name(static_cast<uint64_t>(k));
        if (!HasNamed(object, name.text)) continue;
        OwnedValue v;
        if (JS_Get(object, v.Reset(), name.text) == ConversionStatus_Thrown) return;
        DefineCopiedElement(made, static_cast<uint64_t>(k - start), v.v);
        if (Unwinding()) return;
    }
}

void JS_Array_splice(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = ThisObject(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ZNObjectBase* made = NewResultArray(result);
    if (!made) return;
    KeepAlive keep;
    keep.Hold(made);
    uint32_t count = 0;
    if (ByNameLength(object, count) != ConversionStatus_Done) return;
    const int64_t length = count;
    const int64_t start = argc >= 1 ? RelativePosition(Arg_GetInt32(args, 0), length) : 0;
    int64_t deleteCount = argc >= 2 ? Arg_GetInt32(args, 1) : 0;
    if (deleteCount < 0) deleteCount = 0;
    if (deleteCount > length - start) deleteCount = length - start;

    for (int64_t k = 0; k < deleteCount; ++k) {
        const IndexName from(static_cast<uint64_t>(start + k));
        if (!HasNamed(object, from.text)) continue;
        OwnedValue v;
        if (JS_Get(object, v.Reset(), from.text) == ConversionStatus_Thrown) return;
        DefineCopiedElement(made, static_cast<uint64_t>(k), v.v);
    }

    const int64_t itemCount = argc > 2 ? argc - 2 : 0;
    if (itemCount < deleteCount) {
        for (int64_t k = start; k < length - deleteCount; ++k)
            if (!MoveNamed(object, static_cast<uint64_t>(k + deleteCount), static_cast<uint64_t>(k + itemCount)))
                return;
        for (int64_t k = length; k > length - deleteCount + itemCount; --k)
            if (!DeleteNamed(object, IndexName(static_cast<uint64_t>(k - 1)).text)) return;
    } else if (itemCount > deleteCount) {
        for (int64_t k = length - deleteCount; k > start; --k)
            if (!MoveNamed(object, static_cast<uint64_t>(k + deleteCount - 1),
                           static_cast<uint64_t>(k + itemCount - 1)))
                return;
    }
    for (int64_t i = 0; i < itemCount; ++i)
        if (!PutNamed(object, IndexName(static_cast<uint64_t>(start + i)).text, args[2 + i])) return;
    PutLength(object, static_cast<double>(length - deleteCount + itemCount));
}

// ---------------------------------------------------------------------------
// Store methods

void JS_Array_unshift(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* store = RequireStore(self);
    if (!store) return;
    ZNObjectBase* object = ThisObject(self);
    const int64_t length = StoreLength(store);
    const int64_t count = argc > 0 ? argc : 0;
    if (!Growable(object, count)) return;
    const int64_t grown = length + count;
    if (count == 0) {
        result.SetReal(static_cast<double>(grown));
        return;
    }
    if (grown > kElementStoreMaxLength) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    // Index k takes what lies count below it, the items the lowest indices.
    // Each write is an element write, so one that would be refused (a
    // read-only element, a fixed one a hole would take) refuses the method
    // before it changes anything.
    for (int64_t k = grown - 1; k >= 0; --k) {
        const ScriptValue* moved = k >= count ? StoreEntry(store, k - count) : &args[k];
        const bool hole = !moved || IsUnset(*moved);
        if (!JS_ElementTakes(object, StoreEntry(store, k), hole ? nullptr : moved)) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
    }
    if (!ElementStore_Reserve(store, grown)) return;  // memory ran out
    // From the top down, so each value is read before its index is written.
    for (int64_t k = grown - 1; k >= 0; --k) {
        OwnedValue moved;
        if (k >= count) {
            if (ElementStore_Read(object, k - count, moved.Reset()) == ConversionStatus_Thrown) return;
        } else {
            moved.Reset().CopyFrom(args[k]);
        }
        // An accessor's getter or setter may have changed the store meanwhile.
        const int written = ElementStore_Move(object, k, IsUnset(moved.v) ? nullptr : &moved.v);
        if (written == 2) return;
        if (written == 0) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
    }
    result.SetReal(static_cast<double>(grown));
    // An Array's length is its store's; another object's (an Arguments
    // object's) is its own property, which must follow the elements.
    if (!JS_HasClass(object, "Array")) PutLength(object, static_cast<double>(grown));
}

namespace {

// indexOf and lastIndexOf: the first index from the start, walking up or
// down, whose element strictly equals the search value (-1 for none). An
// accessor element is compared by its getter's value.
void FindElement(ScriptValue& result, CInstance* self, int argc, ScriptValue* args, bool down) {
    result.SetReal(-1.0);
    ZNObjectBase* store = RequireStore(self);
    if (!store) return;
    ZNObjectBase* object = ThisObject(self);
    const int64_t length = StoreLength(store);
    if (length == 0) return;
    const ScriptValue undefined = JS_UndefinedValue();
    const ScriptValue& search = argc >= 1 ? args[0] : undefined;
    int64_t start = 0;
    if (down) {
        start = argc >= 2 ? Arg_GetInt32(args, 1) : length - 1;
        if (start > length - 1) start = length - 1;
    } else {
        start = argc >= 2 ? static_cast<uint32_t>(Arg_GetInt32(args, 1)) : 0;
    }
    for (int64_t i = start; down ? i >= 0 : i < length; i += down ? -1 : 1) {
        OwnedValue element;
        if (ElementStore_Read(object, i, element.Reset()) == ConversionStatus_Thrown) return;
        if (IsUnset(element.v)) continue;
        if (JS_StrictEquals(search, element.v)) {
            result.SetReal(static_cast<double>(i));
            return;
        }
    }
}

}  // namespace

void JS_Array_indexOf(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    FindElement(result, self, argc, args, false);
}

void JS_Array_lastIndexOf(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    FindElement(result, self, argc, args, true);
}

void JS_Array_every(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    WalkElements(Walk::kEvery,
                 {"Could not call comparison function from Array.prototype.every",
                  "Type error occurred in function called by Array.prototype.every"},
                 result, self, argc, args);
}

void JS_Array_some(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    WalkElements(Walk::kSome,
                 {"Could not call comparison function from Array.prototype.some",
                  "Type error occurred in function called by Array.prototype.some"},
                 result, self, argc, args);
}

void JS_Array_forEach(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    WalkElements(Walk::kForEach,
                 {"Could not call comparison function from Array.prototype.forEach",
                  "Type error occurred in function called by Array.prototype.forEach"},
                 result, self, argc, args);
}

void JS_Array_map(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    WalkElements(Walk::kMap,
                 {"Could not call comparison function from Array.prototype.map",
                  "Type error occurred in function called by Array.prototype.map"},
                 result, self, argc, args);
}

void JS_Array_filter(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    WalkElements(Walk::kFilter,
                 {"Could not call comparison function from Array.prototype.filter",
                  "Type error occurred in function called by Array.prototype.filter"},
                 result, self, argc, args);
}

void JS_Array_reduce(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ReduceElements(false,
                   {"Could not call comparison function from Array.prototype.reduce",
                    "Type error occurred in function called by Array.prototype.reduce"},
                   result, self, argc, args);
}

void JS_Array_reduceRight(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ReduceElements(true,
                   {"Could not call comparison function from Array.prototype.reduceRight",
                    "Type error occurred in function called by Array.prototype.reduceRight"},
                   result, self, argc, args);
}

void JS_Array_sort(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    JS_SortCompare compare = JS_SortCompareDefault;
    const ScriptValue* context = nullptr;
    if (argc >= 1) {
        if (!JS_IsCallable(args[0])) {
            JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
            return;
        }
        compare = JS_SortCompareUser;
        context = &args[0];
    }
    if (!RequireStore(self)) return;
    ZNObjectBase* object = ThisObject(self);
    const int code = JS_SortElements(object, context, compare);
    if (code == kSortAbortThrown) return;
    if (code == kSortRefused) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    if (code == kSortAbortFailed) {
        JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
        return;
    }
    result.SetObject(object);
}
