// Value conversions.
#include "engine/javascript/TypeConversions.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/code/Console.h"
#include "engine/code/GCHooks.h"
#include "engine/code/NumberGrammar.h"
#include "engine/code/RuntimeError.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/NumberText.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"

namespace {

// Converts script values to numbers, strings, booleans, objects, primitives and property cells,
// mostly by a switch on the source's kind, with a status code telling whether the destination
// holds a result. Objects reach their primitive through the g_defaultValue hook, and primitives
// reach their wrapper through the g_wrappers table; both are file-wide state that starts with
// functions answering Failed. JS_ToNumber and JS_ToString call themselves again on the primitive
// they get back, and refuse an object there so the recursion ends. JS_ToPropertyDescriptor reads a
// descriptor's fields one at a time with ReadField and builds accessor pairs with StoreAccessor.
int NoDefaultValue(ScriptValue&, const ScriptValue&, int) { return ConversionStatus_Failed; }
JS_DefaultValueHook g_defaultValue = NoDefaultValue;

int NoWrapper(ScriptValue&, const ScriptValue&) { return ConversionStatus_Failed; }
// Indexed by JS_WrapperKind. No entry is ever null, so F_JS_ToObject calls through the table
// without a test.
JS_WrapperHook g_wrappers[3] = {NoWrapper, NoWrapper, NoWrapper};

// The kinds that are ECMAScript numbers (bool is folded in by the callers that need it).
bool IsNumberKind(uint32_t kind) { return kind == kKindReal || kind == kKindInt32 || kind == kKindInt64; }

// Kinds other than the two integers are read from the real payload, so callers pass a number kind
// only. An int64 beyond 2^53 may round.
double NumberOf(const ScriptValue& v) {
    switch (v.Kind()) {
        case kKindInt32: return v.i32;
        case kKindInt64: return static_cast<double>(v.i64);
        default: return v.real;
    }
}

// The result is either a literal or the caller's buffer, so it must not be used after that buffer
// is gone.
const char* NumberText(double d, char (&buffer)[256]) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0.0) return "0";  // both zeros
    JS_NumberToText(buffer, d, sizeof buffer);
    return buffer;
}

}  // namespace

JS_DefaultValueHook JS_SetDefaultValueHook(JS_DefaultValueHook hook) {
    // Null installs NoDefaultValue instead, which keeps the hook callable at all times. The
    // returned hook can be passed back later to restore the earlier state.
    return std::exchange(g_defaultValue, hook ? hook : NoDefaultValue);
}

int JS_ToNumber(ScriptValue& destination, const ScriptValue& source) {
    switch (source.Kind()) {
        case kKindReal:
        // A bool keeps its truth in the real payload, so both kinds are read the same way.
        case kKindBool: destination.SetReal(source.real); return ConversionStatus_Done;
        case kKindInt32: destination.SetReal(source.i32); return ConversionStatus_Done;
        case kKindInt64: destination.SetReal(static_cast<double>(source.i64)); return ConversionStatus_Done;
        case kKindNull: destination.SetReal(0.0); return ConversionStatus_Done;
        case kKindUndefined: destination.SetReal(JS_ParserNaN()); return ConversionStatus_Done;
        case kKindString: destination.SetReal(JS_StringToNumber(source.GetStringText())); return ConversionStatus_Done;
        case kKindObject: {
            ScriptValue primitive{};
            // Free runs below whatever the hook answers, so the value must already be a valid
            // unset one in case the hook writes nothing.
            primitive.kind = kKindUnset;
            int status = g_defaultValue(primitive, source, kKindReal);
            // A default value is a primitive; an object here would only lead back into this routine.
            if (status == ConversionStatus_Done && primitive.Kind() == kKindObject) status = ConversionStatus_Failed;
            // This goes one level deep at most, since objects were refused above. An object whose
            // default value is the string "12" comes back here as a string and gives 12.
            if (status == ConversionStatus_Done) status = JS_ToNumber(destination, primitive);
            // Released only after the inner call, which may still read the primitive's string
            // text.
            primitive.Free();
            return status;
        }
        // The destination keeps whatever it held although the status is Done, so a caller that may
        // pass such kinds must initialise it first.
        default: return ConversionStatus_Done;
    }
}

int JS_ToString(ScriptValue& destination, const ScriptValue& source) {
    // The destination is reset before the source is read, so the two must not be the same value.
    // Failed conversions leave it unset.
    destination.InitUnset();
    const char* text = nullptr;
    // Declared outside the switch because text may point into it until SetString runs at the end.
    char buffer[256];
    switch (source.Kind()) {
        case kKindReal:
        case kKindInt32:
        case kKindInt64: text = NumberText(NumberOf(source), buffer); break;
        case kKindString: destination.CopyFrom(source); return ConversionStatus_Done;
        case kKindUndefined: text = "undefined"; break;
        case kKindNull: text = "null"; break;
        case kKindBool: text = source.real == 0.0 ? "false" : "true"; break;
        case kKindObject: {
            ScriptValue primitive;
            primitive.InitUnset();
            int status = F_JS_ToPrimitive(primitive, source, kKindString);
            if (status == ConversionStatus_Thrown) return status;
            // A default value is a primitive; an object here would only lead back into this routine.
            if (status == ConversionStatus_Done && primitive.Kind() == kKindObject) status = ConversionStatus_Failed;
            if (status == ConversionStatus_Done) status = JS_ToString(destination, primitive);
            primitive.Free();
            return status;
        }
        default: text = "[[unknown]]"; break;
    }
    destination.SetString(text);
    return ConversionStatus_Done;
}

bool JS_ToBoolean(const ScriptValue& value) {
    switch (value.Kind()) {
        // NaN compares unequal to 0.0, so it needs its own test to count as false.
        case kKindReal: return !(value.real == 0.0 || std::isnan(value.real));
        case kKindInt32: return value.i32 != 0;
        case kKindInt64: return value.i64 != 0;
        case kKindBool: return value.real != 0.0;
        case kKindString: {
            const char* text = value.GetStringText();
            // Only emptiness matters, not the content: "0" and "false" are both true.
            return text && text[0] != '\0';
        }
        // The default value is not asked for, so even an object wrapping false is true.
        case kKindObject: return true;
        case kKindUndefined:
        case kKindNull: return false;
        default:
            Error_Runtime("unhandled type (%d) for JS_ToBoolean", static_cast<int>(value.Kind()));
            return false;
    }
}

JS_WrapperHook JS_SetWrapperHook(JS_WrapperKind kind, JS_WrapperHook hook) {
    // An enum can carry any int, so the index is checked before it touches the table. Null is
    // returned only for this case, as the table itself never holds null.
    if (kind < JS_WrapNumber || kind > JS_WrapBoolean) return nullptr;
    JS_WrapperHook old = g_wrappers[kind];
    g_wrappers[kind] = hook ? hook : NoWrapper;
    return old;
}

int F_JS_ToObject(ScriptValue& destination, const ScriptValue& source) {
    switch (source.Kind()) {
        case kKindReal: return g_wrappers[JS_WrapNumber](destination, source);
        case kKindString: return g_wrappers[JS_WrapString](destination, source);
        case kKindInt32:
        case kKindInt64:
        case kKindBool: {
            // The hook is handed a bool rather than the source: an int32 of 7 arrives as true.
            ScriptValue truth;
            truth.InitUnset();
            truth.SetBool(JS_ToBoolean(source));
            return g_wrappers[JS_WrapBoolean](destination, truth);
        }
        case kKindObject: destination.CopyFrom(source); return ConversionStatus_Done;
        case kKindUndefined:
        case kKindNull: return ConversionStatus_Failed;
        default:
            Error_Runtime("unhandled type (%d) for F_JS_ToObject", static_cast<int>(source.kind));
            return ConversionStatus_Failed;
    }
}

// The destination is written only when the source is an object; on every other path it stays as
// the caller left it.
int JS_ToObjectLegacy(ScriptValue& destination, const ScriptValue& source) {
    switch (source.Kind()) {
        case kKindObject: destination.CopyFrom(source); return ConversionStatus_Done;
        case kKindReal:
        case kKindInt32:
        case kKindInt64:
            Console_Debug()->Output("should be converting this to a Boolean or Number but they don't exist yet\n");
            return ConversionStatus_Failed;
        case kKindString:
            Console_Debug()->Output("should be converting this to a String but they don't exist yet\n");
            return ConversionStatus_Failed;
        case kKindUndefined:
        case kKindNull: return ConversionStatus_Failed;
        default: Error_Runtime("unhandled type for F_JS_ToObject"); return ConversionStatus_Failed;
    }
}

int F_JS_ToPrimitive(ScriptValue& destination, const ScriptValue& source, int hint) {
    switch (source.Kind()) {
        case kKindReal:
        case kKindString:
        case kKindUndefined:
        case kKindInt32:
        case kKindInt64:
        case kKindNull:
        case kKindBool: destination.CopyFrom(source); return ConversionStatus_Done;
        // The hook's answer is passed on unchecked, so a caller that needs a true primitive has to
        // test for an object itself, as JS_ToString does.
        case kKindObject: return g_defaultValue(destination, source, hint);
        default:
            Error_Runtime("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int>(source.Kind()));
            return ConversionStatus_Failed;
    }
}

namespace {

// Reads a descriptor field through getters. Unset when absent; Thrown when a getter threw.
int ReadField(ZNObjectBase* descriptor, ScriptValue& out, const char* name) {
    out.InitUnset();
    // This first lookup only tells absent from present: out stays unset when the property does not
    // exist. Its value is dropped and read again with JS_Get, which runs getters.
    JS_GetProperty(descriptor, out, name);
    if (out.Kind() == kKindUnset) return ConversionStatus_Done;
    out.Free();
    out.InitUnset();
    const int status = JS_Get(descriptor, out, name);
    if (status != ConversionStatus_Done) {
        // Leaves out valid and unset on failure, so the caller can free it again.
        out.Free();
        out.InitUnset();
        return status;
    }
    // A present property whose getter gave nothing still counts as present.
    if (out.Kind() == kKindUnset) out.SetUndefined();
    return ConversionStatus_Done;
}

bool IsCallableOrUndefined(const ScriptValue& v) {
    if (v.Kind() == kKindUndefined) return true;
    // Only objects can be functions; other kinds are asked nothing.
    return v.Kind() == kKindObject && JS_IsCallable(v);
}

// Stores a getter or setter in the pair held by destination, making the pair first when needed.
bool StoreAccessor(ScriptValue& destination, int slot, const ScriptValue& function) {
    // With both "get" and "set" given, the first call makes the pair and the second finds it here
    // and fills the other slot.
    if (!JS_IsObjectOfKind(destination, kObjectKindAccessor)) {
        // Two cells filled with unset, in a slot array: readers take slots 0 and 1 directly.
        ZNObjectBase* pair = ZNObjectBase_Alloc(2, kKindUnset, true);
        if (!pair) return false;
        pair->objectKind = kObjectKindAccessor;
        // The flag word holds the attribute bits gathered before the accessors were read. It is
        // saved across the reset of the cell and put back afterwards.
        const uint32_t attributes = destination.flags;
        destination.Free();
        destination.InitUnset();
        destination.SetObject(pair);
        destination.flags = attributes;
    }
    ZNObjectBase* pair = destination.obj;
    ScriptValue* cell = pair->VarSlot(slot);
    if (!cell) return false;
    // An undefined getter or setter is stored as a null object in a cell of accessor kind, which
    // differs from the unset cell of one never named.
    ZNObjectBase* target = function.Kind() == kKindObject ? function.obj : nullptr;
    cell->Free();
    cell->bits = 0;
    cell->obj = target;
    cell->flags = 0;
    cell->kind = kKindAccessor;
    // The cell was written field by field, so the collector must be told that the pair now refers
    // to the function.
    if (target) GC_WriteBarrier(pair, target);
    return true;
}

}  // namespace

// A source that is no object fails before the destination is touched; later failures leave it
// undefined. The flag in namesValue can already be true when a later field fails, so it means
// something only with Done.
int JS_ToPropertyDescriptor(ScriptValue& destination, const ScriptValue& descriptor, bool* namesValue) {
    if (namesValue) *namesValue = false;
    if (descriptor.Kind() != kKindObject || !descriptor.obj) return ConversionStatus_Failed;
    ZNObjectBase* object = descriptor.obj;
    destination.InitUnset();
    destination.SetUndefined();
    bool isData = false;
    int status = ConversionStatus_Done;
    // Reused for every field. ReadField initialises it without releasing, so each step must free
    // it before the next read, and fail may run only after the first read.
    ScriptValue field;

    auto fail = [&](int code) {
        field.Free();
        destination.Free();
        destination.InitUnset();
        destination.SetUndefined();
        return code;
    };

    if ((status = ReadField(object, field, "value")) != ConversionStatus_Done) return fail(status);
    if (field.Kind() != kKindUnset) {
        destination.Free();
        destination.CopyFrom(field);
        // Drops the flags copied along with the value, so the cell carries only attributes the
        // descriptor names. This has to come before the loop that sets the bits.
        destination.flags = 0;
        isData = true;
        if (namesValue) *namesValue = true;
    }
    field.Free();

    static const struct {
        const char* name;
        uint32_t bit;
    } kFlags[] = {{"enumerable", kAttrEnumerable}, {"configurable", kAttrConfigurable}, {"writable", kAttrWritable}};
    for (const auto& f : kFlags) {
        if ((status = ReadField(object, field, f.name)) != ConversionStatus_Done) return fail(status);
        if (field.Kind() != kKindUnset) {
            if (JS_ToBoolean(field)) destination.flags |= f.bit;
            // Presence decides this, not truth. With {writable: false, get: f} no bit is set, yet
            // the descriptor counts as data and the "get" step fails.
            if (f.bit == kAttrWritable) isData = true;
        }
        field.Free();
    }

    static const char* const kAccessors[] = {"get", "set"};
    for (int slot = 0; slot < 2; ++slot) {
        if ((status = ReadField(object, field, kAccessors[slot])) != ConversionStatus_Done) return fail(status);
        if (field.Kind() != kKindUnset) {
            // isData is final by now because "value" and "writable" were read first; reading
            // accessors earlier would miss the conflict.
            if (!IsCallableOrUndefined(field) || isData) return fail(ConversionStatus_Failed);
            if (!StoreAccessor(destination, slot, field)) return fail(ConversionStatus_Failed);
            if (namesValue) *namesValue = true;
        }
        field.Free();
    }
    return ConversionStatus_Done;
}

bool JS_IsSameType(uint32_t kindA, uint32_t kindB) {
    // Only the kind bits are compared, so callers may pass a kind word with other bits set. An
    // int32 and a bool match; null and undefined do not.
    kindA &= kKindMask;
    kindB &= kKindMask;
    if (kindA == kindB) return true;
    const auto numeric = [](uint32_t k) { return IsNumberKind(k) || k == kKindBool; };
    return numeric(kindA) && numeric(kindB);
}
