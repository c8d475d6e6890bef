// Integral conversions.
#include "engine/javascript/IntegerConversions.h"

#include <cmath>

#include "engine/code/IntegerHelpers.h"
#include "engine/javascript/TypeConversions.h"

namespace {

// A temporary for JS_ToNumber: unset with a zero payload, so a kind that
// writes nothing reads as +0.
ScriptValue NumberTemporary() {
    ScriptValue v{};
    v.kind = kKindUnset;
    return v;
}

double NumberOf(const ScriptValue& converted) { return converted.Kind() == kKindReal ? converted.real : 0.0; }

bool IsZeroOrNonFinite(double d) { return d == 0.0 || !std::isfinite(d); }

}  // namespace

int JS_ToInt32(ScriptValue& out, const ScriptValue& value) {
    ScriptValue number = NumberTemporary();
    const int status = JS_ToNumber(number, value);
    if (status != ConversionStatus_Done) {
        number.Free();
        return status;
    }
    const double d = NumberOf(number);
    number.Free();
    double result = 0.0;
    if (!IsZeroOrNonFinite(d)) {
        // fmod is exact, so this holds for magnitudes far beyond 64 bits too.
        constexpr double kTwo32 = 4294967296.0;
        double m = std::fmod(std::trunc(d), kTwo32);
        if (m < 0) m += kTwo32;
        result = m >= 2147483648.0 ? m - kTwo32 : m;
    }
    out.SetReal(result + 0.0);  // + 0.0: a wrapped -0 is stored as +0
    return ConversionStatus_Done;
}

int JS_ToUint32(ScriptValue& destination, const ScriptValue& source) {
    ScriptValue number = NumberTemporary();
    const int status = JS_ToNumber(number, source);
    if (status != ConversionStatus_Done) {
        number.Free();
        return status;
    }
    const double d = NumberOf(number);
    number.Free();
    const double result = IsZeroOrNonFinite(d) ? 0.0 : static_cast<double>(static_cast<uint32_t>(Real_ToInt64Low32(d)));
    destination.SetReal(result);
    return ConversionStatus_Done;
}

double JS_ToInteger(const ScriptValue& value) {
    ScriptValue number = NumberTemporary();
    JS_ToNumber(number, value);  // a failed conversion leaves +0
    const double d = NumberOf(number);
    number.Free();
    if (std::isnan(d)) return 0.0;
    if (IsZeroOrNonFinite(d)) return d;
    return std::trunc(d);
}
