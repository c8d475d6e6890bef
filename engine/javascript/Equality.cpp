// Equality and relational comparison of script values.
#include "engine/javascript/Equality.h"

#include <cmath>
#include <cstring>

#include "engine/javascript/Exceptions.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/javascript/Utf8Cursor.h"

namespace {

const char* TextOf(const ScriptValue& v, int32_t& length) {
    if (v.str && v.str->text) {
        length = v.str->length;
        return v.str->text;
    }
    length = 0;  // a null text reads as the empty text
    return "";
}

bool SameText(const ScriptValue& a, const ScriptValue& b) {
    int32_t la = 0, lb = 0;
    const char* ta = TextOf(a, la);
    const char* tb = TextOf(b, lb);
    return la == lb && std::memcmp(ta, tb, static_cast<size_t>(la)) == 0;
}

bool InNumberGroup(uint32_t kind) {
    return kind == kKindReal || kind == kKindInt32 || kind == kKindInt64 || kind == kKindBool;
}

double AsDouble(const ScriptValue& v) {
    switch (v.Kind()) {
        case kKindInt32: return v.i32;
        case kKindInt64: return static_cast<double>(v.i64);
        default: return v.real;
    }
}

// Equality of two values of exactly the same kind.
bool SameKindEquals(const ScriptValue& x, const ScriptValue& y) {
    switch (x.Kind()) {
        case kKindUndefined:
        case kKindNull: return true;
        case kKindReal:
        case kKindBool: return x.real == y.real;  // NaN is unequal to everything; +0 equals -0
        case kKindString: return SameText(x, y);
        case kKindObject: return x.obj == y.obj;
        default: return false;  // the engine's kinds, int32 and int64 included
    }
}

// Replaces value by its number; a failure throws the TypeError with message.
int ConvertToNumber(ScriptValue& value, const char* message) {
    ScriptValue number;
    number.InitUnset();
    const int status = JS_ToNumber(number, value);
    if (status != ConversionStatus_Done) {
        number.Free();
        if (status == ConversionStatus_Failed) JS_ThrowTypeError(message);
        return status;
    }
    value.Free();
    value = number;
    return ConversionStatus_Done;
}

// Replaces an object by its primitive (number hint); a failure throws the TypeError with message.
int ConvertToPrimitive(ScriptValue& value, const char* message) {
    ScriptValue primitive;
    primitive.InitUnset();
    int status = F_JS_ToPrimitive(primitive, value, kKindReal);
    // A default value that is again an object gives no primitive (it would compare forever).
    if (status == ConversionStatus_Done && primitive.Kind() == kKindObject) status = ConversionStatus_Failed;
    if (status != ConversionStatus_Done) {
        primitive.Free();
        if (status == ConversionStatus_Failed) JS_ThrowTypeError(message);
        return status;
    }
    value.Free();
    value = primitive;
    return ConversionStatus_Done;
}

}  // namespace

int JS_AbstractEquals(ScriptValue& out, const ScriptValue& x, const ScriptValue& y) {
    ScriptValue a, b;
    a.InitUnset();
    b.InitUnset();
    a.CopyFrom(x);
    b.CopyFrom(y);
    bool equal = false;
    int status = ConversionStatus_Done;
    for (;;) {
        const uint32_t ka = a.Kind(), kb = b.Kind();
        if (ka == kb) {
            equal = SameKindEquals(a, b);
            break;
        }
        if ((ka == kKindUndefined && kb == kKindNull) || (ka == kKindNull && kb == kKindUndefined)) {
            equal = true;
            break;
        }
        if (ka == kKindReal && kb == kKindString) {
            status = ConvertToNumber(b, "Failed to convert right-hand-side of == to a number.");
        } else if (ka == kKindString && kb == kKindReal) {
            status = ConvertToNumber(a, "Failed to convert left-hand-side of == to a number.");
        } else if (ka == kKindBool) {
            status = ConvertToNumber(a, "Failed to convert left-hand-side of == to a number.");
        } else if (kb == kKindBool) {
            status = ConvertToNumber(b, "Failed to convert right-hand-side of == to a number.");
        } else if ((ka == kKindReal || ka == kKindString) && kb == kKindObject) {
            status = ConvertToPrimitive(b, "Failed to convert right-hand-side of == to a primitive.");
        } else if (ka == kKindObject && (kb == kKindReal || kb == kKindString)) {
            status = ConvertToPrimitive(a, "Failed to convert left-hand-side of == to a primitive.");
        } else {
            break;  // different types that never compare equal
        }
        if (status != ConversionStatus_Done) break;
    }
    a.Free();
    b.Free();
    if (status == ConversionStatus_Done) out.real = equal ? 1.0 : 0.0;
    return status;
}

bool JS_StrictEquals(const ScriptValue& x, const ScriptValue& y) {
    const uint32_t kx = x.Kind(), ky = y.Kind();
    if (InNumberGroup(kx) || InNumberGroup(ky)) {
        if (!InNumberGroup(kx) || !InNumberGroup(ky)) return false;
        return AsDouble(x) == AsDouble(y);  // NaN is unequal to everything; +0 equals -0
    }
    if (kx != ky) return false;
    switch (kx) {
        case kKindString: return SameText(x, y);
        case kKindUndefined:
        case kKindNull: return true;
        case kKindObject: return x.obj == y.obj;
        default: return false;
    }
}

namespace {

// 1.0 when text X orders before text Y by code point, else 0.0.
double TextLess(const ScriptValue& x, const ScriptValue& y) {
    int32_t lx = 0, ly = 0;
    const char* tx = TextOf(x, lx);
    const char* ty = TextOf(y, ly);
    if (ly <= lx && std::memcmp(tx, ty, static_cast<size_t>(ly)) == 0) return 0.0;  // Y is a prefix of X
    if (lx < ly && std::memcmp(tx, ty, static_cast<size_t>(lx)) == 0) return 1.0;   // X is a prefix of Y
    UTF8Cursor cx(tx), cy(ty);
    for (;;) {
        const uint32_t a = cx.Next(), b = cy.Next();
        if (a != b) return a < b ? 1.0 : 0.0;
        if (a == 0) return 0.0;  // both ended at an inner terminator
    }
}

}  // namespace

int JS_RelationalCompare(ScriptValue& out, const ScriptValue& x, const ScriptValue& y, bool leftFirst) {
    ScriptValue px, py;
    px.InitUnset();
    py.InitUnset();
    const ScriptValue* sources[2] = {&x, &y};
    ScriptValue* primitives[2] = {&px, &py};
    for (int step = 0; step < 2; ++step) {
        const int which = leftFirst ? step : 1 - step;
        const int status = F_JS_ToPrimitive(*primitives[which], *sources[which], kKindReal);
        if (status != ConversionStatus_Done) {
            px.Free();
            py.Free();
            if (status == ConversionStatus_Failed)
                JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
            return status;
        }
    }

    if (px.Kind() == kKindString && py.Kind() == kKindString) {
        const double result = TextLess(px, py);
        px.Free();
        py.Free();
        out.SetReal(result);
        return ConversionStatus_Done;
    }

    // The conversions' codes are not looked at: what they leave unconverted counts as 0.
    ScriptValue nx, ny;
    nx.InitUnset();
    ny.InitUnset();
    nx.SetReal(0.0);
    ny.SetReal(0.0);
    JS_ToNumber(nx, px);
    JS_ToNumber(ny, py);
    px.Free();
    py.Free();
    const double a = nx.Kind() == kKindReal ? nx.real : 0.0;
    const double b = ny.Kind() == kKindReal ? ny.real : 0.0;
    nx.Free();
    ny.Free();
    if (std::isnan(a) || std::isnan(b)) {
        out.SetUndefined();
        return ConversionStatus_Done;
    }
    out.SetReal(a < b ? 1.0 : 0.0);  // equal values, both zeros and the infinities all order by <
    return ConversionStatus_Done;
}
