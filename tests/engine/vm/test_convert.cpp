/*
 * Checks the VM's conv instruction: an operand is pushed, DoConv runs with a word naming its type
 * and the target type, and the result is popped as the expected type and compared. Without a mode
 * the engine's own rules apply, where a text that doesn't parse raises an error and yields 0. Mode
 * 0x01 asks for the object runtime's truth and 0x02 for its number, and both ignore the target
 * type. A separate test holds the bytecode's reading of strings against the value runtime's.
 * Handle and reference counts are compared throughout, because a conversion consumes its operand
 * and may pass its string on to the result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "engine/code/ValueConvert.h"
#include "engine/javascript/Exceptions.h"
#include "tests/engine/code/CommaLocale.h"
#include "tests/engine/vm/TypedOperands.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace test_convert {

using vmtest::HandlerFrame;
using vmtest::VMTest;
using namespace vmops;  // the operand makers and readers of these tests
using ::testing::HasSubstr;

constexpr uint32_t kConv = 0x07;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Fixture that notes the number of live string handles after the base set-up, so that a test can
// show its conversions neither leaked nor lost one.
class ConvTest : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        m_handles = VM_StringHandleCount();
    }
    // Every string handle the test made is given back.
    void ExpectHandlesBack() { EXPECT_EQ(VM_StringHandleCount(), m_handles); }
    int32_t m_handles = 0;
};

// Pops the top value as e's type and compares it with e.
void PopAndExpect(HandlerFrame& f, const Operand& e) {
    // The expected type decides how many bytes are popped, so it has to match what the instruction
    // pushed. Callers that check the depth first get a clear failure where this would misread the
    // stack.
    switch (e.type) {
        case VMDataType_Double: {
            const double d = f.Pop<double>();
            // NaN is unequal to itself, so an expected NaN needs a test of its own. Other values
            // must match exactly, without a tolerance.
            if (std::isnan(e.num)) {
                EXPECT_TRUE(std::isnan(d)) << d;
            } else {
                EXPECT_EQ(d, e.num);
            }
            break;
        }
        // The operand keeps its number as a double. For 0.1 the float differs from the double, so
        // the expectation is narrowed before the comparison.
        case VMDataType_Float: EXPECT_EQ(f.Pop<float>(), static_cast<float>(e.num)); break;
        case VMDataType_Int32:
        // A raw bool takes the same 4 bytes as an int32 and must be exactly 0 or 1.
        case VMDataType_Bool: EXPECT_EQ(f.Pop<int32_t>(), static_cast<int32_t>(e.l)); break;
        case VMDataType_Int64: EXPECT_EQ(f.Pop<int64_t>(), e.l); break;
        case VMDataType_String: {
            const uint32_t handle = f.Pop<uint32_t>();
            SharedString* s = VM_StringPeek(handle);
            // The assertion leaves only this function when it fails; the calling test goes on with
            // its next check.
            ASSERT_NE(s, nullptr);
            EXPECT_STREQ(s->text, e.text);
            // The popped handle has to be the sole owner. A higher count would mean that the
            // conversion kept or added a reference.
            EXPECT_EQ(s->refCount, 1);
            // The handle belongs to the test once it is popped, and the handle count would stay
            // too high without this.
            VM_StringRelease(handle);
            break;
        }
        case VMDataType_Variable: {
            ScriptValue v = f.PopValue();
            EXPECT_EQ(v.Kind(), e.kind);
            switch (e.kind) {
                case kKindReal:
                // A bool variable keeps its value in the same real field as a number, so both
                // kinds are compared there.
                case kKindBool:
                    if (std::isnan(e.num)) {
                        EXPECT_TRUE(std::isnan(v.real)) << v.real;
                    } else {
                        EXPECT_EQ(v.real, e.num);
                    }
                    break;
                case kKindInt64: EXPECT_EQ(v.i64, e.l); break;
                case kKindString:
                    ASSERT_NE(v.str, nullptr);
                    EXPECT_STREQ(v.str->text, e.text);
                    EXPECT_EQ(v.str->refCount, 1);
                    break;
                // For the remaining kinds the check of the kind above is enough.
                default: break;
            }
            // The popped value owns its reference, so a string in it is given back here.
            v.Free();
            break;
        }
        default: break;
    }
}

struct ConvRow {
    Operand in;
    Operand out;  // its type is the target
    const char* fatal = nullptr;  // a runtime error the conversion raises on the way (the result still pushed)
};

// Runs each row through conv without a mode. A parse failure is no abort: the run continues, a
// result of the target type is still pushed, and just the error list shows that something went
// wrong.
TEST_F(ConvTest, NormalTableConvertsEveryPair) {
    // 3e10 is beyond the int32 range and becomes INT32_MIN, while an int64 is cut to its low 32
    // bits: 2^33 + 3 gives 3, and the text "4294967297", which is 2^32 + 1, gives 1. A number is
    // true above 0.5, so 0.5 and -1 are false. 2^53 + 1 has no double of its own and rounds to
    // 9007199254740992, just as 16777217 rounds to 16777216 as a float. A bool is reduced to 0 or
    // 1 first, so 9 becomes 1.
    const ConvRow rows[] = {
        // Truncation toward zero; out of range and NaN give the smallest value.
        {D(2.7), I(2)},
        {D(-2.7), I(-2)},
        {D(3e10), I(INT32_MIN)},
        {D(kNaN), I(INT32_MIN)},
        {F(-7.9), I(-7)},
        {D(-3e19), L(INT64_MIN)},
        {D(kNaN), L(INT64_MIN)},
        {D(1e15 + 0.5), L(1000000000000000)},
        {F(kInf), L(INT64_MIN)},
        {I(-5), L(-5)},
        {L((int64_t{1} << 33) + 3), I(3)},
        {B(9), I(1)},
        {B(0), L(0)},
        // Bool targets.
        {D(0.5), B(0)},
        {D(0.51), B(1)},
        {F(0.75), B(1)},
        {I(-1), B(0)},
        {I(2), B(1)},
        {L(-3), B(0)},
        {L(2), B(1)},
        {B(7), B(1)},
        // Floating targets.
        {F(2.5), D(2.5)},
        {I(-4), D(-4.0)},
        {L((int64_t{1} << 53) + 1), D(9007199254740992.0)},
        {B(3), D(1.0)},
        {D(0.1), F(0.1)},
        {I(16777217), F(16777216.0)},
        {L(-2), F(-2.0)},
        {B(0), F(0.0)},
        // Texts.
        {L(-1), S("-1")},
        {D(0.1), S("0.1")},
        {D(1e20), S("1e+20")},
        {F(2.5), S("2.5")},
        {I(42), S("42")},
        {B(1), S("true")},
        {B(0), S("false")},
        // Variables: numbers become reals, int64 stays, bool keeps its kind.
        {D(1.5), VReal(1.5)},
        {F(0.25), VReal(0.25)},
        {I(7), VReal(7.0)},
        {L(int64_t{1} << 40), VInt64(int64_t{1} << 40)},
        {B(5), VBool(true)},
        {VInt32(5), VReal(5.0)},
        {VBool(true), VReal(1.0)},
        {VInt64(-9), VInt64(-9)},
        {VReal(2.7), I(2)},
        {VBool(true), B(1)},
        {VInt32(3), S("3")},
        {VKind(kKindUndefined), B(0)},
        {VKind(kKindNull), B(0)},
        // Strings parse; integers through int64, keeping the low word.
        {S("TRUE"), B(1)},
        {S("0.7"), B(1)},
        {S("false"), B(0)},
        {S("12abc"), D(12.0)},
        {S("  -3.5e1"), F(-35.0)},
        {S("123456789012"), L(123456789012)},
        {S("4294967297"), I(1)},
        {S("7.9"), I(7)},
        {VStr("8"), I(8)},
        {VStr("0.2"), B(0)},
        // The reference moves when a string stays a string.
        {S("x"), VStr("x")},
        {VStr("hi"), S("hi")},
        {S("same"), S("same")},
        {VStr("kept"), VStr("kept")},
        // Failed parses raise the error and give 0.
        {S("yes"), B(0), "unable to convert string \"yes\" to bool"},
        {S("abc"), D(0.0), "unable to convert string \"abc\" to float"},
        {S("-"), L(0), "unable to convert string \"-\" to int64"},
        {VStr("q"), I(0), "unable to convert string \"q\" to int64"},
    };
    for (size_t n = 0; n < std::size(rows); ++n) {
        const ConvRow& row = rows[n];
        SCOPED_TRACE(testing::Message() << "row " << n);
        // Errors of earlier rows would spoil both the count of one and the check for none.
        jstest::g_fatal.clear();
        HandlerFrame f;
        Push(f, row.in);
        f.Call(DoConv, Word(kConv, row.in.type, row.out.type));
        EXPECT_FALSE(f.frame.aborted);
        // What remains is exactly the size of the target type, so the operand was popped and one
        // result pushed.
        EXPECT_EQ(f.Depth(), VM_StackSize(row.out.type));
        PopAndExpect(f, row.out);
        if (row.fatal) {
            ASSERT_EQ(jstest::g_fatal.size(), 1u);
            EXPECT_THAT(jstest::g_fatal[0], HasSubstr(row.fatal));
        } else {
            // The streamed part is evaluated only if the check fails, so the first element is not
            // touched while the list is empty.
            EXPECT_TRUE(jstest::g_fatal.empty()) << jstest::g_fatal[0];
        }
        ExpectHandlesBack();
    }
}

// The compiled code's conversions read strings with the same helper, so
// each text converts alike in both.
// A number's text keeps its point under a thread's comma locale.
TEST_F(ConvTest, NumberTextsKeepTheirPointUnderACommaLocale) {
    // The locale has to stay in place for the whole loop, so the scope object lives until the end
    // of the test.
    const commalocale::Scope comma;
    // Without such a locale on the machine the test could prove nothing, so it is skipped and
    // doesn't pass by default.
    if (!comma.Installed()) GTEST_SKIP() << "no comma locale installed";
    // Library calls that follow the locale would write 0.1 as "0,1" and stop reading "1.5" at the
    // point, giving 1. The rows cover writing a double, writing a float and reading.
    const ConvRow rows[] = {{D(0.1), S("0.1")}, {F(2.5), S("2.5")}, {S("1.5"), D(1.5)}};
    for (const ConvRow& row : rows) {
        HandlerFrame f;
        Push(f, row.in);
        f.Call(DoConv, Word(kConv, row.in.type, row.out.type));
        PopAndExpect(f, row.out);
        ExpectHandlesBack();
    }
}

TEST_F(ConvTest, StringsReadOnlyTheirDecimalPrefixInTheBytecodeAndTheCompiledCode) {
    struct Case {
        const char* text;
        bool number;  // a decimal prefix is there
        double value;
    };
    // Only a decimal prefix counts. "0x10" stops after its first zero and gives 0, not 16, and
    // "-0x10" gives negative zero. An exponent without digits is dropped, so "1e+" is 1, while
    // "1e400" overflows to infinity and still counts as a number. The words nan, inf and Infinity
    // are refused, although strtod would take them.
    const Case cases[] = {
        {"0x10", true, 0.0},       {"0x1p3", true, 0.0},     {"-0x10", true, -0.0},   {"00x1", true, 0.0},
        {"  12abc", true, 12.0},   {"\t\n 7", true, 7.0},    {"1e3x", true, 1000.0},  {"1e", true, 1.0},
        {"1e+", true, 1.0},        {".5", true, 0.5},        {"5.", true, 5.0},       {"+2.5e-1", true, 0.25},
        {"1.5.3", true, 1.5},      {"1e400", true, kInf},    {"-0.6", true, -0.6},    {"0.75", true, 0.75},
        {"nan", false, 0.0},       {"NaN", false, 0.0},      {"inf", false, 0.0},     {"-inf", false, 0.0},
        {"Infinity", false, 0.0},  {"-Infinity", false, 0.0}, {".", false, 0.0},      {"-", false, 0.0},
        {"", false, 0.0},          {"x1", false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\"");
        // The common start of the error text. The type name after it depends on the route: float
        // or bool from the bytecode, number or bool from the value runtime.
        const std::string quoted = std::string("unable to convert string \"") + c.text + "\" to ";
        // The same limit as for numbers: "0.75" is true, while ".5" and "-0.6" are false. A
        // refused text has the value 0 and is false.
        const bool truth = c.value > 0.5;

        // Bytecode: conv of a raw string to double and to bool.
        for (const uint8_t target : {VMDataType_Double, VMDataType_Bool}) {
            jstest::g_fatal.clear();
            HandlerFrame f;
            // Pushed anew for each target, because the conversion consumes the string handle.
            Push(f, S(c.text));
            f.Call(DoConv, Word(kConv, VMDataType_String, target));
            EXPECT_FALSE(f.frame.aborted);
            if (target == VMDataType_Double) {
                // Comparing the bits tells -0.0 from 0.0, which == would treat as equal. That
                // matters for "-0x10".
                EXPECT_EQ(std::bit_cast<uint64_t>(f.Pop<double>()), std::bit_cast<uint64_t>(c.value));
            } else {
                EXPECT_EQ(f.Pop<int32_t>(), truth ? 1 : 0);
            }
            if (c.number) {
                EXPECT_TRUE(jstest::g_fatal.empty()) << jstest::g_fatal[0];
            } else {
                ASSERT_EQ(jstest::g_fatal.size(), 1u);
                EXPECT_THAT(jstest::g_fatal[0],
                            HasSubstr(quoted + (target == VMDataType_Double ? "float" : "bool")));
            }
            ExpectHandlesBack();
        }

        // Compiled code: the value runtime's conversions of a string value.
        ScriptValue v{};
        v.SetNewString(c.text);
        jstest::g_fatal.clear();
        // The two calls read the same value without consuming it. Their order fixes the order of
        // the errors checked below: the number's first, then the bool's.
        EXPECT_EQ(std::bit_cast<uint64_t>(ScriptValue_ToReal(v)), std::bit_cast<uint64_t>(c.value));
        EXPECT_EQ(ScriptValue_ToBool(v), truth);
        if (c.number) {
            EXPECT_TRUE(jstest::g_fatal.empty()) << jstest::g_fatal[0];
        } else {
            // Each of the two conversions reports the text for itself, hence two errors where one
            // bytecode conversion gives one.
            ASSERT_EQ(jstest::g_fatal.size(), 2u);
            EXPECT_THAT(jstest::g_fatal[0], HasSubstr(quoted + "number"));
            EXPECT_THAT(jstest::g_fatal[1], HasSubstr(quoted + "bool"));
        }
        v.Free();
    }
}

TEST_F(ConvTest, AStringFromAVariableMovesItsReference) {
    // The record the variable held is the one the stack's string handle holds now.
    HandlerFrame f;
    jstest::Value v;
    v.v.SetNewString("moving");
    SharedString* record = v.v.str;
    // The count goes from 1 to 2. Without the extra reference the record could be gone by the time
    // the test reads its count.
    record->refCount++;  // the test's own reference
    f.PushValue(v.v);
    f.Call(DoConv, Word(kConv, VMDataType_Variable, VMDataType_String));
    ASSERT_EQ(f.Depth(), 4);
    const uint32_t handle = f.Pop<uint32_t>();
    // The same address shows that the text was not copied into a new record.
    EXPECT_EQ(VM_StringPeek(handle), record);
    // Still 2: the variable's reference went over to the handle, with none added and none dropped.
    // Releasing the handle then leaves 1.
    EXPECT_EQ(record->refCount, 2);
    VM_StringRelease(handle);
    EXPECT_EQ(record->refCount, 1);

    // A conversion to a number drops it.
    record->refCount++;
    // v.v still names the record, so the reference added above is the one that goes to the stack.
    // The conversion to a double drops it, and the count returns from 2 to 1.
    f.PushValue(v.v);
    f.Call(DoConv, Word(kConv, VMDataType_Variable, VMDataType_Double));
    EXPECT_EQ(record->refCount, 1);
    EXPECT_EQ(f.Pop<double>(), 0.0);  // "moving" is no number
    ExpectHandlesBack();
}

// There is no expected value here, since these conversions push nothing; the target is just a
// type.
struct ConvErrorRow {
    Operand in;
    uint32_t target;
    const char* text;
};

TEST_F(ConvTest, ErrorsEndTheRunAndLeaveTheStack) {
    // Kinds with no meaning for the target end the run. Undefined and null are refused as a number
    // or a text, although the normal table turns both into false for a bool. The rows with
    // "Execution Error" name a stack type that conv can't read from or write to, so the failure
    // doesn't depend on the value.
    const ConvErrorRow rows[] = {
        {VKind(kKindArray), VMDataType_Double, "DoConv :1: illegal array use"},
        {VKind(kKindPtr), VMDataType_Int32, "DoConv :1: illegal pointer use"},
        {VKind(kKindUndefined), VMDataType_Double, "DoConv :1: illegal undefined/null use"},
        {VKind(kKindNull), VMDataType_String, "DoConv :1: illegal undefined/null use"},
        {VKind(kKindUnset), VMDataType_Bool, "DoConv :1: Could not find variable"},
        {VKind(kKindObject), VMDataType_Double, "DoConv :1: Malformed variable"},
        {VKind(kKindIterator), VMDataType_Int64, "DoConv :1: Malformed variable"},
        {D(1.0), VMDataType_Undefined, "DoConv :: Execution Error"},
        {I(1), VMDataType_Error, "DoConv :: Execution Error"},
        {VReal(1.0), VMDataType_DebugString, "DoConv :: Execution Error"},
        {Operand{VMDataType_Undefined}, VMDataType_Double, "DoConv :: Execution Error"},
    };
    for (size_t n = 0; n < std::size(rows); ++n) {
        const ConvErrorRow& row = rows[n];
        SCOPED_TRACE(testing::Message() << "row " << n);
        jstest::g_fatal.clear();
        HandlerFrame f;
        Push(f, row.in);
        const ptrdiff_t depth = f.Depth();
        f.Call(DoConv, Word(kConv, row.in.type, row.target));
        EXPECT_TRUE(f.frame.aborted);
        // The operand is still there, unlike after a failed parse, where it is replaced by a 0.
        EXPECT_EQ(f.Depth(), depth);
        ASSERT_EQ(jstest::g_fatal.size(), 1u);
        EXPECT_THAT(jstest::g_fatal[0], HasSubstr(row.text));
        // Since the operand was left on the stack, the test takes it off and frees it. The raw
        // operands in this table own nothing, so they can stay in the frame.
        if (row.in.type == VMDataType_Variable) f.PopValue().Free();
    }
}

struct TruthRow {
    Operand in;
    int32_t truth;
};

// Truth here follows JavaScript and differs from the bool conversion of the normal table. -0.5 and
// -3 are true because they are not zero, where the engine wants more than 0.5. Texts are not
// parsed: "0" and "false" are true, and only an empty or null one is false.
TEST_F(ConvTest, ObjectRuntimeTruthPushesARawBool) {
    ZNObjectBase* object = jstest::NewObject();
    const TruthRow rows[] = {
        {D(0.0), 0},          {D(kNaN), 0},           {D(-0.5), 1},          {F(0.0), 0},
        {I(0), 0},            {I(-3), 1},             {L(0), 0},             {B(1), 1},
        {S(""), 0},           {S("0"), 1},            {S(nullptr), 0},       {VStr("false"), 1},
        {VKind(kKindUndefined), 0}, {VKind(kKindNull), 0}, {VReal(2.0), 1}, {VBool(false), 0},
        {VKind(kKindObject, static_cast<int64_t>(reinterpret_cast<intptr_t>(object))), 1},
        {Operand{VMDataType_Undefined}, 0},
    };
    for (size_t n = 0; n < std::size(rows); ++n) {
        SCOPED_TRACE(testing::Message() << "row " << n);
        HandlerFrame f;
        Push(f, rows[n].in);
        // The target type plays no part.
        f.Call(DoConv, Word(kConv, rows[n].in.type, VMDataType_Double, 0x01));
        // A raw 4-byte bool, although the word asks for a double, which would take 8.
        ASSERT_EQ(f.Depth(), 4);
        EXPECT_EQ(f.Pop<int32_t>(), rows[n].truth);
        EXPECT_EQ(ThrownError(), "<none>");
        ExpectHandlesBack();
    }
    EXPECT_TRUE(jstest::g_fatal.empty());
}

struct NumberRow {
    Operand in;
    double number;
};

// Number follows JavaScript as well: " 0x10 " is trimmed and read as 16, where the normal
// conversion of "0x10" stops at 0. An empty text and null are 0, undefined is NaN, and "Infinity"
// is accepted. "abc" quietly gives NaN, so the list of errors stays empty.
TEST_F(ConvTest, ObjectRuntimeNumberPushesAWholeReal) {
    const NumberRow rows[] = {
        {S("12"), 12.0},     {S(" 0x10 "), 16.0},   {S("abc"), kNaN},        {S(""), 0.0},
        {I(-4), -4.0},       {L(5), 5.0},           {B(1), 1.0},             {F(1.5), 1.5},
        {VKind(kKindUndefined), kNaN}, {VKind(kKindNull), 0.0}, {VBool(true), 1.0}, {VStr("Infinity"), kInf},
    };
    for (size_t n = 0; n < std::size(rows); ++n) {
        SCOPED_TRACE(testing::Message() << "row " << n);
        HandlerFrame f;
        Push(f, rows[n].in);
        f.Call(DoConv, Word(kConv, rows[n].in.type, VMDataType_Int32, 0x02));
        // The result is a whole 16-byte variable of the real kind, even though the word names
        // int32 as its target.
        ASSERT_EQ(f.Depth(), 16);
        PopAndExpect(f, VReal(rows[n].number));
        ExpectHandlesBack();
    }
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_F(ConvTest, ObjectRuntimeTruthWinsOverNumber) {
    HandlerFrame f;
    Push(f, S("5"));
    // With both mode bits set the truth is pushed: 4 bytes holding 1. The number would have been a
    // 16-byte variable holding 5.
    f.Call(DoConv, Word(kConv, VMDataType_String, VMDataType_Double, 0x03));
    ASSERT_EQ(f.Depth(), 4);
    EXPECT_EQ(f.Pop<int32_t>(), 1);
    ExpectHandlesBack();
}

TEST_F(ConvTest, ObjectRuntimeUnsetThrowsAndPushesNothing) {
    // Both modes refuse an unset variable with the same message, so one body serves for the two.
    for (const uint32_t mode : {0x01u, 0x02u}) {
        SCOPED_TRACE(mode);
        // The first mode leaves its error behind, which must not be taken for the second one's.
        JS_ResetExceptionState();
        jstest::g_fatal.clear();
        HandlerFrame f;
        Push(f, VKind(kKindUnset));
        f.Call(DoConv, Word(kConv, VMDataType_Variable, VMDataType_Double, mode));
        // The operand is popped even though the conversion throws, unlike the errors of the normal
        // table, which leave it in place.
        EXPECT_EQ(f.Depth(), 0);
        EXPECT_EQ(ThrownError(), "ReferenceError: could not find lhs variable on conv");
        ASSERT_EQ(jstest::g_fatal.size(), 1u);  // nothing catches it here
        EXPECT_THAT(jstest::g_fatal[0], HasSubstr("Unable to find a handler for exception"));
    }
}

TEST_F(ConvTest, ObjectRuntimeNumberOfAnObjectWithoutPrimitiveThrowsTypeError) {
    ZNObjectBase* bare = jstest::NewObject();
    ASSERT_NE(bare, nullptr);
    // A new object would otherwise inherit both methods. Cutting the prototype leaves nothing that
    // could yield a primitive value.
    bare->prototype = nullptr;  // no valueOf, no toString
    HandlerFrame f;
    Push(f, VKind(kKindObject, static_cast<int64_t>(reinterpret_cast<intptr_t>(bare))));
    f.Call(DoConv, Word(kConv, VMDataType_Variable, VMDataType_Double, 0x02));
    EXPECT_EQ(f.Depth(), 0);
    // No script code threw here, so the error is the one that DoConv raises itself.
    EXPECT_EQ(ThrownError(), "TypeError: DoConv - could not convert expr to a number");
}

// Stands in for a script's valueOf. It throws and leaves the result untouched, so the conversion
// has no value to go on with.
void ThrowingValueOf(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    JS_ThrowRangeError("valueOf refused");
}

TEST_F(ConvTest, ObjectRuntimeNumberPassesAThrowOnWithoutItsOwn) {
    // A valueOf that throws: its error stays the pending one and nothing is pushed.
    ZNObjectBase* object = jstest::NewObject();
    ASSERT_NE(object, nullptr);
    CScriptRef* valueOf = jstest::NativeFunction(ThrowingValueOf);
    ASSERT_NE(valueOf, nullptr);
    // An own property is found before an inherited valueOf, so the conversion calls the throwing
    // one.
    jstest::PutCell(object, "valueOf", jstest::Obj(valueOf), kAttrMask);
    // A frame with a handler, so that the throw stays pending for the checks below and is not
    // reported as unhandled.
    CatchingFrame catching;
    HandlerFrame& f = catching.f;
    Push(f, VKind(kKindObject, static_cast<int64_t>(reinterpret_cast<intptr_t>(object))));
    f.Call(DoConv, Word(kConv, VMDataType_Variable, VMDataType_Double, 0x02));
    EXPECT_EQ(f.Depth(), 0);
    EXPECT_TRUE(JS_Unwinding);
    // The pending throw is aimed at this very frame, so its handler is the one that was found.
    EXPECT_EQ(JS_HandlerContext, &f.frame);
    // The RangeError has to survive. DoConv's own TypeError for a missing primitive would hide the
    // real cause if it were raised on top.
    EXPECT_EQ(ThrownError(), "RangeError: valueOf refused");
    EXPECT_TRUE(jstest::g_fatal.empty());
}

}  // namespace test_convert
