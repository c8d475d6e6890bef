// The Math library object's constants and functions.
#include "engine/javascript/Math.h"

#include <cmath>
#include <limits>

#include "engine/code/CrMath.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/NumberGrammar.h"
#include "engine/function/RandomSeed.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Converts an argument to a number. False when the routine must return: a
// conversion that threw, or one that failed (its TypeError is raised here).
bool ArgumentNumber(const ScriptValue& argument, double& number) {
    // number is written only when the result is true. On false an exception has been raised, and
    // callers return without touching out.
    ScriptValue converted;
    converted.InitUnset();
    const int status = JS_ToNumber(converted, argument);
    // The exception of the conversion itself stays the one reported; only a failure that raised
    // nothing gets the TypeError below.
    if (status == ConversionStatus_Thrown) return false;
    if (status != ConversionStatus_Done) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    // The engine's own kinds convert to nothing: they read as NaN.
    number = converted.Kind() == kKindReal ? converted.real : JS_ParserNaN();
    return true;
}

// The shape every one-argument function shares: NaN without an argument.
template <double (*Apply)(double)>
void Unary(ScriptValue& out, int argc, ScriptValue* args) {
    // Arguments after the first are ignored and not converted.
    if (argc < 1 || !args) {
        out.SetReal(JS_ParserNaN());
        return;
    }
    double x = 0;
    if (!ArgumentNumber(args[0], x)) return;
    out.SetReal(Apply(x));
}

// Unary takes its function as a template argument of type double(double), so each operation gets a
// plain function of exactly that type.
double Abs(double x) { return std::fabs(x); }
double Acos(double x) { return CrMath_Acos(x); }
double Asin(double x) { return CrMath_Asin(x); }
double Atan(double x) { return CrMath_Atan(x); }
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return CrMath_Cos(x); }
double Exp(double x) { return CrMath_Exp(x); }
double Floor(double x) { return std::floor(x); }
double Log(double x) { return CrMath_Log(x); }
double Sin(double x) { return CrMath_Sin(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return CrMath_Tan(x); }

// The truncation test of the 32-bit conversion: |y| past the int32 range never counts.
bool IsInteger(double y) { return static_cast<double>(Real_ToInt32(y)) == y; }
// The low bit also marks negative odd numbers in two's complement: -3 & 1 is 1. The integer test
// comes first, so 3.5 is not taken for 3.
bool IsOddInteger(double y) { return IsInteger(y) && (Real_ToInt32(y) & 1) != 0; }

// max (greater) or min (smaller): a NaN sticks, of equal values the earlier stays.
void Extreme(ScriptValue& out, int argc, ScriptValue* args, bool greater) {
    // Starting from the opposite infinity lets any first number replace it, and is also the answer
    // without arguments: max() is -Infinity, min() is Infinity.
    double result = greater ? -kInfinity : kInfinity;
    for (int i = 0; i < argc && args; ++i) {
        double v = 0;
        if (!ArgumentNumber(args[i], v)) return;
        // Comparisons with NaN are false, so once stored it can only be replaced by another NaN:
        // max(3, NaN, 5) goes 3, NaN, NaN. The loop still runs on, so later arguments are
        // converted and may throw.
        if (std::isnan(v) || (greater ? v > result : v < result)) result = v;
    }
    out.SetReal(result);
}

struct MathConstant {
    const char* name;
    double value;
};
constexpr MathConstant kConstants[] = {
    {"E", 2.718281828459045},        {"LN10", 2.302585092994046},    {"LN2", 0.6931471805599453},
    {"LOG2E", 1.4426950408889634},   {"LOG10E", 0.4342944819032518}, {"PI", 3.141592653589793},
    {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
};

struct MathFunction {
    const char* name;
    BuiltinRoutine routine;
};
// The routines are defined further down but declared in Math.h, which lets the table name them
// here. A new function needs its declaration, its definition and an entry in this table.
constexpr MathFunction kFunctions[] = {
    {"abs", JS_Math_abs},     {"acos", JS_Math_acos},     {"asin", JS_Math_asin}, {"atan", JS_Math_atan},
    {"atan2", JS_Math_atan2}, {"ceil", JS_Math_ceil},     {"cos", JS_Math_cos},   {"exp", JS_Math_exp},
    {"floor", JS_Math_floor}, {"log", JS_Math_log},       {"max", JS_Math_max},   {"min", JS_Math_min},
    {"pow", JS_Math_pow},     {"random", JS_Math_random}, {"round", JS_Math_round}, {"sin", JS_Math_sin},
    {"sqrt", JS_Math_sqrt},   {"tan", JS_Math_tan},
};

}  // namespace

double JS_MathRound(double x) {
    const double r = std::nearbyint(x);  // the current rounding mode: ties to even
    // Tested after rounding and before the cast, since casting a double outside the int32 range is
    // undefined. 2147483647.4 rounds to 2147483647 and passes; 2147483647.5 rounds to 2147483648
    // and gives 0.
    if (std::isnan(r) || r < -2147483648.0 || r > 2147483647.0) return 0.0;
    // 2.5 gives 2 and 3.5 gives 4. Going through an integer also drops the sign of a zero: -0.4
    // rounds to -0 and comes out as 0.
    return static_cast<double>(static_cast<int32_t>(r));
}

// Settles the special operands case by case, and the order matters, since each test relies on the
// ones before it. CrMath_Pow sees only finite operands, neither of them zero.
double JS_MathPow(double x, double y) {
    const double nan = JS_ParserNaN();
    // Before any look at x, so 1 to the power NaN is NaN, where C's pow gives 1.
    if (std::isnan(y)) return nan;
    // Before the NaN test of x, so NaN to the power 0 is 1; -0 compares equal to 0 and counts too.
    if (y == 0) return 1.0;
    if (std::isnan(x)) return nan;
    const double ax = std::fabs(x);
    if (std::isinf(y)) {
        if (ax > 1) return y > 0 ? kInfinity : 0.0;
        // Both 1 and -1 to an infinite power are NaN, again unlike C's pow.
        if (ax == 1) return nan;
        return y > 0 ? 0.0 : kInfinity;
    }
    // y is neither zero nor NaN by now, so its sign bit says the same as y > 0.
    const bool yPositive = !std::signbit(y);
    if (x == kInfinity) return y > 0 ? kInfinity : 0.0;
    // The sign survives only an odd exponent: to the power 3 this gives -Infinity, 2 gives
    // Infinity, -3 gives -0 and -2 gives 0.
    if (x == -kInfinity) {
        if (yPositive) return IsOddInteger(y) ? -kInfinity : kInfinity;
        return IsOddInteger(y) ? -0.0 : 0.0;
    }
    // A negative base needs an exponent that IsInteger accepts: -8 to the power 3 is computed, to
    // the power 0.5 it is NaN.
    if (x != 0) return (!std::signbit(x) || IsInteger(y)) ? CrMath_Pow(x, y) : nan;
    // Only a zero base is left. 0 and -0 compare equal, so the sign bit has to tell them apart.
    if (!std::signbit(x)) return y > 0 ? 0.0 : kInfinity;
    if (yPositive) return IsOddInteger(y) ? -0.0 : 0.0;
    // A negative exponent divides by the zero: -0 to the power -3 is -Infinity, to the power -2 it
    // is Infinity.
    return IsOddInteger(y) ? -kInfinity : kInfinity;
}

// The one-argument functions differ only in what they apply.
#define JS_MATH_UNARY(name, apply)                                                               \
    void JS_Math_##name(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) { \
        Unary<apply>(out, argc, args);                                                           \
    }
// Each line defines one routine of the function table. round passes JS_MathRound itself, which
// already has the type Unary expects.
JS_MATH_UNARY(abs, Abs)
JS_MATH_UNARY(acos, Acos)
JS_MATH_UNARY(asin, Asin)
JS_MATH_UNARY(atan, Atan)
JS_MATH_UNARY(ceil, Ceil)
JS_MATH_UNARY(cos, Cos)
JS_MATH_UNARY(exp, Exp)
JS_MATH_UNARY(floor, Floor)
JS_MATH_UNARY(log, Log)
JS_MATH_UNARY(round, JS_MathRound)
JS_MATH_UNARY(sin, Sin)
JS_MATH_UNARY(sqrt, Sqrt)
JS_MATH_UNARY(tan, Tan)
#undef JS_MATH_UNARY

void JS_Math_atan2(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // A single argument gives NaN without being converted, so its conversion cannot throw.
    if (argc < 2 || !args) {
        out.SetReal(JS_ParserNaN());
        return;
    }
    double y = 0;
    double x = 0;
    // Converted left to right; if the first conversion throws, the second argument is not touched.
    if (!ArgumentNumber(args[0], y) || !ArgumentNumber(args[1], x)) return;
    out.SetReal(CrMath_Atan2(y, x));
}

void JS_Math_max(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Extreme(out, argc, args, true);
}
void JS_Math_min(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Extreme(out, argc, args, false);
}

void JS_Math_pow(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2 || !args) {
        out.SetReal(JS_ParserNaN());
        return;
    }
    double y = 0;
    double x = 0;
    // The exponent converts first.
    if (!ArgumentNumber(args[1], y) || !ArgumentNumber(args[0], x)) return;
    // The conversion order does not change the roles: the first argument is the base, so pow(2,
    // 10) is 1024.
    out.SetReal(JS_MathPow(x, y));
}

// Over [0, 32767), not [0, 1).
void JS_Math_random(ScriptValue& out, CInstance*, CInstance*, int, ScriptValue*) {
    out.SetReal(Random_Real(32767.0));
}

void JS_InitMath() {
    ScriptValue made;
    made.InitUnset();
    JS_InitOrdinaryObject(made);
    // Without an object the step ends and no Math name is added.
    if (made.Kind() != kKindObject || !made.obj) return;
    ZNObjectBase* math = made.obj;
    math->className = "Math";
    jsrt::OwnerScope owner(math);  // held until the global object refers to it
    for (const MathConstant& c : kConstants) math->AddReal(c.name, c.value, 0);
    // Constants and functions are added with attributes 0, so unlike the functions of JSON they do
    // not carry kAttrHidden.
    for (const MathFunction& f : kFunctions) JS_AddNativeFunction(math, f.name, f.routine, 0, 0);
    if (JS_GlobalObject) JS_GlobalObject->AddObject("Math", math, 0);
}
