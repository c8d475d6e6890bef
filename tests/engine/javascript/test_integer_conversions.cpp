// Integral conversions: wrapping into 32 bits, truncation, the statuses of a
// failed object conversion, and JS_ToNumber's rows beneath them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "engine/code/NumberGrammar.h"
#include "engine/javascript/IntegerConversions.h"
#include "engine/javascript/TypeConversions.h"
#include "tests/engine/code/ValueTestSupport.h"

namespace integer_conversions_test {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

ScriptValue Real(double d) { return valtest::MakeReal(d); }
ScriptValue Int32(int32_t i) { return valtest::MakeInt32(i); }
ScriptValue Int64(int64_t i) { return valtest::MakeInt64(i); }
// A starting value for outputs: as its kind is not real, the later check for a real shows that the
// conversion wrote it.
ScriptValue Unset() {
    ScriptValue v{};
    v.kind = kKindUnset;
    return v;
}

// A string value that releases itself.
struct Str {
    // Case tables hold pointers to v, so a Str has to outlive the table that refers to it.
    ScriptValue v{};
    explicit Str(const char* text) { v.SetNewString(text); }
    ~Str() { v.Free(); }
};

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal, and lets a NaN be compared
// with an expected NaN.
uint64_t Bits(double d) { return std::bit_cast<uint64_t>(d); }

// An object value for the default-value hooks; the hooks never look inside it.
int g_anchor = 0;
ScriptValue AnObject() {
    ScriptValue v{};
    v.kind = kKindObject;
    v.obj = reinterpret_cast<ZNObjectBase*>(&g_anchor);
    return v;
}

// The hint of the latest call to a hook that records it. SetUp does not reset it, so a test that
// reads it first sets it to -1.
int g_lastHint = -1;
// Leaves its output alone and reports a throw; the conversions must pass that status on.
int DefaultValueThrows(ScriptValue&, const ScriptValue&, int hint) {
    g_lastHint = hint;
    return ConversionStatus_Thrown;
}
// The spaces and the hex prefix make sure the default value goes through the full string
// conversion, giving 16.
int DefaultValueIsText(ScriptValue& out, const ScriptValue&, int hint) {
    g_lastHint = hint;
    out.SetString("  0x10 ");
    return ConversionStatus_Done;
}
int DefaultValueIsAnObject(ScriptValue& out, const ScriptValue& object, int) {
    out = object;
    return ConversionStatus_Done;
}

class IntegerConversionsTest : public ::testing::Test {
protected:
    // The hook is shared by the whole process. Each test starts with none installed, and TearDown
    // puts the earlier one back for whatever runs next.
    void SetUp() override { old_ = JS_SetDefaultValueHook(nullptr); }
    void TearDown() override { JS_SetDefaultValueHook(old_); }
    JS_DefaultValueHook old_ = nullptr;
};

TEST_F(IntegerConversionsTest, ToInt32WrapsIntoThirtyTwoBits) {
    struct Case {
        double in;
        double expected;
    };
    // The value is cut toward zero, reduced modulo 2^32 and read as signed. So 4294967295 becomes
    // -1, and -2147483649 becomes -2147483649 + 4294967296 = 2147483647. NaN and the infinities
    // give 0.
    const Case cases[] = {
        {0.0, 0.0},           {-0.0, 0.0},          {kNaN, 0.0},
        {kInf, 0.0},          {-kInf, 0.0},         {1.0, 1.0},
        {-1.5, -1.0},         {1.9, 1.0},           {-0.5, 0.0},
        {2147483647.0, 2147483647.0},               {2147483648.0, -2147483648.0},
        {4294967295.0, -1.0}, {4294967296.5, 0.0},  {-2147483649.0, 2147483647.0},
        {-4294967296.0, 0.0}, {1e20, 1661992960.0},  // 1e20 mod 2^32, beyond 64 bits
        {9223372036854777856.0, 2048.0},            // 2^63 + 2^11: exact past the 64-bit range
        {-9223372036854777856.0, -2048.0},
    };
    for (const Case& c : cases) {
        ScriptValue out = Unset();
        const ScriptValue in = Real(c.in);
        ASSERT_EQ(JS_ToInt32(out, in), ConversionStatus_Done) << c.in;
        EXPECT_EQ(out.Kind(), static_cast<uint32_t>(kKindReal));
        // The bit comparison matters for -0.0 and -0.5: both must give positive zero.
        EXPECT_EQ(Bits(out.real), Bits(c.expected)) << c.in << " gave " << out.real;
    }
}

TEST_F(IntegerConversionsTest, ToInt32ConvertsOtherKindsFirst) {
    Str twelve("12"), hex("0xFFFFFFFF"), junk("12abc");
    // 0x100000005 is 2^32 + 5, so the wrap leaves 5. The string "0xFFFFFFFF" is 4294967295 and
    // wraps to -1, while "12abc" is no number and gives 0.
    const ScriptValue int64 = Int64(0x100000005LL), int32 = Int32(-7);
    ScriptValue undefined{}, null{}, yes{};
    undefined.SetUndefined();
    null.kind = kKindNull;
    yes.SetBool(true);
    struct Case {
        const ScriptValue* in;
        double expected;
    };
    const Case cases[] = {{&twelve.v, 12}, {&hex.v, -1},      {&junk.v, 0}, {&int64, 5},
                          {&int32, -7},    {&undefined, 0},   {&null, 0},   {&yes, 1}};
    for (const Case& c : cases) {
        ScriptValue out = Unset();
        ASSERT_EQ(JS_ToInt32(out, *c.in), ConversionStatus_Done);
        EXPECT_EQ(out.real, c.expected);
    }
}

TEST_F(IntegerConversionsTest, AFailedObjectConversionLeavesOutUntouched) {
    const ScriptValue object = AnObject();
    // Covers a hook that throws and no hook at all, which have different statuses. The cast gives
    // both list entries the same type; a bare nullptr would keep the loop's list type from being
    // deduced.
    for (JS_DefaultValueHook hook : {DefaultValueThrows, static_cast<JS_DefaultValueHook>(nullptr)}) {
        JS_SetDefaultValueHook(hook);
        // Starting from int32 99 shows that a failure changes neither the kind nor the value of
        // the output.
        ScriptValue out = Int32(99);
        const int expected = hook ? ConversionStatus_Thrown : ConversionStatus_Failed;
        EXPECT_EQ(JS_ToInt32(out, object), expected);
        EXPECT_EQ(out.Kind(), static_cast<uint32_t>(kKindInt32));
        EXPECT_EQ(out.i32, 99);
        ScriptValue dest = Int32(98);
        EXPECT_EQ(JS_ToUint32(dest, object), expected);
        EXPECT_EQ(dest.i32, 98);
        EXPECT_EQ(JS_ToInteger(object), 0.0);  // the status is not looked at
    }
    // The loop above already ran the throwing hook, so the old hint is cleared before the call
    // under test.
    g_lastHint = -1;
    JS_SetDefaultValueHook(DefaultValueThrows);
    ScriptValue out = Unset();
    JS_ToInt32(out, object);
    EXPECT_EQ(g_lastHint, 0);  // numbers are asked for
}

TEST_F(IntegerConversionsTest, ObjectsConvertThroughTheirDefaultValue) {
    const ScriptValue object = AnObject();
    JS_SetDefaultValueHook(DefaultValueIsText);
    ScriptValue out = Unset();
    ASSERT_EQ(JS_ToInt32(out, object), ConversionStatus_Done);  // the text is released (ASan)
    EXPECT_EQ(out.real, 16.0);
    EXPECT_EQ(JS_ToInteger(object), 16.0);

    // A default value that is itself an object would loop; it converts to nothing.
    JS_SetDefaultValueHook(DefaultValueIsAnObject);
    ScriptValue number = Unset();
    EXPECT_EQ(JS_ToNumber(number, object), ConversionStatus_Failed);
}

TEST_F(IntegerConversionsTest, ToUint32TakesTheLowBitsOfTheTruncation) {
    struct Case {
        double in;
        double expected;
    };
    // The same reduction as for ToInt32, but read as unsigned: -2.5 is cut to -2 and becomes
    // 4294967296 - 2 = 4294967294, and 2147483648 stays positive. 1e300 is a multiple of 2^32, so
    // no low bits remain.
    const Case cases[] = {
        {-1.0, 4294967295.0}, {4294967296.5, 0.0}, {kNaN, 0.0},         {kInf, 0.0},
        {-kInf, 0.0},         {-0.0, 0.0},         {3.9, 3.0},          {-2.5, 4294967294.0},
        {2147483648.0, 2147483648.0},              {4294967297.0, 1.0}, {1e300, 0.0},
    };
    for (const Case& c : cases) {
        ScriptValue out = Unset();
        const ScriptValue in = Real(c.in);
        ASSERT_EQ(JS_ToUint32(out, in), ConversionStatus_Done);
        EXPECT_EQ(out.Kind(), static_cast<uint32_t>(kKindReal));
        EXPECT_EQ(Bits(out.real), Bits(c.expected)) << c.in << " gave " << out.real;
    }
}

TEST_F(IntegerConversionsTest, ToIntegerTruncatesAndKeepsZerosAndInfinities) {
    struct Case {
        double in;
        double expected;
    };
    // There is no wrapping here: 4294967296.5 merely loses its fraction and the infinities pass
    // through. The sign of zero is kept, so -0.5 gives -0.0 where ToInt32 gives 0.0. NaN becomes
    // 0.
    const Case cases[] = {{-3.7, -3.0}, {3.7, 3.0},   {kInf, kInf},       {-kInf, -kInf},   {-0.0, -0.0},
                          {0.0, 0.0},   {kNaN, 0.0}, {-0.5, -0.0},       {1e300, 1e300},   {4294967296.5, 4294967296.0}};
    for (const Case& c : cases) {
        const ScriptValue in = Real(c.in);
        EXPECT_EQ(Bits(JS_ToInteger(in)), Bits(c.expected)) << c.in;
    }
    Str text(" 42.9 ");
    EXPECT_EQ(JS_ToInteger(text.v), 42.0);
}

TEST_F(IntegerConversionsTest, ToNumberRowsByKind) {
    ScriptValue undefined{}, null{}, no{};
    undefined.SetUndefined();
    null.kind = kKindNull;
    no.SetBool(false);
    // 2^53 + 1 lies halfway between two neighbouring doubles, 2^53 and 2^53 + 2, so it shows how
    // the conversion rounds.
    const ScriptValue big = Int64((int64_t{1} << 53) + 1), int32 = Int32(-5);
    struct Case {
        const ScriptValue* in;
        // Held as bits because undefined must give one particular NaN, and a NaN never equals
        // itself as a double.
        uint64_t expectedBits;
    };
    const Case cases[] = {
        {&undefined, kParserNaNBits}, {&null, Bits(0.0)}, {&no, Bits(0.0)}, {&int32, Bits(-5.0)},
        {&big, Bits(9007199254740992.0)},  // rounded to the nearest double (ties to even)
    };
    for (const Case& c : cases) {
        ScriptValue out = Unset();
        ASSERT_EQ(JS_ToNumber(out, *c.in), ConversionStatus_Done);
        EXPECT_EQ(out.Kind(), static_cast<uint32_t>(kKindReal));
        EXPECT_EQ(Bits(out.real), c.expectedBits);
    }
    // The engine's own kinds write nothing.
    ScriptValue pointer{}, unset = Unset();
    // For these kinds the status is still Done although the output keeps its int32 7, so the
    // status alone does not tell a caller that a number was written.
    pointer.SetPtr(&g_anchor);
    for (const ScriptValue* in : {&pointer, &unset}) {
        ScriptValue out = Int32(7);
        EXPECT_EQ(JS_ToNumber(out, *in), ConversionStatus_Done);
        EXPECT_EQ(out.Kind(), static_cast<uint32_t>(kKindInt32));
        EXPECT_EQ(out.i32, 7);
    }
}

}  // namespace integer_conversions_test
