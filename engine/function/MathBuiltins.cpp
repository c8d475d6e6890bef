// Routines of MathBuiltins.h: numbers, trigonometry and geometry in float
// precision, aggregates over argument lists, random draws on the engine
// generator, the comparison epsilon, kind tests and conversions.
#include "engine/function/MathBuiltins.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/CrMath.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ValueCompare.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/RandomSeed.h"
#include "engine/io/TextAndNumberHelpers.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"

namespace {

// Degrees and radians convert through the float nearest pi, so scripts see
// the same angles whether a value went through float or double.
constexpr float kPiF = 3.1415927f;
constexpr double kPi = static_cast<double>(kPiF);
// Float results this close to 0 are 0: sin(pi) and dcos(90) come out exact.
constexpr float kSnap = 0.00001f;
// lengthdir results within this of a whole number are that number (the
// decimal, in double: a fraction of the float nearest 0.0001 is within it).
constexpr double kWholeSnap = 0.0001;
// The epsilon stored for a requested 0: equality must still tolerate rounding.
constexpr double kSmallestEpsilon = 0.00000000001;
// Aggregates keep this many numbers on the stack before taking a block.
constexpr int kScratchCount = 64;

inline float Snap(float r) { return std::fabs(r) < kSnap ? 0.0f : r; }
inline float DegToRadF(float degrees) { return degrees * kPiF / 180.0f; }
inline float RadToDegF(float radians) { return radians * 180.0f / kPiF; }

// Float arguments through the double routines, rounded back to float. The
// engine's own (CrMath.h), not the C library's: they round the same on
// every processor. Sine and cosine are CrMath's float forms.
inline float TanF(float x) { return static_cast<float>(CrMath_Tan(static_cast<double>(x))); }
inline float ArcSinF(float x) { return static_cast<float>(CrMath_Asin(static_cast<double>(x))); }
inline float ArcCosF(float x) { return static_cast<float>(CrMath_Acos(static_cast<double>(x))); }
inline float ArcTanF(float x) { return static_cast<float>(CrMath_Atan(static_cast<double>(x))); }
inline float ArcTan2F(float y, float x) {
    return static_cast<float>(CrMath_Atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float SqrtF(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

// A uniform value in [0, range) from two draws: the first word low, the
// second with its top bit cleared high. Unsigned throughout, so every bound
// a 64-bit argument can reach (2^63 and the full span included) is defined.
// A range of 0 stands for 2^64: the 63-bit value is then the result itself.
uint64_t Below64Magnitude(uint64_t range) {
    const uint64_t low = Random_Next();
    const uint64_t high = Random_Next() & 0x7FFFFFFFu;
    const uint64_t v = (high << 32) | low;
    return range == 0 ? v : v % range;
}

// |n| of a 64-bit integer as unsigned (2^63 for the most negative).
inline uint64_t Magnitude(int64_t n) { return n < 0 ? 0u - static_cast<uint64_t>(n) : static_cast<uint64_t>(n); }

// irandom's draw: 0..n inclusive with the sign of n.
int64_t IRandomInclusive(int64_t n) {
    const uint64_t r = Below64Magnitude(Magnitude(n) + 1);
    return n < 0 ? static_cast<int64_t>(0u - r) : static_cast<int64_t>(r);
}

// irandom_range's draw: a value between the bounds inclusive.
int64_t IRandomRangeInclusive(int64_t a, int64_t b) {
    const int64_t lo = a < b ? a : b;
    const int64_t hi = a < b ? b : a;
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
    // span + 1 wraps to 0 for the full 64-bit span, which Below64Magnitude reads as 2^64.
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + Below64Magnitude(span + 1));
}

// Round half to even in the default rounding mode, through a 64-bit integer.
double RoundHalfEven(double x) {
    if (!(std::fabs(x) < 9223372036854775808.0)) return 0.0;  // NaN, infinities, |x| >= 2^63
    return static_cast<double>(static_cast<int64_t>(std::nearbyint(x)));
}

float LengthDirSnap(float v) {
    float whole = 0.0f;
    const float fraction = std::modf(v, &whole);
    return std::fabs(fraction) < kWholeSnap ? whole : v;
}

// The shared selection of max and min: a copy of the first argument whose
// number beats every later one strictly, so ties keep the earlier argument
// and NaN neither wins nor is ever beaten.
template <bool kMax>
void SelectExtreme(ScriptValue& result, int count, const ScriptValue* args) {
    if (count <= 0) {
        result.SetReal(0.0);
        return;
    }
    int best = 0;
    double c = Arg_GetReal(args, 0);
    for (int i = 1; i < count; ++i) {
        const double v = Arg_GetReal(args, i);
        if (kMax ? v > c : v < c) {
            best = i;
            c = v;
        }
    }
    result.Assign(args[best]);
}

// choose's pick among count > 0 values: one draw, taken through float as
// scripts always took it; the limit keeps a rounded-up index inside.
int ChooseIndex(int count) {
    const int i = static_cast<int>(std::floor(static_cast<float>(Random_Below(count))));
    return i > count - 1 ? count - 1 : i;
}

// The direct entry points hand value pointers; the argument readers want a
// block, so the values are viewed (not copied: no references taken) in one.
class ValueBlock {
public:
    ValueBlock(int count, ScriptValue** values) : count_(count > 0 ? count : 0) {
        if (count_ > kScratchCount) {
            block_ = static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(count_), false));
        }
        for (int i = 0; i < count_; ++i) std::memcpy(static_cast<void*>(data() + i), values[i], sizeof(ScriptValue));
    }
    ~ValueBlock() {
        if (block_) MM_FREE(block_);
    }
    ValueBlock(const ValueBlock&) = delete;
    ValueBlock& operator=(const ValueBlock&) = delete;
    ScriptValue* data() { return block_ ? block_ : local_; }

private:
    int count_;
    ScriptValue* block_ = nullptr;
    ScriptValue local_[kScratchCount];
};

// The numbers of the arguments in a scratch array of doubles.
class NumberBlock {
public:
    NumberBlock(int count, const ScriptValue* args) {
        if (count > kScratchCount) {
            block_ = static_cast<double*>(MM_ALLOC(sizeof(double) * static_cast<size_t>(count), false));
        }
        for (int i = 0; i < count; ++i) data()[i] = Arg_GetReal(args, i);
    }
    ~NumberBlock() {
        if (block_) MM_FREE(block_);
    }
    NumberBlock(const NumberBlock&) = delete;
    NumberBlock& operator=(const NumberBlock&) = delete;
    double* data() { return block_ ? block_ : local_; }

private:
    double* block_ = nullptr;
    double local_[kScratchCount];
};

// The arc sine or cosine of a float argument in [-1, 1], or 0 after the report.
void ArcFunction(ScriptValue& result, const ScriptValue* args, float (*fn)(float), const char* message, bool degrees) {
    const float x = Arg_GetFloat(args, 0);
    if (!(x >= -1.0f && x <= 1.0f)) {
        result.SetReal(0.0);
        Error_Report(message, false);
        return;
    }
    const float r = fn(x);
    result.SetReal(Snap(degrees ? RadToDegF(r) : r));
}

inline void SetKindTest(ScriptValue& result, const ScriptValue* args, uint32_t kind) {
    result.SetReal(args[0].Kind() == kind ? 1.0 : 0.0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Random draws and the entry points for compiled code

int64_t Random_Below64(int64_t n) {
    if (n == 0) return 0;  // as Random_Below: nothing to draw from
    const uint64_t r = Below64Magnitude(Magnitude(n));
    return n < 0 ? static_cast<int64_t>(0u - r) : static_cast<int64_t>(r);
}

double Math_Abs(double x) { return std::fabs(x); }

double Math_Cos(double x) {
    const double r = CrMath_Cos(x);
    return std::fabs(r) < static_cast<double>(kSnap) ? 0.0 : r;
}

double Math_DegToRad(double x) { return x * kPi / 180.0; }

double Math_Sign(double x) {
    if (x < 0.0 || std::isnan(x)) return -1.0;
    return x == 0.0 ? 0.0 : 1.0;
}

double Math_Round(double x) { return RoundHalfEven(x); }

double Math_Random(double x) { return Random_Real(1.0) * x; }

double Math_RandomRange(double a, double b) { return Random_Real(1.0) * std::fabs(b - a) + (a < b ? a : b); }

int64_t Math_IRandom(int64_t n) {
    // The bound one past n goes through a double here, as compiled code always
    // computed it; its magnitude is at most 2^63, which the unsigned draw takes.
    const double bound = n >= 0 ? static_cast<double>(n) + 1.0 : static_cast<double>(n) - 1.0;
    const uint64_t r = Below64Magnitude(static_cast<uint64_t>(std::fabs(bound)));
    return n < 0 ? static_cast<int64_t>(0u - r) : static_cast<int64_t>(r);
}

int64_t Math_IRandomRange(int64_t a, int64_t b) { return IRandomRangeInclusive(a, b); }

float Math_LengthDirX(float length, float direction) {
    return LengthDirSnap(CrMath_CosF(DegToRadF(direction)) * length);
}

float Math_LengthDirY(float length, float direction) {
    return LengthDirSnap(-(CrMath_SinF(DegToRadF(direction)) * length));
}

float Math_PointDirection(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        return dy < 0.0f ? 90.0f : 0.0f;
    }
    const float d = RadToDegF(ArcTan2F(dy, dx));
    if (d <= 0.0f) return -d;
    // A direction a hair below the axis rounds 360 - d up to 360; that is 0.
    const float r = 360.0f - d;
    return r >= 360.0f ? 0.0f : r;
}

// Compiled code calls these without the call path that names the running
// built-in, so they name themselves for the argument errors.
template <bool IsMax>
void DirectExtreme(ScriptValue& result, int count, ScriptValue** values) {
    const char* caller = g_CurrentBuiltinName;
    g_CurrentBuiltinName = IsMax ? "max" : "min";
    ValueBlock block(count, values);
    SelectExtreme<IsMax>(result, count, block.data());
    g_CurrentBuiltinName = caller;
}

void Math_Max(ScriptValue& result, int count, ScriptValue** values) { DirectExtreme<true>(result, count, values); }
void Math_Min(ScriptValue& result, int count, ScriptValue** values) { DirectExtreme<false>(result, count, values); }

void Math_Choose(ScriptValue& result, int count, ScriptValue** values) {
    if (count <= 0) {
        result.SetReal(0.0);
        return;
    }
    result.Assign(*values[ChooseIndex(count)]);
}

// ---------------------------------------------------------------------------
// Built-ins

namespace mathbuiltins {

// Kind tests and conversions

BUILTIN_MATH(F_IsBool) { SetKindTest(result, args, kKindBool); }
BUILTIN_MATH(F_IsReal) { SetKindTest(result, args, kKindReal); }
BUILTIN_MATH(F_IsString) { SetKindTest(result, args, kKindString); }
BUILTIN_MATH(F_IsArray) { SetKindTest(result, args, kKindArray); }
BUILTIN_MATH(F_IsUndefined) { SetKindTest(result, args, kKindUndefined); }
BUILTIN_MATH(F_IsInt32) { SetKindTest(result, args, kKindInt32); }
BUILTIN_MATH(F_IsInt64) { SetKindTest(result, args, kKindInt64); }
BUILTIN_MATH(F_IsPtr) { SetKindTest(result, args, kKindPtr); }
BUILTIN_MATH(F_IsVec3) { SetKindTest(result, args, kKindVec3); }
BUILTIN_MATH(F_IsVec4) { SetKindTest(result, args, kKindVec4); }
BUILTIN_MATH(F_IsMatrix) { SetKindTest(result, args, kKindVec44); }

BUILTIN_MATH(F_IsNan) { result.SetReal(std::isnan(Arg_GetReal(args, 0)) ? 1.0 : 0.0); }
BUILTIN_MATH(F_IsInfinity) { result.SetReal(std::isinf(Arg_GetReal(args, 0)) ? 1.0 : 0.0); }

BUILTIN_MATH(F_TypeOf) { result.SetString(ScriptValue_KindName(args[0])); }

BUILTIN_MATH(F_Real) {
    if (args[0].Kind() == kKindReal) result.SetReal(args[0].real);
    else result.SetReal(ScriptValue_ToReal(args[0]));
}
BUILTIN_MATH(F_Bool) { result.SetBool(ScriptValue_ToBool(args[0])); }
BUILTIN_MATH(F_Int64) { result.SetInt64(ScriptValue_ToInt64(args[0])); }
BUILTIN_MATH(F_Ptr) { result.SetPtr(reinterpret_cast<void*>(ScriptValue_ToPtr(args[0]))); }

// Random numbers

BUILTIN_MATH(F_Random) { result.SetReal(Math_Random(Arg_GetReal(args, 0))); }

BUILTIN_MATH(F_RandomRange) {
    const double a = Arg_GetReal(args, 0);
    const double b = Arg_GetReal(args, 1);
    result.SetReal(Math_RandomRange(a, b));
}

BUILTIN_MATH(F_IRandom) { result.SetReal(static_cast<double>(IRandomInclusive(Arg_GetInt64(args, 0)))); }

BUILTIN_MATH(F_IRandomRange) {
    const int64_t a = Arg_GetInt64(args, 0);
    const int64_t b = Arg_GetInt64(args, 1);
    result.SetReal(static_cast<double>(IRandomRangeInclusive(a, b)));
}

BUILTIN_MATH(F_RandomUseOldVersion) {
    Random_SetTemperMask(Arg_GetInt32(args, 0) > 0 ? kRandomOldTemperMask : kRandomTemperMask);
    result.SetReal(0.0);
}

BUILTIN_MATH(F_RandomSetSeed) {
    Random_SetSeed(Arg_GetUInt32(args, 0));
    result.SetReal(0.0);
}

BUILTIN_MATH(F_RandomGetSeed) { result.SetReal(static_cast<double>(Random_GetSeed())); }

BUILTIN_MATH(F_Randomize) {
    const uint64_t t = Timing_Time() + Timing_StartCount();
    const auto lo = static_cast<uint32_t>(t);
    const auto hi = static_cast<uint32_t>(t >> 32);
    const uint32_t seed = (lo + hi) ^ (lo >> 16) ^ (lo << 16);
    result.SetReal(static_cast<double>(Random_SetSeed(seed)));
}

// Numbers (doubles)

BUILTIN_MATH(F_Abs) { result.SetReal(std::fabs(Arg_GetReal(args, 0))); }
BUILTIN_MATH(F_Round) { result.SetReal(RoundHalfEven(Arg_GetReal(args, 0))); }
BUILTIN_MATH(F_Floor) { result.SetReal(std::floor(Arg_GetReal(args, 0))); }
BUILTIN_MATH(F_Ceil) { result.SetReal(std::ceil(Arg_GetReal(args, 0))); }
BUILTIN_MATH(F_Sign) { result.SetReal(Math_Sign(Arg_GetReal(args, 0))); }

BUILTIN_MATH(F_Frac) {
    const double x = Arg_GetReal(args, 0);
    result.SetReal(x - std::trunc(x));
}

BUILTIN_MATH(F_Sqrt) {
    const double x = Arg_GetReal(args, 0);
    if (!(x >= 0.0)) {
        // The result stays the number the caller prepared (0 for a fresh result).
        if (result.Kind() != kKindReal) result.SetReal(0.0);
        Error_Report("Cannot apply sqrt to negative number.", false);
        return;
    }
    result.SetReal(std::sqrt(x));
}

BUILTIN_MATH(F_Sqr) {
    const double x = Arg_GetReal(args, 0);
    result.SetReal(x * x);
}

// In double, through the engine's own routines (CrMath.h): the C library's
// round some results otherwise on another processor, and these reach the
// game's state unrounded. log2 and logn divide two logarithms, as always.
BUILTIN_MATH(F_Exp) { result.SetReal(CrMath_Exp(Arg_GetReal(args, 0))); }
BUILTIN_MATH(F_Ln) { result.SetReal(CrMath_Log(Arg_GetReal(args, 0))); }
BUILTIN_MATH(F_Log2) { result.SetReal(CrMath_Log(Arg_GetReal(args, 0)) / CrMath_Log(2.0)); }
BUILTIN_MATH(F_Log10) { result.SetReal(CrMath_Log10(Arg_GetReal(args, 0))); }

BUILTIN_MATH(F_Logn) {
    const double n = Arg_GetReal(args, 0);
    const double x = Arg_GetReal(args, 1);
    result.SetReal(CrMath_Log(x) / CrMath_Log(n));
}

BUILTIN_MATH(F_Power) {
    const double x = Arg_GetReal(args, 0);
    const double n = Arg_GetReal(args, 1);
    result.SetReal(CrMath_Pow(x, n));
}

BUILTIN_MATH(F_DegToRad) { result.SetReal(Math_DegToRad(Arg_GetReal(args, 0))); }
BUILTIN_MATH(F_RadToDeg) { result.SetReal(Arg_GetReal(args, 0) * 180.0 / kPi); }

BUILTIN_MATH(F_Clamp) {
    const double x = Arg_GetReal(args, 0);
    const double lo = Arg_GetReal(args, 1);
    const double hi = Arg_GetReal(args, 2);
    const double m = lo <= x ? x : lo;
    result.SetReal(m <= hi ? m : hi);
}

BUILTIN_MATH(F_Lerp) {
    const double a = Arg_GetReal(args, 0);
    const double b = Arg_GetReal(args, 1);
    const double t = Arg_GetReal(args, 2);
    result.SetReal(a + (b - a) * t);
}

// Trigonometry (float precision, snapped)

BUILTIN_MATH(F_Sin) { result.SetReal(Snap(CrMath_SinF(Arg_GetFloat(args, 0)))); }
BUILTIN_MATH(F_Cos) { result.SetReal(Snap(CrMath_CosF(Arg_GetFloat(args, 0)))); }
BUILTIN_MATH(F_Tan) { result.SetReal(Snap(TanF(Arg_GetFloat(args, 0)))); }
BUILTIN_MATH(F_ArcSin) { ArcFunction(result, args, ArcSinF, "Error in function arcsin().", false); }
BUILTIN_MATH(F_ArcCos) { ArcFunction(result, args, ArcCosF, "Error in function arccos().", false); }
BUILTIN_MATH(F_ArcTan) { result.SetReal(Snap(ArcTanF(Arg_GetFloat(args, 0)))); }

BUILTIN_MATH(F_ArcTan2) {
    const float y = Arg_GetFloat(args, 0);
    const float x = Arg_GetFloat(args, 1);
    result.SetReal(Snap(ArcTan2F(y, x)));
}

BUILTIN_MATH(F_DSin) { result.SetReal(Snap(CrMath_SinF(DegToRadF(Arg_GetFloat(args, 0))))); }
BUILTIN_MATH(F_DCos) { result.SetReal(Snap(CrMath_CosF(DegToRadF(Arg_GetFloat(args, 0))))); }
BUILTIN_MATH(F_DTan) { result.SetReal(Snap(TanF(DegToRadF(Arg_GetFloat(args, 0))))); }
BUILTIN_MATH(F_DArcSin) { ArcFunction(result, args, ArcSinF, "Error in function arcsin().", true); }
BUILTIN_MATH(F_DArcCos) { ArcFunction(result, args, ArcCosF, "Error in function arccos().", true); }
BUILTIN_MATH(F_DArcTan) { result.SetReal(Snap(RadToDegF(ArcTanF(Arg_GetFloat(args, 0))))); }

BUILTIN_MATH(F_DArcTan2) {
    const float y = Arg_GetFloat(args, 0);
    const float x = Arg_GetFloat(args, 1);
    result.SetReal(Snap(RadToDegF(ArcTan2F(y, x))));
}

// Aggregates

BUILTIN_MATH(F_Min) { SelectExtreme<false>(result, argc, args); }
BUILTIN_MATH(F_Max) { SelectExtreme<true>(result, argc, args); }

BUILTIN_MATH(F_Mean) {
    if (argc <= 0) {
        result.SetReal(0.0);
        return;
    }
    double sum = 0.0;
    for (int i = 0; i < argc; ++i) sum += Arg_GetReal(args, i);
    result.SetReal(sum / argc);
}

BUILTIN_MATH(F_Median) {
    if (argc <= 0) {
        result.SetReal(0.0);
        return;
    }
    NumberBlock numbers(argc, args);
    // qsort with the three-way difference compare: it stays in bounds even when
    // NaNs make the order inconsistent.
    std::qsort(numbers.data(), static_cast<size_t>(argc), sizeof(double), Median_CompareQsort);
    result.SetReal(numbers.data()[argc / 2]);
}

BUILTIN_MATH(F_Choose) {
    if (argc <= 0) {
        result.SetReal(0.0);
        return;
    }
    result.Assign(args[ChooseIndex(argc)]);
}

// Geometry

BUILTIN_MATH(F_PointDistance) {
    const float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    const float dx = x2 - x1, dy = y2 - y1;
    result.SetReal(SqrtF(dx * dx + dy * dy));
}

BUILTIN_MATH(F_PointDistance3D) {
    const float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1), z1 = Arg_GetFloat(args, 2);
    const float x2 = Arg_GetFloat(args, 3), y2 = Arg_GetFloat(args, 4), z2 = Arg_GetFloat(args, 5);
    const float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    result.SetReal(SqrtF(dx * dx + dy * dy + dz * dz));
}

BUILTIN_MATH(F_PointDirection) {
    const float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    result.SetReal(Math_PointDirection(x1, y1, x2, y2));
}

BUILTIN_MATH(F_LengthDirX) {
    const float length = Arg_GetFloat(args, 0);
    const float direction = Arg_GetFloat(args, 1);
    result.SetReal(Math_LengthDirX(length, direction));
}

BUILTIN_MATH(F_LengthDirY) {
    const float length = Arg_GetFloat(args, 0);
    const float direction = Arg_GetFloat(args, 1);
    result.SetReal(Math_LengthDirY(length, direction));
}

BUILTIN_MATH(F_AngleDifference) {
    const float a = Arg_GetFloat(args, 0);
    const float b = Arg_GetFloat(args, 1);
    const float inner = static_cast<float>(std::fmod(static_cast<double>(a - b), 360.0)) + 540.0f;
    result.SetReal(static_cast<float>(std::fmod(static_cast<double>(inner), 360.0)) - 180.0f);
}

BUILTIN_MATH(F_DotProduct) {
    const double x1 = Arg_GetReal(args, 0), y1 = Arg_GetReal(args, 1);
    const double x2 = Arg_GetReal(args, 2), y2 = Arg_GetReal(args, 3);
    result.SetReal(x1 * x2 + y1 * y2);
}

BUILTIN_MATH(F_DotProduct3D) {
    const double x1 = Arg_GetReal(args, 0), y1 = Arg_GetReal(args, 1), z1 = Arg_GetReal(args, 2);
    const double x2 = Arg_GetReal(args, 3), y2 = Arg_GetReal(args, 4), z2 = Arg_GetReal(args, 5);
    result.SetReal(x1 * x2 + y1 * y2 + z1 * z2);
}

BUILTIN_MATH(F_DotProductNormalised) {
    const float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    const float lengths = SqrtF(x1 * x1 + y1 * y1) * SqrtF(x2 * x2 + y2 * y2);
    result.SetReal((x1 * x2 + y1 * y2) / lengths);
}

BUILTIN_MATH(F_DotProduct3DNormalised) {
    const float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1), z1 = Arg_GetFloat(args, 2);
    const float x2 = Arg_GetFloat(args, 3), y2 = Arg_GetFloat(args, 4), z2 = Arg_GetFloat(args, 5);
    const float lengths = SqrtF(x1 * x1 + y1 * y1 + z1 * z1) * SqrtF(x2 * x2 + y2 * y2 + z2 * z2);
    result.SetReal((x1 * x2 + y1 * y2 + z1 * z2) / lengths);
}

// The comparison epsilon

BUILTIN_MATH(F_MathSetEpsilon) {
    const double e = Arg_GetReal(args, 0);
    if (e >= 0.0 && e < 1.0) {
        ValueCompare_SetEpsilon(e == 0.0 ? kSmallestEpsilon : e);
        if (g_RuntimeNotifyHook) g_RuntimeNotifyHook(1, &g_ValueCompareEpsilon);
    }
    result.SetReal(0.0);
}

BUILTIN_MATH(F_MathGetEpsilon) { result.SetReal(ValueCompare_GetEpsilon()); }

}  // namespace mathbuiltins
