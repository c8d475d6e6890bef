// String objects and the String library step: new String and the boxing of
// string primitives, the index-property hook, String called as a function,
// fromCharCode and String.prototype's methods. Character positions count
// UTF-16 code units; new texts are written as UTF-8 into heap buffers, so
// texts of any length work.
#include "engine/javascript/StringObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <utf8proc.h>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/GCHooks.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/Utf8.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/IntegerConversions.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/OwnPropertyCells.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/javascript/Utf16String.h"
#include "engine/javascript/Utf8Cursor.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"

namespace {

using jsrt::OwnedValue;
using jsrt::OwnerScope;

constexpr const char* kPrimitiveName = "[[PrimitiveValue]]";
constexpr const char* kPrimitiveUtf16Name = "[[PrimitiveValue_UTF16]]";

// A text being built; the block is freed with the buffer.
struct TextBuffer {
    GrowBuffer b;
    TextBuffer() = default;
    ~TextBuffer() { GrowBuffer_Free(b); }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    // Up to the first NUL: a code point 0 written into the text ends it.
    const char* Text() const { return b.data ? b.data : ""; }
};

const ScriptValue& UndefinedArgument() {
    static const ScriptValue undefined = [] {
        ScriptValue v;
        v.InitUnset();
        v.kind = kKindUndefined;
        return v;
    }();
    return undefined;
}

// Argument n, or undefined past the argument count.
const ScriptValue& Arg(int argc, ScriptValue* args, int n) {
    return (args && n < argc) ? args[n] : UndefinedArgument();
}

// False when the conversion gave no result: status 1 raises TypeError
// "NoMessage", status 2 leaves the exception on its way.
bool Converted(int status) {
    if (status == ConversionStatus_Done) return true;
    if (status == ConversionStatus_Failed) JS_ThrowTypeError("NoMessage");
    return false;
}

// The text S every method works on: `this` converted with JS_ToString. A
// call without `this` raises the method's TypeError.
bool ThisText(CInstance* self, OwnedValue& text) {
    ZNObjectBase* object = JS_This(self);
    if (!object) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    ScriptValue value;
    value.InitUnset();
    value.kind = kKindObject;
    value.obj = object;
    return Converted(JS_ToString(text.Reset(), value));
}

// The text of an argument converted with JS_ToString.
bool ArgText(int argc, ScriptValue* args, int n, OwnedValue& text) {
    return Converted(JS_ToString(text.Reset(), Arg(argc, args, n)));
}

// An argument as a position: JS_ToInteger's value, whole, so that an
// infinity or a position past 32 bits clamps to the string's ends instead of
// wrapping. NaN is 0, or +Infinity with nanIsEnd (lastIndexOf's reading).
bool ArgPosition(int argc, ScriptValue* args, int n, double& position, bool nanIsEnd = false) {
    OwnedValue number;
    if (!Converted(JS_ToNumber(number.Reset(), Arg(argc, args, n)))) return false;
    const bool nan = number.v.Kind() == kKindReal && std::isnan(number.v.real);
    position = nan && nanIsEnd ? std::numeric_limits<double>::infinity() : JS_ToInteger(number.v);
    return true;
}

// A position clamped to 0 ... length, narrowed.
int32_t ClampedPosition(double position, int32_t length) {
    if (!(position > 0.0)) return 0;
    return position >= static_cast<double>(length) ? length : static_cast<int32_t>(position);
}

// A position as a code unit index: -1 (outside every string) unless it fits.
int32_t UnitIndex(double position) {
    return position >= 0.0 && position < 2147483647.0 ? static_cast<int32_t>(position) : -1;
}

const char* TextOf(const OwnedValue& value) { return ScriptValue_StringOrEmpty(value.v); }

// Appends a run of UTF-16 code units as UTF-8: a high surrogate that is not
// the last unit pairs with a low one after it, or is dropped when none
// follows; lone halves are written as their own values. Unit 0 ends the text.
void AppendUnits(TextBuffer& out, const uint16_t* units, int32_t count) {
    GrowBuffer_Reserve(out.b, static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t unit = units[i];
        if (unit == 0) break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            const uint32_t next = units[i + 1];
            if (next >= 0xDC00 && next <= 0xDFFF) {
                GrowBuffer_AppendChar(out.b, (unit - 0xD800) * 1024 + 0x10000 + (next - 0xDC00));
                ++i;
            }
            continue;
        }
        GrowBuffer_AppendChar(out.b, unit);
    }
}

// Out (owned) becomes the text of the code units.
void SetUnitsText(ScriptValue& out, const uint16_t* units, int32_t count) {
    TextBuffer text;
    AppendUnits(text, units, count);
    out.SetString(text.Text());
}

// The UTF-16 copy a String object keeps, or null.
C_UTF16String* Utf16Of(ZNObjectBase* object) {
    const ScriptValue* cell = JS_FindOwnCellByName(object, kPrimitiveUtf16Name);
    if (!cell || cell->Kind() != kKindPtr || !(cell->flags & kValueFlagOwnsNative) || !cell->native) return nullptr;
    return dynamic_cast<C_UTF16String*>(cell->native);
}

// Out (raw storage) becomes a new String object holding the text.
void MakeStringObject(ScriptValue& out, const char* text) {
    JS_InitOrdinaryObject(out);
    if (out.Kind() != kKindObject || !out.obj) return;
    ZNObjectBase* object = out.obj;
    OwnerScope owner(object);
    object->className = "String";
    if (JS_StringPrototype) {
        object->prototype = JS_StringPrototype;
        GC_WriteBarrier(object, JS_StringPrototype);
    }
    JS_SetHooks(object, JS_String_GetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);

    object->AddString(kPrimitiveName, text, 0);
    auto* units = new C_UTF16String(text);
    const int32_t length = units->length;
    if (ScriptValue* cell = object->GetSlotByName(kPrimitiveUtf16Name)) {
        cell->Free();
        cell->SetOwnedNative(units);  // attributes 0, owned: released with the object
    } else {
        delete units;
    }
    const ScriptValue& undefined = UndefinedArgument();
    for (int32_t i = 0; i < length; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%d", i);
        object->AddValue(name, undefined, kAttrAll);
    }
    object->AddReal("length", length, 0);
}

int WrapString(ScriptValue& out, const ScriptValue& primitive) {
    out.InitUnset();
    MakeStringObject(out, ScriptValue_StringOrEmpty(primitive));
    return out.Kind() == kKindObject ? ConversionStatus_Done : ConversionStatus_Failed;
}

bool IsTrimSpace(uint32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x2028: case 0x2029: return true;
        default: return false;
    }
}

// Out becomes S with every code point mapped through the simple case mapping.
void MapCase(ScriptValue& out, CInstance* self, utf8proc_int32_t (*map)(utf8proc_int32_t)) {
    OwnedValue s;
    if (!ThisText(self, s)) return;
    UTF8Cursor cursor(TextOf(s));
    TextBuffer text;
    GrowBuffer_Reserve(text.b, static_cast<size_t>(cursor.length));
    for (uint32_t c = cursor.Next(); c != 0; c = cursor.Next()) {
        const uint32_t mapped = c <= 0x10FFFF ? static_cast<uint32_t>(map(static_cast<utf8proc_int32_t>(c))) : c;
        GrowBuffer_AppendChar(text.b, mapped);
    }
    out.SetString(text.Text());
}

}  // namespace

// ---------------------------------------------------------------------------
// UTF-16 helpers

void C_UTF16String::SubstringToValue(ScriptValue& out, int32_t start, int32_t count) const {
    if (start < 0) start = 0;
    if (start > length) start = length;
    if (count < 0) count = 0;
    if (count > length - start) count = length - start;
    SetUnitsText(out, text ? text + start : nullptr, text ? count : 0);
}

uint16_t UTF8_CodeUnitAt(const ScriptValue& value, int32_t index) {
    if (index < 0) return 0;
    const char* cursor = value.GetStringText();
    if (!cursor) return 0;
    for (int32_t at = 0;;) {
        const uint32_t c = UTF8_DecodeChar(cursor);
        if (c == 0) return 0;
        if (c < 0x10000) {
            if (at == index) return static_cast<uint16_t>(c);
            ++at;
            continue;
        }
        if (at == index) return static_cast<uint16_t>(0xD800 | (((c - 0x10000) >> 10) & 0x3FF));
        if (at + 1 == index) return static_cast<uint16_t>(0xDC00 | (c & 0x3FF));
        at += 2;
    }
}

// ---------------------------------------------------------------------------
// String objects

void JS_String_Construct(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The argument is converted before the object exists, so a toString that
    // runs script code cannot meet a half-built String object.
    OwnedValue text;
    if (argc >= 1 && args) {
        const int status = JS_ToString(text.Reset(), args[0]);
        if (status == ConversionStatus_Thrown) return;
        if (status != ConversionStatus_Done) {
            JS_ThrowTypeError("Could not convert argument to a string in new String");
            return;
        }
    }
    out.Free();
    out.InitUnset();
    MakeStringObject(out, TextOf(text));
}

void JS_String_GetOwnProperty(ZNObjectBase* object, ScriptValue& out, const char* name) {
    JS_OrdinaryGetOwnProperty(object, out, name);
    if (out.Kind() != kKindUnset && out.Kind() != kKindUndefined) return;
    // Only a canonical non-negative index reads as a character; any other
    // name keeps what the object holds (an own property set to undefined
    // stays a property). Every canonical index begins with a digit.
    if (!name || name[0] < '0' || name[0] > '9') return;
    OwnedValue nameValue;
    nameValue.Reset().SetNewString(name);
    const double n = JS_ToInteger(nameValue.v);
    ScriptValue magnitude;
    magnitude.InitUnset();
    magnitude.SetReal(std::fabs(n));
    OwnedValue canonical;
    JS_ToString(canonical.Reset(), magnitude);
    if (std::strcmp(TextOf(canonical), name) != 0) return;

    out.Free();
    out.InitUnset();
    const C_UTF16String* units = Utf16Of(object);
    if (units && n < units->length) {
        SetUnitsText(out, units->text + static_cast<int32_t>(n), 1);
        out.flags = kAttrEnumerable;
    } else {
        out.kind = kKindUndefined;
    }
}

void JS_StringFunction(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1 || !args || args[0].kind == kKindUnset) {
        out.SetString("");
        return;
    }
    OwnedValue text;
    if (!ArgText(argc, args, 0, text)) return;
    out.Assign(text.v);
}

void JS_String_fromCharCode(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int32_t count = args && argc > 0 ? argc : 0;
    auto* units = static_cast<uint16_t*>(MM_ALLOC(static_cast<size_t>(count) * sizeof(uint16_t) + 2, true));
    if (!units) return;
    for (int32_t i = 0; i < count; ++i) {
        OwnedValue number;
        // Only an exception on its way stops the call; a value without a
        // number reads as NaN, unit 0.
        if (JS_ToNumber(number.Reset(), args[i]) == ConversionStatus_Thrown) {
            MM_FREE(units);
            return;
        }
        const double x = number.v.Kind() == kKindReal ? number.v.real : std::nan("");
        uint16_t unit = 0;
        if (x != 0.0 && std::isfinite(x)) unit = static_cast<uint16_t>(static_cast<uint64_t>(Real_ToInt64(x)));
        units[i] = unit;
    }
    SetUnitsText(out, units, count);
    MM_FREE(units);
}

// ---------------------------------------------------------------------------
// String.prototype

void JS_String_toString(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* object = JS_This(self);
    if (!object || !JS_HasClass(object, "String")) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    const ScriptValue* cell = JS_FindOwnCellByName(object, kPrimitiveName);
    out.SetString(cell && cell->Kind() != kKindUnset ? Arg_GetString(cell, 0) : "");
}

void JS_String_charAt(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedValue s;
    double position = 0.0;
    if (!ThisText(self, s) || !ArgPosition(argc, args, 0, position)) return;
    const uint16_t unit = UTF8_CodeUnitAt(s.v, UnitIndex(position));
    SetUnitsText(out, &unit, 1);
}

void JS_String_charCodeAt(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedValue s;
    double position = 0.0;
    if (!ThisText(self, s) || !ArgPosition(argc, args, 0, position)) return;
    out.SetReal(UTF8_CodeUnitAt(s.v, UnitIndex(position)));
}

void JS_String_concat(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedValue s;
    if (!ThisText(self, s)) return;
    TextBuffer text;
    const char* first = TextOf(s);
    GrowBuffer_Append(text.b, first, std::strlen(first));
    for (int i = 0; args && i < argc; ++i) {
        OwnedValue piece;
        if (!ArgText(argc, args, i, piece)) return;
        const char* p = TextOf(piece);
        GrowBuffer_Append(text.b, p, std::strlen(p));
    }
    out.SetString(text.Text());
}

void JS_String_indexOf(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedValue s;
    OwnedValue search;
    if (!ThisText(self, s) || !ArgText(argc, args, 0, search)) return;
    double start = 0.0;
    if (argc >= 2 && !ArgPosition(argc, args, 1, start)) return;
    const C_UTF16String haystack(TextOf(s));
    const C_UTF16String needle(TextOf(search));
    out.SetReal(haystack.IndexOf(needle, ClampedPosition(start, haystack.length)));
}

void JS_String_lastIndexOf(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedValue s;
    OwnedValue search;
    if (!ThisText(self, s) || !ArgText(argc, args, 0, search)) return;
    const C_UTF16String haystack(TextOf(s));
    const C_UTF16String needle(TextOf(search));
    double position = haystack.length;
    if (argc >= 2 && !ArgPosition(argc, args, 1, position, true)) return;
    const int32_t c = needle.length;
    int32_t candidate = haystack.length - c;
    // A negative position finds nothing; any larger than the string, its end.
    if (position < 0.0) candidate = -1;
    else if (position < static_cast<double>(candidate)) candidate = static_cast<int32_t>(position);
    int32_t found = -1;
    for (int32_t at = candidate; at >= 0; --at) {
        int32_t j = 0;
        while (j < c && haystack.text[at + j] == needle.text[j]) ++j;
        if (j == c) {
            found = at;
            break;
        }
    }
    out.SetReal(found);
}

void JS_String_localeCompare(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedValue s;
    OwnedValue other;
    if (!ThisText(self, s) || !ArgText(argc, args, 0, other)) return;
    const int order = std::strcmp(TextOf(s), TextOf(other));  // unsigned bytes
    out.SetReal(order < 0 ? -1 : order > 0 ? 1 : 0);
}

namespace {

// The start and end positions of slice and substring: end is the length
// unless a second argument other than undefined is given.
bool SliceBounds(CInstance* self, int argc, ScriptValue* args, OwnedValue& s, double& start, double& end) {
    if (!ThisText(self, s) || !ArgPosition(argc, args, 0, start)) return false;
    end = std::numeric_limits<double>::infinity();  // the length, once known
    if (argc >= 2 && args[1].Kind() != kKindUndefined && !ArgPosition(argc, args, 1, end)) return false;
    return true;
}

// slice's reading of a position: a negative one counts back from the end.
int32_t FromEnd(double position, int32_t length) {
    return position < 0.0 ? ClampedPosition(length + position, length) : ClampedPosition(position, length);
}

}  // namespace

void JS_String_slice(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedValue s;
    double start = 0.0;
    double end = 0.0;
    if (!SliceBounds(self, argc, args, s, start, end)) return;
    const C_UTF16String units(TextOf(s));
    const int32_t from = FromEnd(start, units.length);
    const int32_t to = FromEnd(end, units.length);
    units.SubstringToValue(out, from, std::max(to - from, 0));
}

void JS_String_substring(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedValue s;
    double startPosition = 0.0;
    double endPosition = 0.0;
    if (!SliceBounds(self, argc, args, s, startPosition, endPosition)) return;
    const C_UTF16String units(TextOf(s));
    const int32_t start = ClampedPosition(startPosition, units.length);
    const int32_t end = ClampedPosition(endPosition, units.length);
    units.SubstringToValue(out, std::min(start, end), std::max(start, end) - std::min(start, end));
}

void JS_String_toLowerCase(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    MapCase(out, self, utf8proc_tolower);
}

void JS_String_toUpperCase(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    MapCase(out, self, utf8proc_toupper);
}

void JS_String_trim(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    OwnedValue s;
    if (!ThisText(self, s)) return;
    UTF8Cursor cursor(TextOf(s));
    uint32_t c = cursor.Next();
    while (c != 0 && IsTrimSpace(c)) c = cursor.Next();
    TextBuffer text;
    GrowBuffer_Append(text.b, "", 0);
    size_t kept = 0;  // bytes up to the last code point that is not white space
    for (; c != 0; c = cursor.Next()) {
        GrowBuffer_AppendChar(text.b, c);
        if (!IsTrimSpace(c)) kept = text.b.length;
    }
    text.b.data[kept] = '\0';
    out.SetString(text.Text());
}

// ---------------------------------------------------------------------------
// The library step

namespace {

struct StringMethod {
    const char* name;
    BuiltinRoutine routine;
    int32_t length;
};

constexpr StringMethod kStringMethods[] = {
    {"toString", JS_String_toString, 0},
    {"valueOf", JS_String_toString, 0},
    {"charAt", JS_String_charAt, 1},
    {"charCodeAt", JS_String_charCodeAt, 1},
    {"concat", JS_String_concat, 1},
    {"indexOf", JS_String_indexOf, 1},
    {"lastIndexOf", JS_String_lastIndexOf, 1},
    {"localeCompare", JS_String_localeCompare, 1},
    {"match", JS_String_match, 1},
    {"replace", JS_String_replace, 2},
    {"search", JS_String_search, 1},
    {"slice", JS_String_slice, 2},
    {"split", JS_String_split, 2},
    {"substring", JS_String_substring, 2},
    {"toLowerCase", JS_String_toLowerCase, 0},
    {"toLocaleLowerCase", JS_Unimplemented, 0},
    {"toUpperCase", JS_String_toUpperCase, 0},
    {"toLocaleUpperCase", JS_Unimplemented, 0},
    {"trim", JS_String_trim, 0},
};

}  // namespace

void JS_String_Init() {
    ScriptValue protoValue;
    protoValue.InitUnset();
    JS_InitOrdinaryObject(protoValue);
    if (protoValue.Kind() != kKindObject || !protoValue.obj) return;
    ZNObjectBase* proto = protoValue.obj;
    JS_StringPrototype = proto;
    proto->className = "[[String]]";
    OwnerScope ownerProto(proto);
    for (const StringMethod& m : kStringMethods) JS_AddNativeFunction(proto, m.name, m.routine, m.length, kAttrHidden);
    proto->AddInt("length", 0, 0);
    proto->AddString(kPrimitiveName, "", 0);

    ScriptValue ctorValue;
    ctorValue.InitUnset();
    JS_MakeNativeFunction(ctorValue, JS_StringFunction, 1);
    if (ctorValue.Kind() == kKindObject && ctorValue.obj && ctorValue.obj->objectKind == kObjectKindFunction) {
        auto* ctor = static_cast<CScriptRef*>(ctorValue.obj);
        ctor->constructHook = JS_String_Construct;
        {
            OwnerScope ownerCtor(ctor);
            JS_AddNativeFunction(ctor, "fromCharCode", JS_String_fromCharCode, 1, 0);
            ScriptValue& cell = ctor->reservedSlots[kReservedPrototypeSlot];
            cell.Free();
            cell.InitUnset();
            cell.kind = kKindObject;
            cell.obj = proto;
            GC_WriteBarrier(ctor, proto);
        }
        proto->AddObject("constructor", ctor, 0);
        if (JS_GlobalObject) JS_GlobalObject->AddObject("String", ctor, 0);
    }
    JS_SetWrapperHook(JS_WrapString, WrapString);
}
