// Boolean and Number: the two constructors, their prototypes with the
// conversion and formatting methods, and the wrapper objects that boxing a
// bool or a number makes. Number's texts come from the runtime's exact
// decimal digits (toFixed, toExponential, toPrecision) and its radix digit
// writers.
#include "engine/javascript/BooleanNumber.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/code/GCHooks.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/IntegerConversions.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/NumberText.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"

namespace {

using jsrt::OwnerScope;

constexpr const char* kPrimitiveValue = "[[PrimitiveValue]]";

// The "[[PrimitiveValue]]" cell of an object, or null when it has none.
const ScriptValue* PrimitiveCell(ZNObjectBase* object) {
    if (!object) return nullptr;
    const ScriptValue* cell = object->FindSlotByName(kPrimitiveValue);
    return cell && cell->Kind() != kKindUnset ? cell : nullptr;
}

// The number a "[[PrimitiveValue]]" holds. Only number payloads count: the
// cell can be defined on any object, and the address of a string or an
// object must never reach a script as a number.
bool PrimitiveNumber(ZNObjectBase* object, double& value) {
    const ScriptValue* cell = PrimitiveCell(object);
    if (!cell) return false;
    switch (cell->Kind()) {
        case kKindReal:
        case kKindBool: value = cell->real; return true;
        case kKindInt32: value = cell->i32; return true;
        case kKindInt64: value = static_cast<double>(cell->i64); return true;
        default: return false;
    }
}

bool IsUndefined(const ScriptValue& v) { return v.Kind() == kKindUndefined; }

// Out (owned) becomes the shortest text of the number.
void NumberToString(ScriptValue& out, double x) {
    ScriptValue number;
    number.InitUnset();
    number.SetReal(x);
    out.Free();
    JS_ToString(out, number);
}

// The text of x in a radix of 2 to 36 other than 10 (x finite).
void RadixText(ScriptValue& out, double x, int radix) {
    char integerDigits[1025];
    char fractionDigits[JS_FractionRadixDigitLimit + 1];
    const bool negative = x < 0.0;
    const double magnitude = negative ? -x : x;
    const double integerPart = std::trunc(magnitude);
    const double fraction = magnitude - integerPart;
    integerDigits[0] = '\0';
    fractionDigits[0] = '\0';
    if (integerPart != 0.0)
        JS_IntegerToRadixText(integerPart, integerDigits, radix);
    else
        std::strcpy(integerDigits, "0");
    if (fraction != 0.0) JS_FractionToRadixText(fraction, fractionDigits, radix);

    // Sign, integer digits, point, fraction digits and the NUL always fit.
    char text[1 + sizeof integerDigits + 1 + sizeof fractionDigits];
    std::snprintf(text, sizeof text, "%s%s%s%s", negative ? "-" : "", integerDigits, fraction != 0.0 ? "." : "",
                  fractionDigits);
    out.SetString(text);
}

// A new object of class Number holding x: the Number wrapper.
int WrapNumber(ScriptValue& out, const ScriptValue& primitive) {
    out.InitUnset();
    ScriptValue argument = primitive;  // a number copies plainly
    JS_Number_construct(out, nullptr, nullptr, 1, &argument);
    return out.Kind() == kKindObject ? ConversionStatus_Done : ConversionStatus_Failed;
}

int WrapBoolean(ScriptValue& out, const ScriptValue& primitive) {
    out.InitUnset();
    ScriptValue argument = primitive;  // a bool copies plainly
    JS_Boolean_construct(out, nullptr, nullptr, 1, &argument);
    return out.Kind() == kKindObject ? ConversionStatus_Done : ConversionStatus_Failed;
}

// Makes a library constructor for a call routine and a construct hook.
CScriptRef* MakeConstructor(BuiltinRoutine call, BuiltinRoutine construct) {
    ScriptValue value;
    value.InitUnset();
    JS_MakeNativeFunction(value, call, 0);
    if (value.Kind() != kKindObject || !value.obj || value.obj->objectKind != kObjectKindFunction) return nullptr;
    auto* constructor = static_cast<CScriptRef*>(value.obj);
    constructor->constructHook = construct;
    return constructor;
}

// A new ordinary object for a prototype of the class, or null.
ZNObjectBase* MakePrototype(const char* className) {
    ScriptValue value;
    value.InitUnset();
    JS_InitOrdinaryObject(value);
    if (value.Kind() != kKindObject || !value.obj) return nullptr;
    value.obj->className = className;
    return value.obj;
}

}  // namespace

// ---------------------------------------------------------------------------
// Boolean

void JS_Boolean_call(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    out.SetBool(argc >= 1 && args ? JS_ToBoolean(args[0]) : false);
}

void JS_Boolean_construct(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const bool b = argc >= 1 && args ? JS_ToBoolean(args[0]) : false;
    out.Free();
    JS_InitOrdinaryObject(out);
    if (out.Kind() != kKindObject || !out.obj) return;
    ZNObjectBase* object = out.obj;
    OwnerScope owner(object);
    object->prototype = JS_BooleanPrototype;
    if (JS_BooleanPrototype) GC_WriteBarrier(object, JS_BooleanPrototype);
    object->className = "Boolean";
    object->AddBool(kPrimitiveValue, b, 0);

    ZNObjectBase* back = ZNObjectBase_Alloc(0, kKindUnset, false);
    if (!back) return;
    {
        OwnerScope ownerBack(back);
        back->AddObject("constructor", object, kAttrHidden);
        back->prototype = JS_ObjectPrototype;
        if (JS_ObjectPrototype) GC_WriteBarrier(back, JS_ObjectPrototype);
    }
    JS_StoreObjectCell(object, object->reservedSlots[kReservedPrototypeSlot], back, kAttrHidden);
}

void JS_Boolean_toString(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* object = JS_This(self);
    if (!JS_HasClass(object, "Boolean")) {
        JS_ThrowTypeError("Boolean.toString : object is not a Boolean");
        return;
    }
    const ScriptValue* cell = PrimitiveCell(object);
    if (!cell) {
        out.SetString("unknown-bool");
        return;
    }
    out.SetString(cell->real != 0.0 ? "true" : "false");  // a NaN payload is not 0
}

void JS_Boolean_valueOf(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* object = JS_This(self);
    if (!JS_HasClass(object, "Boolean")) {
        JS_ThrowTypeError("Boolean.valueOf : object is not a Boolean");
        return;
    }
    if (const ScriptValue* cell = PrimitiveCell(object)) out.SetBool(cell->bits != 0);
}

void JS_InitBoolean() {
    ZNObjectBase* proto = MakePrototype("Boolean");
    if (!proto) return;
    JS_BooleanPrototype = proto;
    OwnerScope owner(proto);
    proto->AddBool(kPrimitiveValue, false, 0);
    JS_AddNativeFunction(proto, "toString", JS_Boolean_toString, 0, 0);
    JS_AddNativeFunction(proto, "valueOf", JS_Boolean_valueOf, 0, 0);

    CScriptRef* constructor = MakeConstructor(JS_Boolean_call, JS_Boolean_construct);
    if (!constructor) return;
    proto->AddObject("constructor", constructor, 0);
    JS_StoreObjectCell(constructor, constructor->reservedSlots[kReservedPrototypeSlot], proto, kAttrHidden);
    if (JS_GlobalObject) JS_GlobalObject->AddObject("Boolean", constructor, 0);
    JS_SetWrapperHook(JS_WrapBoolean, WrapBoolean);
}

// ---------------------------------------------------------------------------
// Number

void JS_Number_call(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1 || !args) {
        out.SetReal(0.0);
        return;
    }
    if (JS_ToNumber(out, args[0]) == ConversionStatus_Failed) JS_ThrowTypeError("Could not convert to a number");
}

void JS_Number_construct(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue number;
    number.InitUnset();
    number.SetReal(0.0);
    if (argc >= 1 && args) JS_ToNumber(number, args[0]);
    out.Free();
    JS_InitOrdinaryObject(out);
    if (out.Kind() != kKindObject || !out.obj) return;
    ZNObjectBase* object = out.obj;
    OwnerScope owner(object);
    object->prototype = JS_NumberPrototype;
    if (JS_NumberPrototype) GC_WriteBarrier(object, JS_NumberPrototype);
    object->className = "Number";
    object->AddValue(kPrimitiveValue, number, 0);
}

void JS_Number_valueOf(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* object = JS_This(self);
    double x = 0.0;
    if (!JS_HasClass(object, "Number") || !PrimitiveNumber(object, x)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    out.SetReal(x);
}

void JS_Number_toLocaleString(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* object = JS_This(self);
    double x = 0.0;
    if (!JS_HasClass(object, "Number") || !PrimitiveNumber(object, x)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    NumberToString(out, x);
}

void JS_Number_toString(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ZNObjectBase* object = JS_This(self);
    if (!JS_HasClass(object, "Number")) {
        JS_ThrowTypeError("Cannot use Number.prototype.toString on an object which is not of type Number.");
        return;
    }
    double x = 0.0;
    if (!PrimitiveNumber(object, x)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    int radix = 10;
    if (argc == 1 && args && !IsUndefined(args[0])) radix = Real_ToInt32(JS_ToInteger(args[0]));
    if (radix == 10) {
        NumberToString(out, x);
        return;
    }
    if (radix < 2 || radix > 36) {
        JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
        return;
    }
    if (std::isnan(x)) {
        out.SetString("NaN");
        return;
    }
    if (std::isinf(x)) {
        NumberToString(out, x);
        return;
    }
    RadixText(out, x, radix);
}

void JS_Number_toFixed(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    double f = 0.0;
    if (argc >= 1 && args) f = JS_ToInteger(args[0]);
    if (f < 0.0 || f > 20.0) {
        JS_ThrowRangeError("Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
        return;
    }
    double x = 0.0;
    if (!PrimitiveNumber(JS_This(self), x)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    if (std::isnan(x)) {
        out.SetString("NaN");
        return;
    }
    if (std::fabs(x) >= 1e21) {
        NumberToString(out, x);
        return;
    }
    // f digits after the point of the value rounded on its exact decimal
    // expansion, a tie going up (2.5 gives 3); -0 has no sign.
    char text[JS_DigitTextCapacity];
    JS_FixedText(text, x, static_cast<int>(f));
    out.SetString(text);
}

void JS_Number_toExponential(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    const bool hasDigits = argc >= 1 && args && !IsUndefined(args[0]);
    double f = 0.0;
    if (hasDigits) {
        f = JS_ToInteger(args[0]);
        if (f < 0.0 || f > 20.0) {
            JS_ThrowRangeError("Number.prototype.toExponential fraction digits should be >= 1 and <= 20");
            return;
        }
    }
    double x = 0.0;
    if (!PrimitiveNumber(JS_This(self), x)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    if (std::isnan(x)) {
        out.SetString("NaN");
        return;
    }
    if (std::isinf(x)) {
        out.SetString(x < 0.0 ? "-Infinity" : "Infinity");
        return;
    }
    // f digits after the point (rounded on the exact value, a tie going up),
    // or without an argument as many as the value needs to read back.
    char text[JS_DigitTextCapacity];
    JS_ExponentialText(text, x, hasDigits ? static_cast<int>(f) : -1);
    out.SetString(text);
}

void JS_Number_toPrecision(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    const bool hasPrecision = argc >= 1 && args && !IsUndefined(args[0]);
    double p = 0.0;
    if (hasPrecision) {
        p = JS_ToInteger(args[0]);
        if (p < 1.0 || p > 20.0) {
            JS_ThrowRangeError("Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
            return;
        }
    }
    double x = 0.0;
    if (!PrimitiveNumber(JS_This(self), x)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    if (std::isnan(x)) {
        out.SetString("NaN");
        return;
    }
    if (!hasPrecision) {
        NumberToString(out, x);
        return;
    }
    if (std::isinf(x)) {
        out.SetString(x < 0.0 ? "-Infinity" : "Infinity");
        return;
    }
    // Exactly p significant digits, rounded on the exact value (a tie goes
    // up), in fixed notation unless the exponent is below -6 or not below p.
    char text[JS_DigitTextCapacity];
    JS_PrecisionText(text, x, static_cast<int>(p));
    out.SetString(text);
}

void JS_InitNumber() {
    ZNObjectBase* proto = MakePrototype("Number");
    if (!proto) return;
    JS_NumberPrototype = proto;
    OwnerScope owner(proto);
    JS_AddNativeFunction(proto, "toString", JS_Number_toString, 0, kAttrHidden);
    JS_AddNativeFunction(proto, "toLocaleString", JS_Number_toLocaleString, 0, kAttrHidden);
    JS_AddNativeFunction(proto, "valueOf", JS_Number_valueOf, 0, kAttrHidden);
    JS_AddNativeFunction(proto, "toFixed", JS_Number_toFixed, 1, kAttrHidden);
    JS_AddNativeFunction(proto, "toExponential", JS_Number_toExponential, 1, kAttrHidden);
    JS_AddNativeFunction(proto, "toPrecision", JS_Number_toPrecision, 1, kAttrHidden);
    proto->AddReal(kPrimitiveValue, 0.0, 0);

    CScriptRef* constructor = MakeConstructor(JS_Number_call, JS_Number_construct);
    if (!constructor) return;
    proto->AddObject("constructor", constructor, 0);
    {
        OwnerScope ownerConstructor(constructor);
        // Exact bit patterns: NaN is the all-ones-mantissa quiet NaN, MIN_VALUE the smallest denormal.
        constructor->AddReal("MAX_VALUE", std::bit_cast<double>(uint64_t{0x7FEFFFFFFFFFFFFF}), 0);
        constructor->AddReal("MIN_VALUE", std::bit_cast<double>(uint64_t{0x0000000000000001}), 0);
        constructor->AddReal("NaN", std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFF}), 0);
        constructor->AddReal("NEGATIVE_INFINITY", std::bit_cast<double>(uint64_t{0xFFF0000000000000}), 0);
        constructor->AddReal("POSITIVE_INFINITY", std::bit_cast<double>(uint64_t{0x7FF0000000000000}), 0);
        // Object.prototype, not Function.prototype: Number has no apply, call or bind.
        constructor->prototype = JS_ObjectPrototype;
        if (JS_ObjectPrototype) GC_WriteBarrier(constructor, JS_ObjectPrototype);
        JS_StoreObjectCell(constructor, constructor->reservedSlots[kReservedPrototypeSlot], proto, kAttrHidden);
    }
    if (JS_GlobalObject) JS_GlobalObject->AddObject("Number", constructor, 0);
    JS_SetWrapperHook(JS_WrapNumber, WrapNumber);
}
